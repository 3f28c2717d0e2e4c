/*
 * Reads a message from a stream and supplies the closing "." line itself when the stream runs out.
 * terminatorWasRead_ makes that happen once and then lets the handler report its end.
 */
#include "maillib/stream_msg_handler.h"

namespace zora {

bool TIdIOHandlerStreamMsg::Connected() {
    // The end line may still lie unread in the buffer, so the handler counts as connected until
    // that is drained.
    return TIdIOHandlerStream::Connected() && (!terminatorWasRead_ || InputBuffer().Size() > 0);
}

bool TIdIOHandlerStreamMsg::Readable(int timeoutMs) {
    return !terminatorWasRead_ || TIdIOHandlerStream::Readable(timeoutMs);
}

long TIdIOHandlerStreamMsg::ReadFromSource(int timeoutMs) {
    const std::size_t before = inputBuffer_.Size();
    const long got = TIdIOHandlerStream::ReadFromSource(timeoutMs);
    if (got > 0) {
        lastByteRecv_ = inputBuffer_.View()[before + static_cast<std::size_t>(got) - 1];
        return got;
    }
    if (terminatorWasRead_) return 0;
    terminatorWasRead_ = true;
    // An empty stream leaves lastByteRecv_ at 0 and takes the last case, so an empty line precedes
    // the ".".
    const std::string_view end = lastByteRecv_ == '\n'   ? ".\r\n"
                                 : lastByteRecv_ == '\r' ? "\n.\r\n"
                                                         : "\r\n.\r\n";
    inputBuffer_.Append(end);
    return static_cast<long>(end.size());
}

} // namespace zora
