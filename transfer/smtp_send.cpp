/*
 * Takes one mail from account settings to a finished SMTP transaction and turns a failure into a
 * text for the user. SmtpSendMessage sets up the client, connects and hands over to
 * SendAndDisconnect, which logs in, sends and works out what the server refused. Inner failures
 * travel up as exceptions, and the outer function puts the text of the step it had reached in
 * front. The client and its handlers belong to the caller and are reused, so settings left from
 * the previous mail must be overwritten. Accounts with Protocol 2 or higher branch off to
 * HttpMailSend before any SMTP connection.
 */
#include "transfer/smtp_send.h"

#include "core/language_texts.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "platform/net_errors.h"
#include "transfer/account_passwords.h"
#include "transfer/httpmail_send.h"
#include "transfer/login_before_smtp.h"
#include "transfer/outgoing_message.h"
#include "transfer/proxy_snapshot.h"
#include "transfer/security_modes.h"

namespace zora {

namespace {

constexpr int kAccountSettingsText = 42;
constexpr int kConnectText = 43;
constexpr int kSendText = 44;

// A failure whose reason is already worded for the user.
class SendStepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Trailing spaces go because the callers append " (" and the reason.
std::string StepText(int message) {
    std::string text = MessageTexts[static_cast<std::size_t>(message)];
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Joins the reply code, the enhanced code if the server sent one, and the text without its line
// end, as in "550 5.1.1 User unknown". Only the SMTP reply error carries an enhanced code, hence
// the cast; other protocols' errors give code and text alone.
std::string ReplyText(const EIdReplyRFCError& e) {
    std::string text = e.what();
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    std::string code = std::to_string(e.ErrorCode());
    if (const auto* smtp = dynamic_cast<const EIdSMTPReplyError*>(&e);
        smtp && smtp->EnhancedCode().Available())
        code += " " + smtp->EnhancedCode().ReplyAsStr();
    return code + " " + text;
}

// With a kept password, an empty SmtpPassword means that the account's incoming password serves
// for sending too. Without one, SmtpPassword is not looked at: the password comes from the session
// or the prompt, and an empty answer ends the sending here, before a connection is made.
std::string SmtpPasswordOf(const TMailAccount& account, PasswordPrompt* prompt) {
    if (account.SavePassword) return account.SmtpPassword.empty() ? account.Password : account.SmtpPassword;
    std::string password = AccountPasswordOnThisThread(account.Name, prompt);
    if (password.empty())
        throw SendStepError("no password was given for the account \"" + account.Name + "\"");
    return password;
}

// The handler the connection uses, with the account's security mode.
TIdIOHandlerStack& SetSecurity(const TMailAccount& account, TIdSMTP& smtp, TIdSSLIOHandlerSocketOpenSSL& tls,
                               TIdIOHandlerStack& plain) {
    // Plain and without TLS first: the client may still hold the TLS handler and mode of the
    // previous mail's account.
    smtp.SetIOHandler(&plain);
    smtp.SetUseTLS(utNoTLSSupport);
    const SecurityMode mode = RequiredSecurityMode(account.SmtpSslMode);
    if (mode.UseTLS == utNoTLSSupport) return plain;
    tls.SSLOptions.Method = mode.Method;
    smtp.SetIOHandler(&tls);
    smtp.SetUseTLS(mode.UseTLS);
    return tls;
}

// Makes a name fit between double quotes: quotes and backslashes get a backslash, so Ann "Bee"
// becomes Ann \"Bee\". Line breaks are dropped, since one inside the name would split the envelope
// line in two.
std::string EscapedQuoted(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c == '\r' || c == '\n') continue;
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Sends the envelope lines and the message's file text as one list. HttpMailSend reports a failure
// as text, which is worded here like a failed SMTP send.
std::string SendThroughHttpMail(TIdMessage& message, const TMailAccount& account, PasswordPrompt* prompt) {
    StringList lines = HttpMailEnvelope(message, account);
    StringList text;
    text.SetText(MessageFileText(message));
    for (const std::string& line : text)
        lines.Add(line);
    const std::string failure = HttpMailSend(lines, account, true, prompt);
    return failure.empty() ? std::string() : StepText(kSendText) + " (" + failure + ")";
}

// What the server refused in the transaction, as the failure's reason.
struct TransactionWatch {
    std::string refusedRecipient;
    bool dataStarted = false;
};

// Picks the reason by how far the transaction got, so the order of the tests matters. A failed
// login comes first, then a recipient noted by the handler, then a refusal after writing began.
// What is left is put down to the sender, whose command precedes the recipients.
std::string RefusalReason(const EIdReplyRFCError& e, const TransactionWatch& watch, bool loggedIn,
                          const std::string& sender) {
    if (!loggedIn) return "the login was refused: " + ReplyText(e);
    if (!watch.refusedRecipient.empty())
        return "the server refused the recipient " + watch.refusedRecipient + ": " + ReplyText(e);
    if (watch.dataStarted) return "the server refused the message: " + ReplyText(e);
    return "the server refused the sender " + sender + ": " + ReplyText(e);
}

// The client's handlers watch this transaction only; they go with it.
class WatchedTransaction {
public:
    // The handlers capture this, so the object must stay where it is; that is why it cannot be
    // copied.
    explicit WatchedTransaction(TIdSMTP& smtp) : smtp_(smtp) {
        smtp.OnFailedRecipient = [this](TIdSMTPBase&, const std::string& address, const std::string&,
                                        const std::string&, bool& proceed) {
            watch.refusedRecipient = address;
            // One refused recipient stops the transaction instead of being skipped.
            proceed = false;
        };
        smtp.OnWorkBegin = [this](TIdWorkMode mode, std::int64_t) {
            if (mode == wmWrite) watch.dataStarted = true;
        };
    }
    WatchedTransaction(const WatchedTransaction&) = delete;
    WatchedTransaction& operator=(const WatchedTransaction&) = delete;
    ~WatchedTransaction() {
        // The client outlives this object, and handlers left in place would write to a dead watch
        // on the next mail.
        smtp_.OnFailedRecipient = nullptr;
        smtp_.OnWorkBegin = nullptr;
    }
    TransactionWatch watch;

private:
    TIdSMTP& smtp_;
};

void SendAndDisconnect(TIdMessage& message, TIdSMTP& smtp) {
    // Stands outside the try block so that the catch clause can still read what the handlers
    // noted.
    WatchedTransaction transaction(smtp);
    bool loggedIn = false;
    try {
        // Logging in is a step of its own, apart from Send, so that loggedIn can tell a refused
        // login from a refused sender.
        smtp.Authenticate();
        loggedIn = true;
        smtp.Send(message);
    } catch (const EIdReplyRFCError& e) {
        smtp.Disconnect();
        throw SendStepError(RefusalReason(e, transaction.watch, loggedIn, message.From().Address));
    } catch (...) {
        smtp.Disconnect();
        throw;
    }
    smtp.Disconnect();
}

} // namespace

// Bcc recipients are listed as well, since the envelope decides who gets the mail. Two recipients
// a and b give "RCPT TO:<a>, <b>". The sender is the account's own name and address, not the From
// of the message.
StringList HttpMailEnvelope(TIdMessage& message, const TMailAccount& account) {
    std::string recipients;
    for (const TIdEMailAddressList* list : {&message.Recipients, &message.CCList, &message.BccList}) {
        for (const TIdEMailAddressItem& item : *list) {
            if (!recipients.empty()) recipients += ", ";
            recipients += "<" + item.Address + ">";
        }
    }
    StringList lines;
    lines.Add("MAIL FROM: \"" + EscapedQuoted(account.DisplayName) + "\" <" + account.Address + ">");
    lines.Add("RCPT TO:" + recipients);
    lines.Add("");
    return lines;
}

std::string SmtpSendMessage(TIdMessage& message, const TMailAccount& account, TIdSMTP& smtp,
                            TIdSSLIOHandlerSocketOpenSSL& tls, TIdSocksInfo& socks, TIdIOHandlerStack& plain,
                            PasswordPrompt* mainThreadPrompt) {
    // Moves on with the work and names the failing step in the catch clauses. A missing password,
    // for example, is found while it is still kAccountSettingsText.
    int step = kAccountSettingsText;
    try {
        smtp.MailAgent = kSmtpMailAgent;
        TIdIOHandlerStack& handler = SetSecurity(account, smtp, tls, plain);
        if (account.Protocol >= 2) return SendThroughHttpMail(message, account, mainThreadPrompt);

        if (account.SmtpAuth) {
            smtp.Password = SmtpPasswordOf(account, mainThreadPrompt);
            smtp.AuthType = TIdSMTPAuthenticationType::atDefault;
        } else {
            // Clears the password the reused client may still hold from another account.
            smtp.Password.clear();
            smtp.AuthType = TIdSMTPAuthenticationType::atNone;
        }
        smtp.Username = account.SmtpLogin.empty() ? account.Login : account.SmtpLogin;
        smtp.Host = account.SmtpHost;
        smtp.Port = account.SmtpPort;
        // -1 is no time-out of the account's own: the defaults hold.
        smtp.ReadTimeout = account.Timeout > 0 ? account.Timeout : 0;
        smtp.ConnectTimeout = account.Timeout > 0 ? account.Timeout : 0;

        const auto settings = CurrentSettings();
        // The handler gets a pointer to socks, so the settings are copied into the caller's
        // object, which must live as long as the handler may use it. Without a proxy the version
        // is set to svNoSocks, which also replaces an earlier mail's proxy.
        socks = settings->UseProxy ? PublishedOutgoingProxy() : TIdSocksInfo{};
        if (!settings->UseProxy) socks.Version = svNoSocks;
        handler.TransparentProxy = &socks;

        step = kConnectText;
        smtp.IPVersion = settings->UseIPv6 ? Id_IPv6 : Id_IPv4;
        // Runs before Connect, as the server may accept mail only after a login to the incoming
        // server. Its failure counts as a failure to connect.
        if (account.PopBeforeSmtp) LoginBeforeSmtp(account, mainThreadPrompt);
        smtp.Connect();

        step = kSendText;
        SendAndDisconnect(message, smtp);
        return {};
    } catch (const EIdReplyRFCError& e) {
        // Reply errors from the transaction were already turned into SendStepError, so those
        // arriving here come from earlier work such as connecting. Disconnecting leaves the client
        // ready for the next mail.
        smtp.Disconnect(false);
        return StepText(step) + " (the server answered " + ReplyText(e) + ")";
    } catch (const std::exception& e) {
        smtp.Disconnect(false);
        return StepText(step) + " (" + e.what() + ")";
    }
}

std::string SmtpSendMessage(TIdMessage& message, const TMailAccount& account, SmtpComponents& set,
                            PasswordPrompt* mainThreadPrompt) {
    return SmtpSendMessage(message, account, set.Client, set.Tls, set.Socks, set.Plain, mainThreadPrompt);
}

} // namespace zora
