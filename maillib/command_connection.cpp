/*
 * Runs a command/response dialogue over a replaceable I/O handler. A command passes through the
 * PrepareCmd hook and a line-break check before it is written; the reply is then gathered line by
 * line, stored in LastCmdResult and its code compared with the accepted ones. Commands and replies
 * must alternate, so a reply that fails part-way closes the connection. The client part hands its
 * settings to the handler and opens it.
 */
#include "maillib/command_connection.h"

#include "core/ascii.h"
#include "maillib/mail_text.h"
#include "maillib/socket_handler.h"

#include <algorithm>

namespace zora {

TIdTCPConnection::TIdTCPConnection(ReplyFactory replyClass)
    : greeting_(replyClass()), lastCmdResult_(replyClass()) {}

TIdTCPConnection::~TIdTCPConnection() {
    // A handler that is not owned may outlive this object and must not keep a pointer to it. It
    // must therefore still exist at this point.
    if (ioHandler_ != nullptr) ioHandler_->SetWorkTarget(nullptr);
}

void TIdTCPConnection::SetIOHandler(TIdIOHandler* handler, bool owned) {
    if (handler == ioHandler_) return;
    if (ioHandler_ != nullptr) ioHandler_->SetWorkTarget(nullptr);
    // Keeps a replaced owned handler alive until the function returns, when ioHandler_ no longer
    // points to it.
    std::unique_ptr<TIdIOHandler> old = std::move(ownedHandler_);
    ioHandler_ = handler;
    if (owned) ownedHandler_.reset(handler);
    if (ioHandler_ != nullptr) ioHandler_->SetWorkTarget(this);
}

TIdIOHandler& TIdTCPConnection::CheckConnected() {
    // Only a missing handler raises here; one that is present but closed passes.
    if (ioHandler_ == nullptr) throw EIdNotConnected("Not Connected");
    return *ioHandler_;
}

void TIdTCPConnection::WriteCmd(std::string_view out) {
    TIdIOHandler& io = CheckConnected();
    std::string line(out);
    // The hook may change the line, so the line-break check has to come after it.
    PrepareCmd(line);
    // A line break would let the rest run as a command of its own. The error
    // leaves the command out: it may hold a password.
    if (line.find_first_of("\r\n") != std::string::npos)
        throw EIdCommandHasLineBreak("A command may not hold a line break.");
    io.WriteLn(line);
}

int TIdTCPConnection::SendCmd(std::string_view out, int response) {
    WriteCmd(out);
    return GetResponse(response);
}

int TIdTCPConnection::SendCmd(std::string_view out, std::initializer_list<int> responses) {
    WriteCmd(out);
    return GetResponse(std::vector<int>(responses));
}

std::string TIdTCPConnection::SendCmd(std::string_view out, const std::string& response) {
    WriteCmd(out);
    return GetResponse(response);
}

int TIdTCPConnection::GetResponse(std::initializer_list<int> allowed) {
    return GetResponse(std::vector<int>(allowed));
}

int TIdTCPConnection::GetResponse(int allowed) {
    // -1 becomes an empty list, which CheckResponse takes as "accept any code".
    return GetResponse(allowed == -1 ? std::vector<int>{} : std::vector<int>{allowed});
}

int TIdTCPConnection::GetResponse(const std::vector<int>& allowed) {
    GetInternalResponse();
    return CheckResponse(LastCmdResult().NumericCode(), allowed);
}

std::string TIdTCPConnection::GetResponse(const std::string& allowed) {
    GetInternalResponse();
    return CheckResponse(LastCmdResult().Code(), allowed);
}

void TIdTCPConnection::GetInternalResponse() {
    TIdIOHandler& io = CheckConnected();
    StringList lines;
    std::int64_t held = 0;
    std::string line;
    // Each line costs its length plus 2 for the line end, blank ones too. After one line of 100
    // bytes, held is 102 and the next read is limited to 1048474.
    auto readLine = [&] {
        if (!io.ReadLnWhole(line, IdMaxReplyBytes - held) ||
            (held += static_cast<std::int64_t>(line.size()) + 2) > IdMaxReplyBytes)
            throw EIdReplyTooLarge("The server's reply is too large.");
    };
    // Blank lines before the reply are skipped and its first line is trimmed; later lines are kept
    // as read. If the first line is already an end marker, nothing more is read.
    try {
        do {
            readLine();
            line = std::string(Trim(line));
        } while (line.empty());
        lines.Add(line);
        while (!LastCmdResult().IsEndMarker(line)) {
            readLine();
            lines.Add(line);
        }
    } catch (const EIdConnClosedGracefully&) {
        Disconnect(false);
        // Nothing of the reply had come, so the original exception goes on; otherwise the message
        // says that the reply was cut off.
        if (lines.Empty()) throw;
        throw EIdConnClosedGracefully("Connection closed in the middle of a reply.");
    } catch (...) {
        // A reply not read whole leaves the session out of step: the rest
        // would be taken for the answer to the next command.
        Disconnect(false);
        throw;
    }
    // Reached only with a whole reply, so a failed read hands no partial lines to LastCmdResult.
    LastCmdResult().SetFormattedReply(lines);
}

int TIdTCPConnection::CheckResponse(int response, const std::vector<int>& allowed) {
    // With 250 and 251 allowed, a 550 raises the reply's error, while an empty list lets it
    // through.
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), response) == allowed.end())
        RaiseExceptionForLastCmdResult();
    return response;
}

