/*
 * Runs the inherited line handler over a pair of standard streams in place of a connection. Input
 * goes through ReadFromSource into the shared inputBuffer_, output through WriteDirect to the send
 * stream, and a null pointer marks a direction that is not there.
 */
#include "maillib/line_io_stream.h"

namespace zora {

// Two null pointers also end up as stReadWrite, for which Connected then answers false.
TIdIOHandlerStream::TIdIOHandlerStream(std::istream* receiveStream, std::ostream* sendStream)
    : receiveStream_(receiveStream), sendStream_(sendStream),
      streamType_(receiveStream != nullptr && sendStream == nullptr   ? stRead
                  : receiveStream == nullptr && sendStream != nullptr ? stWrite
                                                                      : stReadWrite) {}

TIdIOHandlerStream::~TIdIOHandlerStream() {
    Close();
}

bool TIdIOHandlerStream::Connected() {
    switch (streamType_) {
    case stRead:
        return receiveStream_ != nullptr;
    case stWrite:
        return sendStream_ != nullptr;
    case stReadWrite:
        break;
    }
    return receiveStream_ != nullptr && sendStream_ != nullptr;
}

void TIdIOHandlerStream::CheckForDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) {
    if (receiveStream_ != nullptr || sendStream_ != nullptr) return;
    CloseGracefully();
    TIdIOHandler::CheckForDisconnect(raiseIfDisconnected, true);
}

// Bytes left in the buffer by earlier reads count too, so the answer can be true at the end of the
// stream.
bool TIdIOHandlerStream::CheckForDataOnSource(int) {
    if (Connected()) ReadFromSource(0);
    return inputBuffer_.Size() > 0;
}

bool TIdIOHandlerStream::Readable(int) {
    return receiveStream_ != nullptr && receiveStream_->peek() != std::char_traits<char>::eof();
}

long TIdIOHandlerStream::ReadFromSource(int) {
    if (receiveStream_ == nullptr) {
        inputBuffer_.Clear();
        return 0;
    }
    constexpr std::streamsize kChunk = 32768;
    // A read cut short by the end of the stream sets its fail state but still delivers the tail,
    // so gcount decides: 70000 bytes arrive as 32768, 32768 and 4464, then 0.
    receiveStream_->read(inputBuffer_.Reserve(kChunk), kChunk);
    const std::streamsize got = receiveStream_->gcount();
    if (got <= 0) return 0;
    inputBuffer_.Commit(static_cast<std::size_t>(got));
    return static_cast<long>(got);
}

void TIdIOHandlerStream::WriteDirect(std::string_view bytes) {
    TIdIOHandler::WriteDirect(bytes);
    if (sendStream_ != nullptr) sendStream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zora
