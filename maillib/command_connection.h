#pragma once
// The command/response connection the mail clients share: write a command
// line, read the server's reply, compare its code with the accepted ones.

#include "maillib/line_io.h"
#include "maillib/reply.h"
#include "maillib/work_events.h"
#include "platform/tcp_socket.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// What one reply may hold, empty lines before it included, so that a
// hostile server cannot fill the memory with one endless reply.
inline constexpr std::int64_t IdMaxReplyBytes = 1024 * 1024;

ZORA_ID_EXCEPTION(EIdReplyTooLarge, EIdReplyError);
ZORA_ID_EXCEPTION(EIdCommandHasLineBreak, EIdException);

class TIdTCPConnection : public TIdComponent {
public:
    ~TIdTCPConnection() override;

    TIdReply& Greeting() { return *greeting_; }
    TIdReply& LastCmdResult() { return *lastCmdResult_; }

    TIdIOHandler* IOHandler() const { return ioHandler_; }
    // An owned handler is freed when replaced and with the connection.
    virtual void SetIOHandler(TIdIOHandler* handler, bool owned = false);

    std::function<void()> OnDisconnected;

    // Writes out as a line and reads the reply; a response of -1 (or an
    // empty list or code) accepts any reply, others raise on a mismatch.
    // A command holding CR or LF is refused before anything is sent.
    int SendCmd(std::string_view out, int response = -1);
    int SendCmd(std::string_view out, std::initializer_list<int> responses);
    virtual std::string SendCmd(std::string_view out, const std::string& response);

    int GetResponse(std::initializer_list<int> allowed);
    int GetResponse(int allowed = -1);
    std::string GetResponse(const std::string& allowed);
    // Reads one reply into LastCmdResult. A reply that cannot be read whole
    // (time-out, broken connection, too large) closes the connection.
    virtual void GetInternalResponse();
    int CheckResponse(int response, const std::vector<int>& allowed);
    // Codes compared without regard to case.
    std::string CheckResponse(const std::string& response, const std::string& allowed);
    void RaiseExceptionForLastCmdResult();

    bool Connected();
    // Signs off (when asked and connected) and closes; never raises.
    virtual void Disconnect(bool notifyPeer = true);
    void CheckForGracefulDisconnect(bool raiseIfDisconnected = true);

protected:
    explicit TIdTCPConnection(ReplyFactory replyClass);
    // Called before each command is written.
    virtual void PrepareCmd(std::string& out) {}
    // The client's sign-off command.
    virtual void DisconnectNotifyPeer() {}
    TIdIOHandler& CheckConnected();

private:
    void WriteCmd(std::string_view out);
    int GetResponse(const std::vector<int>& allowed);

    std::unique_ptr<TIdReply> greeting_;
    std::unique_ptr<TIdReply> lastCmdResult_;
    TIdIOHandler* ioHandler_ = nullptr;
    std::unique_ptr<TIdIOHandler> ownedHandler_;
};

// A connection that connects itself to Host and Port.
class TIdTCPClient : public TIdTCPConnection {
public:
    std::string Host;
    int Port = 0;
    int ConnectTimeout = 0;             // ms; 0: 30 s
    int ReadTimeout = IdTimeoutDefault; // ms; -1 or 0: 60 s
    TIdIPVersion IPVersion = Id_IPv4;

    // Without a handler, a socket handler of its own is made. Host, port and
    // time-outs are handed to the handler, which then connects.
    virtual void Connect();

protected:
    using TIdTCPConnection::TIdTCPConnection;
};

} // namespace zora
