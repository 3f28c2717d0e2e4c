#include "maillib/pop3_client.h"

#include "core/number_text.h"
#include "maillib/message.h"
#include "platform/md5.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace zora {

namespace {

// The word'th blank-separated word of text (from 0), or empty.
std::string_view Word(std::string_view text, int word) {
    std::size_t at = 0;
    for (;;) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string_view::npos) return {};
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (word-- == 0) return text.substr(at, end - at);
        at = end;
    }
}

} // namespace

TIdPOP3::TIdPOP3() : TIdMessageClient(MakeReply<TIdReplyPOP3>, 110, 995) {}

void TIdPOP3::Connect() {
    apopToken_.clear();
    hasCAPA_ = false;
    TIdMessageClient::Connect();
    try {
        GetResponse(ST_OK);
        Greeting().Assign(LastCmdResult());
        if (!Greeting().Text.Empty()) {
            const std::string& first = Greeting().Text[0];
            const std::size_t open = first.find('<');
            const std::size_t close = open == std::string::npos ? open : first.find('>', open);
            if (close != std::string::npos) apopToken_ = first.substr(open, close - open + 1);
        }
        CAPA();
    } catch (...) {
        Disconnect(false);
        throw;
    }
    if (AutoLogin) Login();
}

void TIdPOP3::Login() {
    try {
        if (UseTLS() == utUseRequireTLS || UseTLS() == utUseExplicitTLS) {
            if (Capabilities.IndexOf("STLS") < 0) TLSNotAvailable();
            if (SendCmd("STLS", std::string()) != ST_OK) TLSNegCmdFailed();
            TLSHandshake();
            // What the server said in plain text may have been forged.
            CAPA();
        }
        switch (AuthType) {
        case TIdPOP3AuthenticationType::atUserPass:
            SendCmd("USER " + Username, ST_OK);
            SendCmd("PASS " + Password, ST_OK);
            break;
        case TIdPOP3AuthenticationType::atAPOP:
            if (apopToken_.empty()) throw EIdDoesNotSupportAPOP("Server do not support APOP (no timestamp)");
            SendCmd("APOP " + Username + " " + Md5Hex(apopToken_ + Password), ST_OK);
            break;
        case TIdPOP3AuthenticationType::atSASL:
            if (SASLMechanisms.Count() == 0)
                throw EIdSASLMechNeeded("Need SASL mechanisms to login with it!!");
            if (!SASLMechanisms.LoginSASL("AUTH", {ST_OK}, {ST_SASLCONTINUE}, *this, &Capabilities, "SASL"))
                throw EIdSASLException("The server accepted none of the SASL mechanisms.");
            break;
        }
    } catch (...) {
        Disconnect();
        throw;
    }
}

bool TIdPOP3::CAPA() {
    hasCAPA_ = false;
    if (SendCmd("CAPA", std::string()) != ST_OK) return false;
    StringList lines;
    CaptureOrClose([&] { IOHandler()->Capture(lines); });
    Capabilities = std::move(lines);
    hasCAPA_ = !Capabilities.Empty();
    return true;
}

int TIdPOP3::CheckMessages() {
    SendCmd("STAT", ST_OK);
    const std::string text = LastCmdResult().TextAsString();
    const std::string_view count = Word(text, 0);
    if (count.empty()) return 0;
    const std::optional<int> value = ParseInt(count);
    if (!value) throw EIdPOP3Exception("The server's message count is not a number: " + std::string(count));
    return *value;
}

std::int64_t TIdPOP3::RetrieveMsgSize(int msgNum) {
    SendCmd("LIST " + std::to_string(msgNum), ST_OK);
    const std::string text = LastCmdResult().TextAsString();
    return std::max(-1, ParseInt(Word(text, 1)).value_or(-1));
}

bool TIdPOP3::UIDL(StringList& dest, int msgNum) {
    if (SendCmd(msgNum < 0 ? "UIDL" : "UIDL " + std::to_string(msgNum), std::string()) != ST_OK) return false;
    if (msgNum >= 0) {
        for (const std::string& line : LastCmdResult().Text)
            dest.Add(line);
        return true;
    }
    StringList lines;
    CaptureOrClose([&] { IOHandler()->Capture(lines); });
    for (std::string& line : lines.Lines())
        dest.Add(std::move(line));
    return true;
}

bool TIdPOP3::RetrieveRaw(int msgNum, std::ostream& dest) {
    if (SendCmd("RETR " + std::to_string(msgNum), std::string()) != ST_OK) return false;
    std::ostringstream message;
    CaptureOrClose([&] { IOHandler()->Capture(message); });
    dest << message.view();
    return true;
}

bool TIdPOP3::RetrieveHeader(int msgNum, TIdMessage& msg) {
    SendCmd("TOP " + std::to_string(msgNum) + " 0", ST_OK);
    msg.Clear();
    CaptureOrClose([&] {
        // The header ends as it does in a whole message; what the server
        // sends after it, up to the end line, is read and dropped.
        if (ReceiveHeader(msg) != ".") {
            StringList rest;
            IOHandler()->Capture(rest);
        }
    });
    return true;
}

bool TIdPOP3::Delete(int msgNum) {
    SendCmd("DELE " + std::to_string(msgNum), ST_OK);
    return true;
}

void TIdPOP3::KeepAlive() {
    SendCmd("NOOP", ST_OK);
}

void TIdPOP3::DisconnectNotifyPeer() {
    SendCmd("QUIT", ST_OK);
}

void TIdPOP3::CaptureOrClose(const std::function<void()>& capture) {
    try {
        capture();
    } catch (const EIdConnClosedGracefully&) {
        Disconnect(false);
        throw EIdConnClosedGracefully("The connection closed before the server's answer was complete.");
    } catch (...) {
        Disconnect(false);
        throw;
    }
}

} // namespace zora