std::string TIdTCPConnection::CheckResponse(const std::string& response, const std::string& allowed) {
    if (!allowed.empty() && !AsciiEqualIgnoreCase(response, allowed)) RaiseExceptionForLastCmdResult();
    return response;
}

void TIdTCPConnection::RaiseExceptionForLastCmdResult() {
    LastCmdResult().RaiseReplyError();
}

bool TIdTCPConnection::Connected() {
    return ioHandler_ != nullptr && ioHandler_->Connected();
}

void TIdTCPConnection::Disconnect(bool notifyPeer) {
    if (notifyPeer) {
        try {
            // The sign-off needs the connection still open, so it comes before Close.
            if (Connected()) DisconnectNotifyPeer();
        } catch (const std::exception&) {
            // The sign-off is a courtesy; the connection closes either way,
            // also when it was cancelled or broke.
        }
    }
    // A sign-off that waits for a reply may already have closed the connection through
    // GetInternalResponse. This check then keeps OnDisconnected and the status events from firing
    // twice.
    if (ioHandler_ == nullptr || !ioHandler_->Opened()) return;
    DoStatus(hsDisconnecting);
    ioHandler_->Close();
    if (OnDisconnected) OnDisconnected();
    DoStatus(hsDisconnected);
}

void TIdTCPConnection::CheckForGracefulDisconnect(bool raiseIfDisconnected) {
    if (ioHandler_ == nullptr) {
        if (raiseIfDisconnected) throw EIdNotConnected("Not Connected");
        return;
    }
    ioHandler_->CheckForDisconnect(raiseIfDisconnected, true);
}

void TIdTCPClient::Connect() {
    if (IOHandler() == nullptr) SetIOHandler(new TIdIOHandlerStack, true);
    TIdIOHandler& io = *IOHandler();
    // An empty Host or a Port of 0 leaves the handler's own value in place, whereas ReadTimeout is
    // overwritten even with its default.
    if (!Host.empty()) io.Host = Host;
    if (Port > 0) io.Port = Port;
    io.ReadTimeout = ReadTimeout;
    // Other kinds of handler have their connect time-out and IP version left alone.
    if (auto* socket = dynamic_cast<TIdIOHandlerStack*>(&io)) {
        socket->ConnectTimeout = ConnectTimeout;
        socket->IPVersion = IPVersion;
    }
    DoStatus(hsConnecting, io.Host);
    // The settings above must be in place before this call. If it throws, hsConnected is not
    // reported.
    io.Open();
    DoStatus(hsConnected, io.Host);
}

} // namespace zora
