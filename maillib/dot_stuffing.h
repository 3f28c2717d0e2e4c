#pragma once
// The transfer's dot-stuffing: a line that begins with "." gets one more. A
// line starts after every LF, so a bare LF starts one as it does for the reader.

#include <string_view>

namespace zora {

class DotStuffer {
public:
    // Hands the stuffed form of bytes to out (a callable taking a
    // std::string_view), piece by piece; the line state carries across calls.
    template <typename Out>
    void Append(std::string_view bytes, Out&& out) {
        while (!bytes.empty()) {
            if (atLineStart_ && bytes.front() == '.') out(std::string_view("."));
            const std::size_t lf = bytes.find('\n');
            const std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
            out(bytes.substr(0, n));
            atLineStart_ = lf != std::string_view::npos;
            bytes.remove_prefix(n);
        }
    }

private:
    bool atLineStart_ = true;
};

} // namespace zora
