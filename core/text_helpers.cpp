/*
 * Searches, rewrites, compares and encodes byte strings. Results are new strings or numbers,
 * except that BlankControlChars overwrites its buffer and RemoveDuplicateLines replaces the lines
 * of the list it is given. The functions share no state and need no order of calls. Sizes and
 * positions count bytes, so a UTF-8 letter beyond ASCII counts as several.
 */
#include "core/text_helpers.h"

#include "core/ascii.h"

#include <unordered_set>

namespace zora {

int CountOccurrences(std::string_view substring, std::string_view text) {
    if (substring.empty()) return 0;
    int count = 0;
    // The search resumes behind the whole match, so "aa" in "aaaa" counts 2, not 3.
    for (std::size_t at = text.find(substring); at != std::string_view::npos;
         at = text.find(substring, at + substring.size()))
        ++count;
    return count;
}

std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // `from` is the end of the last match in the source text. Inserted text goes to `out` alone,
    // so replacing "a" by "aa" ends.
    for (std::size_t at = text.find(oldText); at != std::string_view::npos; at = text.find(oldText, from)) {
        out.append(text.substr(from, at - from));
        out.append(newText);
        from = at + oldText.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string TextBetweenQuotes(std::string_view text) {
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) return {};
    std::string_view inner = text.substr(open + 1);
    // Without a closing quote find gives npos, and substr then keeps everything to the end.
    inner = inner.substr(0, inner.find('"'));
    while (inner.size() > 1 && inner.back() == ' ')
        inner.remove_suffix(1);
    return std::string(inner);
}

std::string RemoveChar(std::string_view text, char c) {
    std::string out(text);
    std::erase(out, c);
    return out;
}

void BlankControlChars(std::string& text) {
    BlankControlChars(text.data(), text.size());
}

void BlankControlChars(char* text, std::size_t size) {
    for (char* c = text; c != text + size; ++c)
        if (*c == '\0' || *c == '\n' || *c == '\r') *c = ' ';
}

std::string TextAfterDash(std::string_view text) {
    const std::size_t dash = text.find('-');
    return std::string(dash == std::string_view::npos ? text : text.substr(dash + 1));
}

void RemoveDuplicateLines(StringList& list) {
    std::vector<std::string>& lines = list.Lines();
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    // The set holds the lower-case key and `kept` the original spelling: "Abc", "abc" leaves
    // "Abc".
    for (auto& line : lines)
        if (seen.insert(AsciiLowerCase(line)).second) kept.push_back(std::move(line));
    lines = std::move(kept);
}

int IntLess(std::int64_t a, std::int64_t b) {
    return a < b ? 1 : 0;
}

int CompareNumberStrings(std::string_view a, std::string_view b) {
    // More digits mean a larger number: "99" against "100" gives 1. At equal length, byte order is
    // number order.
    if (a.size() != b.size()) return a.size() < b.size() ? 1 : 0;
    const int c = a.compare(b);
    return c == 0 ? -1 : (c < 0 ? 1 : 0);
}

std::string PercentEncoded(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and index kHex out of range;
        // unsigned, 0xE9 becomes "%E9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

} // namespace zora
