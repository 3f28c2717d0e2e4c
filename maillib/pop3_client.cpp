#include "maillib/pop3_client.h"

#include "core/number_text.h"
#include "maillib/message.h"
#include "platform/md5.h"

#include <algorithm>
#include <numeric>
#include <ostream>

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

// A LIST line's size: the second word, -1 when it is missing or no number.
std::int64_t ListedSize(std::string_view text) {
    return std::max(-1, ParseInt(Word(text, 1)).value_or(-1));
}

} // namespace

TIdPOP3::TIdPOP3() : TIdMessageClient(MakeReply<TIdReplyPOP3>, 110, 995) {}

void TIdPOP3::Connect() {
    apopToken_.clear();
    hasCAPA_ = false;
    planned_.clear();
    sentAhead_ = 0;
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
    // Each capability becomes a string of its own, so the list may hold no
    // more than a reply.
    TIdIOHandler& io = CheckConnected();
    const std::int64_t bound = io.MaxCapturedBytes;
    io.MaxCapturedBytes = bound > 0 ? std::min(bound, IdMaxReplyBytes) : IdMaxReplyBytes;
    CapturedLines lines;
    try {
        CaptureOrClose([&] { io.Capture(lines); });
    } catch (...) {
        io.MaxCapturedBytes = bound;
        throw;
    }
    io.MaxCapturedBytes = bound;
    Capabilities.Clear();
    for (const std::string_view line : lines)
        Capabilities.Add(std::string(line));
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
    return ListedSize(LastCmdResult().TextAsString());
}

bool TIdPOP3::UIDL(CapturedLines& dest, int msgNum) {
    if (SendCmd(msgNum < 0 ? "UIDL" : "UIDL " + std::to_string(msgNum), std::string()) != ST_OK) return false;
    if (msgNum >= 0) {
        for (const std::string& line : LastCmdResult().Text)
            dest.Add(line);
        return true;
    }
    CapturedLines lines;
    CaptureOrClose([&] { IOHandler()->Capture(lines); });
    if (dest.Empty()) {
        dest = std::move(lines); // no second copy of a listing that may be large
        return true;
    }
    for (const std::string_view line : lines)
        dest.Add(line);
    return true;
}

bool TIdPOP3::RetrieveMsgSizes(const std::vector<int>& msgNums, std::vector<std::int64_t>& sizes) {
    if (SendCmd("LIST", std::string()) != ST_OK) return false;
    CapturedLines lines;
    CaptureOrClose([&] { IOHandler()->Capture(lines); });
    // Only the sizes asked for are kept: the listing may be far longer.
    std::vector<std::size_t> byNumber(msgNums.size());
    std::iota(byNumber.begin(), byNumber.end(), std::size_t{0});
    struct ByNumber {
        const std::vector<int>& numbers;
        bool operator()(std::size_t a, std::size_t b) const { return numbers[a] < numbers[b]; }
        bool operator()(std::size_t a, int number) const { return numbers[a] < number; }
        bool operator()(int number, std::size_t b) const { return number < numbers[b]; }
    };
    const ByNumber order{msgNums};
    std::stable_sort(byNumber.begin(), byNumber.end(), order);
    sizes.assign(msgNums.size(), -1);
    for (const std::string_view line : lines) {
        const std::optional<int> listed = ParseInt(Word(line, 0));
        if (!listed) continue;
        const auto [first, last] = std::equal_range(byNumber.begin(), byNumber.end(), *listed, order);
        for (auto at = first; at != last; ++at)
            sizes[*at] = ListedSize(line);
    }
    return true;
}

void TIdPOP3::PlanRetrievals(std::vector<int> msgNums, std::size_t ahead) {
    if (sentAhead_ > 0) throw EIdPOP3Exception("Retrievals planned earlier are still under way.");
    planned_.clear();
    if (!CanPipeline()) return;
    planned_.assign(msgNums.begin(), msgNums.end());
    ahead_ = ahead;
}

bool TIdPOP3::RetrieveRaw(int msgNum, std::ostream& dest) {
    std::string message;
    if (!RetrieveRaw(msgNum, message)) return false;
    dest << message;
    return true;
}

bool TIdPOP3::RetrieveRaw(int msgNum, std::string& dest) {
    if (!planned_.empty() && planned_.front() == msgNum) {
        // The one asked for and those that follow go out in one write, and
        // more only once half of them are answered: fewer, fuller writes.
        TIdIOHandler& io = CheckConnected();
        const std::size_t wanted = std::min(planned_.size(), ahead_ + 1);
        if (sentAhead_ < wanted && sentAhead_ <= ahead_ / 2) {
            io.WriteBufferOpen();
            try {
                while (sentAhead_ < wanted)
                    io.WriteLn("RETR " + std::to_string(planned_[sentAhead_++]));
                io.WriteBufferClose();
            } catch (...) {
                io.WriteBufferCancel();
                Disconnect(false);
                throw;
            }
        }
        planned_.pop_front();
        --sentAhead_;
        if (GetResponse(std::string()) != ST_OK) return false;
    } else {
        // Out of the planned order the replies on their way would be taken
        // for this message's.
        if (sentAhead_ > 0) {
            Disconnect(false);
            throw EIdPOP3Exception("Message " + std::to_string(msgNum) +
                                   " was asked for out of the planned order.");
        }
        planned_.clear();
        try {
            if (SendCmd("RETR " + std::to_string(msgNum), std::string()) != ST_OK) return false;
        } catch (...) {
            // Whether the server got the command is not known.
            Disconnect(false);
            throw;
        }
    }
    std::string message;
    CaptureOrClose([&] { IOHandler()->Capture(message); });
    dest = std::move(message);
    return true;
}

bool TIdPOP3::RetrieveHeader(int msgNum, TIdMessage& msg) {
    SendCmd("TOP " + std::to_string(msgNum) + " 0", ST_OK);
    msg.Clear();
    CaptureOrClose([&] {
        // The header ends as it does in a whole message; what the server
        // sends after it, up to the end line, is read and dropped.
        if (ReceiveHeader(msg) != ".") {
            CapturedLines rest;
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

void TIdPOP3::Disconnect(bool notifyPeer) {
    TIdMessageClient::Disconnect(notifyPeer);
    planned_.clear();
    sentAhead_ = 0;
}

void TIdPOP3::DisconnectNotifyPeer() {
    // The sign-off would be answered only after those replies; closing
    // drops them, and a session that ends without QUIT deletes nothing.
    if (sentAhead_ > 0) return;
    SendCmd("QUIT", ST_OK);
}

void TIdPOP3::PrepareCmd(std::string&) {
    if (sentAhead_ > 0)
        throw EIdPOP3Exception(
            "A command cannot be sent while the replies to retrievals sent ahead are due.");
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
