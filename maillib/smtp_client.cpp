/*
 * Logs in to an SMTP server and sends messages over the session of the base class. Send first runs
 * Authenticate, which takes the STARTTLS step before any credentials go out, and then hands the
 * addresses and a data writer to SendTransaction. didAuthenticate_ lets several messages share one
 * login; Disconnect clears it, so that the next connection logs in again.
 */
#include "maillib/smtp_client.h"

#include "maillib/coders/base64.h"
#include "maillib/message.h"

namespace zora {

void TIdSMTP::SetUseEhlo(bool value) {
    if (value) {
        TIdSMTPBase::SetUseEhlo(true);
        return;
    }
    TIdSMTPBase::SetUseEhlo(false);
    AuthType = TIdSMTPAuthenticationType::atDefault;
    // Both modes upgrade by STARTTLS, which a server announces only in its answer to EHLO; a
    // different TLS mode stays as it is.
    if (UseTLS() == utUseRequireTLS || UseTLS() == utUseExplicitTLS) TIdSMTPBase::SetUseTLS(utNoTLSSupport);
}

void TIdSMTP::SetUseTLS(TIdUseTLS value) {
    TIdSMTPBase::SetUseTLS(value);
    if (value == utUseRequireTLS || value == utUseExplicitTLS) TIdSMTPBase::SetUseEhlo(true);
}

bool TIdSMTP::Authenticate() {
    // A further Send on the same connection skips both the STARTTLS step and the login.
    if (didAuthenticate_) return true;
    StartTLS();
    switch (AuthType) {
    case TIdSMTPAuthenticationType::atNone:
        didAuthenticate_ = true;
        break;
    case TIdSMTPAuthenticationType::atDefault: {
        if (Username.empty())
            throw EIdSMTPAuthNotAvailable("No user name is set for logging in to the SMTP server.");
        const std::optional<StringList> offered = ParseCapaReply(&Capabilities, "AUTH");
        if (offered->IndexOf("LOGIN") < 0) {
            std::string names;
            for (const std::string& name : *offered)
                names += (names.empty() ? "" : " ") + name;
            throw EIdSMTPAuthNotAvailable(
                "The SMTP server does not offer AUTH LOGIN (" +
                (names.empty() ? std::string("it offers no AUTH") : "it offers " + names) +
                "); nothing is sent without logging in.");
        }
        // Each 334 asks for the next part, first the user name and then the password, both in
        // Base64. Only 235 completes the login; a refusal raises before the flag is set, so a
        // later call tries again.
        SendCmd("AUTH LOGIN", 334);
        SendCmd(TIdEncoderMIME().EncodeString(Username), 334);
        SendCmd(TIdEncoderMIME().EncodeString(Password), 235);
        didAuthenticate_ = true;
        break;
    }
    case TIdSMTPAuthenticationType::atSASL:
        if (SASLMechanisms.Count() == 0) throw EIdSASLMechNeeded("Need SASL mechanisms to login with it!!");
        if (!SASLMechanisms.LoginSASL("AUTH", {"235"}, {"334"}, *this, &Capabilities, "AUTH"))
            throw EIdSASLException("The server accepted none of the SASL mechanisms.");
        didAuthenticate_ = true;
        break;
    }
    return didAuthenticate_;
}

void TIdSMTP::Send(TIdMessage& msg) {
    Authenticate();
    // This changes the caller's message, which keeps the header after sending.
    msg.ExtraHeaders.SetValue("X-Mailer", MailAgent);
    TIdEMailAddressList all;
    // The envelope takes all three lists in this order: one To, two Cc and one Bcc address give
    // four recipients.
    all.AddItems(msg.Recipients);
    all.AddItems(msg.CCList);
    all.AddItems(msg.BccList);
    std::vector<std::string> recipients;
    for (const TIdEMailAddressItem& item : all)
        recipients.push_back(item.Address);
    SendTransaction(msg.From().Address, recipients, [&] { SendMsg(msg); });
}

void TIdSMTP::Expand(const std::string& name) {
    SendCmd("EXPN " + name, {250, 251});
}

std::string TIdSMTP::Verify(const std::string& name) {
    SendCmd("VRFY " + name, {250, 251});
    return LastCmdResult().Text.Empty() ? std::string() : LastCmdResult().Text[0];
}

void TIdSMTP::Disconnect(bool notifyPeer) {
    TIdSMTPBase::Disconnect(notifyPeer);
    didAuthenticate_ = false;
}

void TIdSMTP::DisconnectNotifyPeer() {
    SendCmd("QUIT", 221);
}

} // namespace zora
