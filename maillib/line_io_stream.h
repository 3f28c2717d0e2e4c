#pragma once
// A line I/O handler over streams: messages are saved and loaded through it
// exactly as they go over a connection. The streams belong to the caller.

#include "maillib/line_io.h"

#include <istream>
#include <ostream>

namespace zora {

enum TIdIOHandlerStreamType { stRead, stWrite, stReadWrite };

class TIdIOHandlerStream : public TIdIOHandler {
public:
    // Either stream may be null.
    TIdIOHandlerStream(std::istream* receiveStream, std::ostream* sendStream);
    ~TIdIOHandlerStream() override;

    std::istream* ReceiveStream() const { return receiveStream_; }
    std::ostream* SendStream() const { return sendStream_; }
    TIdIOHandlerStreamType StreamType() const { return streamType_; }

    bool Connected() override;
    void CheckForDisconnect(bool raiseIfDisconnected = true, bool ignoreBuffer = false) override;
    bool CheckForDataOnSource(int timeoutMs = 0) override;
    bool Readable(int timeoutMs = IdTimeoutDefault) override;

protected:
    // Up to 32768 bytes from the receive stream; 0 at its end.
    long ReadFromSource(int timeoutMs) override;
    void WriteDirect(std::string_view bytes) override;

private:
    std::istream* receiveStream_;
    std::ostream* sendStream_;
    TIdIOHandlerStreamType streamType_;
};

} // namespace zora
