/*
 * Wraps text by code points rather than bytes. Each line is decoded to UTF-32 and, if too long,
 * cut into a head and a remainder; the remainder goes back into the list as the next line to
 * examine, until what is left fits the column or has no place to break. The lines are then encoded
 * again, each with CR LF after it, the last one included.
 */
#include "core/line_wrapping.h"

#include "core/string_list.h"
#include "core/unicode.h"

#include <vector>

namespace zora {

namespace {

constexpr std::u32string_view kPunctuationBreaks = U"(),./:;?\\";

// A line as code points, so that columns count characters.
std::u32string DecodeLine(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += b;
            ++i;
            continue;
        }
        const int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        bool whole = i + static_cast<std::size_t>(len) <= utf8.size();
        for (int k = 1; whole && k < len; ++k)
            whole = (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
        if (len == 1 || !whole) {
            // A byte of no valid sequence stands for itself and is written back as it was.
            out += static_cast<char32_t>(0x110000 + b);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t cp = b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(len);
    }
    return out;
}

void AppendEncoded(std::string& out, std::u32string_view line) {
    for (const char32_t cp : line) {
        if (cp >= 0x110000) {
            out += static_cast<char>(cp - 0x110000);
        } else {
            AppendUtf8(out, cp);
        }
    }
}

bool HoldsLink(std::u32string_view head) {
    for (const std::u32string_view mark : {U"ftp", U"www", U"http"})
        if (head.find(mark) != std::u32string_view::npos) return true;
    return false;
}

} // namespace

bool IsLineBreakChar(char32_t c, bool linkLine) {
    if (c <= 32) return true;
    return !linkLine && kPunctuationBreaks.find(c) != std::u32string_view::npos;
}

std::string WrapLinesKeepLinks(std::string_view text, int column) {
    std::vector<std::u32string> lines;
    for (const std::string& line : SplitLines(text))
        lines.push_back(DecodeLine(line));
    // Zero switches wrapping off. From 2 up the head holds at least one character, so each
    // remainder is shorter than its line and the loop ends.
    const std::size_t c = column < 2 ? 0 : static_cast<std::size_t>(column);
    // The list grows while it is walked: a remainder is wrapped in its turn.
    for (std::size_t i = 0; c != 0 && i < lines.size(); ++i) {
        if (lines[i].size() <= c) continue;
        // With column 10 the head takes characters 1 to 9 and the search starts at character 10,
        // so a blank exactly there ends the line at 10 characters.
        std::u32string head = lines[i].substr(0, c - 1);
        std::u32string tail = lines[i].substr(c - 1);
        const bool link = HoldsLink(head);
        // Without a break character the whole tail joins the head and the line stays long.
        std::size_t cut = tail.size();
        for (std::size_t k = 0; k < tail.size(); ++k) {
            if (IsLineBreakChar(tail[k], link)) {
                cut = k + 1;
                break;
            }
        }
        head += tail.substr(0, cut);
        tail.erase(0, cut);
        // Drops the spaces the next line would begin with; a tail of spaces alone becomes empty
        // and adds no line.
        const std::size_t first = tail.find_first_not_of(U' ');
        tail.erase(0, first == std::u32string::npos ? tail.size() : first);
        lines[i] = std::move(head);
        if (!tail.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    }
    std::string out;
    out.reserve(text.size() + lines.size() * 2);
    for (const std::u32string& line : lines) {
        AppendEncoded(out, line);
        out += "\r\n";
    }
    return out;
}

} // namespace zora
