#pragma once
// A stream whose reads and writes go to a connection, so that the message
// coders can write straight into it. It has no position: seeking gives 0.
// A read waits for exactly the bytes asked for; network errors and
// time-outs pass through as the connection raised them.

#include "maillib/command_connection.h"

#include <iostream>
#include <streambuf>

namespace zora {

class TIdTCPStream : public std::iostream {
public:
    explicit TIdTCPStream(TIdTCPConnection& connection);
    TIdTCPConnection& Connection() const { return buffer_.connection; }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(TIdTCPConnection& c) : connection(c) {}
        TIdIOHandler& Handler();
        int_type underflow() override;
        std::streamsize xsgetn(char* s, std::streamsize n) override;
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return pos_type(0); }
        pos_type seekpos(pos_type, std::ios::openmode) override { return pos_type(0); }

        TIdTCPConnection& connection;
        char last = 0;
    };
    Buffer buffer_;
};

} // namespace zora
