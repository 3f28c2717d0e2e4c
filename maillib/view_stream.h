#pragma once
// A stream that reads bytes held elsewhere without copying them: the content
// of an attachment kept in memory, read like its file would be.

#include <istream>
#include <streambuf>
#include <string_view>

namespace zora {

class ViewStream final : public std::istream {
public:
    ViewStream() : std::istream(nullptr) { rdbuf(&buffer_); }
    ViewStream(const ViewStream&) = delete;
    ViewStream& operator=(const ViewStream&) = delete;

    // Reads bytes from their start; they must outlive the reading.
    void Reset(std::string_view bytes) {
        buffer_.Reset(bytes);
        clear();
    }

private:
    // Seeking is needed: the encoders read a content from its start.
    struct Buffer final : std::streambuf {
        void Reset(std::string_view bytes) {
            char* begin = const_cast<char*>(bytes.data()); // only ever read
            setg(begin, begin, begin + bytes.size());
        }
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
            const off_type size = egptr() - eback();
            const off_type base = dir == std::ios_base::beg   ? 0
                                  : dir == std::ios_base::cur ? gptr() - eback()
                                                              : size;
            if (!(which & std::ios_base::in) || base + off < 0 || base + off > size) return off_type(-1);
            setg(eback(), eback() + base + off, egptr());
            return base + off;
        }
        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
            return seekoff(off_type(pos), std::ios_base::beg, which);
        }
    };
    Buffer buffer_;
};

} // namespace zora
