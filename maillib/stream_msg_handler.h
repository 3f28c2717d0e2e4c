#pragma once
// The stream handler a message is loaded through: when its stream runs out
// it delivers the end line "." once, so that a stored mail reads exactly as
// one that came over a connection.

#include "maillib/line_io_stream.h"

namespace zora {

class TIdIOHandlerStreamMsg final : public TIdIOHandlerStream {
public:
    explicit TIdIOHandlerStreamMsg(std::istream* receiveStream)
        : TIdIOHandlerStream(receiveStream, nullptr) {}

    bool TerminatorWasRead() const { return terminatorWasRead_; }
    bool Connected() override;
    bool Readable(int timeoutMs = IdTimeoutDefault) override;

protected:
    // After the stream's last byte: "." CR LF after an LF, LF "." CR LF after
    // a CR, CR LF "." CR LF after anything else; then nothing more.
    long ReadFromSource(int timeoutMs) override;

private:
    bool terminatorWasRead_ = false;
    char lastByteRecv_ = 0;
};

} // namespace zora
