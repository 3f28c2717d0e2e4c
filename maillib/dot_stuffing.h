#pragma once
// The transfer's dot-stuffing: a line that begins with "." gets one more. A
// line starts after every LF, so a bare LF starts one as it does for the reader.

#include <string>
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

// The text as it was before stuffing: a line that begins with ".." loses its
// first "."; a last line of "." alone (the transfer's end line) goes.
inline std::string DotUnstuffed(std::string_view text) {
    if (text.ends_with("\r\n.\r\n"))
        text.remove_suffix(3);
    else if (text.ends_with("\n.\n"))
        text.remove_suffix(2);
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dropped = lineStart && text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.';
        lineStart = text[i] == '\n';
        if (!dropped) out += text[i];
    }
    return out;
}

} // namespace zora
