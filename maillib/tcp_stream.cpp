/*
 * Adapts a connection's I/O handler to a standard stream. Writes go to the handler at once, with
 * no put area to flush, and reads hold at most one peeked byte. The handler is looked up on each
 * use and must be present by then.
 */
#include "maillib/tcp_stream.h"

#include <cstring>

namespace zora {

TIdTCPStream::TIdTCPStream(TIdTCPConnection& connection) : std::iostream(nullptr), buffer_(connection) {
    // The base starts with no buffer, since buffer_ is constructed after it. Setting the buffer
    // also clears the badbit this left; asking for exceptions first would throw at once.
    rdbuf(&buffer_);
    exceptions(std::ios::badbit); // a failed read or write raises instead of setting a flag
}

TIdIOHandler& TIdTCPStream::Buffer::Handler() {
    if (connection.IOHandler() == nullptr) throw EIdNotConnected("Not Connected");
    return *connection.IOHandler();
}

TIdTCPStream::Buffer::int_type TIdTCPStream::Buffer::underflow() {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::string byte;
    Handler().ReadBytes(byte, 1, false);
    last = byte[0];
    // Only one byte is held, so a peek keeps no later bytes from code that reads the handler
    // directly.
    setg(&last, &last, &last + 1);
    return traits_type::to_int_type(last);
}

std::streamsize TIdTCPStream::Buffer::xsgetn(char* s, std::streamsize n) {
    std::streamsize done = 0;
    if (gptr() != nullptr && gptr() < egptr() && n > 0) { // the byte a peek left
        *s = *gptr();
        gbump(1);
        done = 1;
    }
    // With a peeked byte and n = 5, one byte is copied above and four are read here.
    if (n > done) {
        std::string bytes;
        Handler().ReadBytes(bytes, static_cast<int>(n - done), false);
        std::memcpy(s + done, bytes.data(), bytes.size());
    }
    return n;
}

TIdTCPStream::Buffer::int_type TIdTCPStream::Buffer::overflow(int_type ch) {
    // Being called with eof means there is no character to write; not_eof reports success.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    Handler().Write(std::string_view(&c, 1));
    return ch;
}

std::streamsize TIdTCPStream::Buffer::xsputn(const char* s, std::streamsize n) {
    Handler().Write(std::string_view(s, static_cast<std::size_t>(n)));
    return n;
}

} // namespace zora
