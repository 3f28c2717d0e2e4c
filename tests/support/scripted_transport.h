#pragma once
// A scripted peer for dialogue tests: both sides of a protocol exchange are
// written down, and the transport plays the server while it checks what the
// client sends.
//
//   "S: text"        the server sends text and CR LF
//   "C: text"        the client must send text and CR LF next
//   "TLS"            the client must switch to TLS here
//   "TLSFAIL: why"   the client switches to TLS here and the handshake fails
//   "CLOSE"          the server closes the connection
//
// A read while the script waits for the client finds nothing and times out
// at once, so a silent server costs no test time.

#include "platform/transport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zora::test {

class Dialogue {
public:
    explicit Dialogue(std::vector<std::string> script);

    // Server bytes handed over per read: 1 splits every reply at every byte.
    std::size_t MaxChunk = SIZE_MAX;
    // One more script line.
    void AddStep(const std::string& line);
    // The server sends raw bytes (no CR LF added).
    void AddServerBytes(std::string bytes);

    // Every step was played.
    bool Finished() const { return next_ >= steps_.size() && pending_.empty(); }
    // What is left of the script, for failure messages.
    std::string Remaining() const;

    // What the client did.
    std::vector<ConnectOptions> Connects;
    std::vector<std::string> Sends; // one entry per Send call
    bool TlsActive = false;
    bool Closed = false;
    bool Cancelled = false;

    // A factory for TIdIOHandlerStack::SetTransportFactory; the dialogue must
    // outlive the handler.
    std::function<std::unique_ptr<Transport>()> Factory();

private:
    friend class ScriptedTransport;
    struct Step {
        enum Kind { Server, Client, Tls, TlsFail, Close } kind;
        std::string text;
    };
    // Moves the server steps that come next into pending_.
    void ReleaseServerSteps();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::string pending_;    // server bytes not yet read
    std::string fromClient_; // client bytes not yet matched to a line
    bool serverClosed_ = false;
};

} // namespace zora::test
