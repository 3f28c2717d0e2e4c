/*
 * Text helpers for mail headers: trimming, case-blind search, parameter lookup, folding of long
 * lines and splitting of lists. ParameterValue tries the plain form of a parameter first and then
 * the RFC 2231 forms, each through RawParameter. The functions returning a string_view point into
 * the caller's text, which must outlive the result.
 */
#include "maillib/mail_text.h"

#include "core/ascii.h"
#include "core/url_escapes.h"

namespace zora {

namespace {
// Control characters are trimmed along with blanks. The cast matters where char is signed: bytes
// from 128 up, as in UTF-8, would otherwise be negative and be trimmed too.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
} // namespace

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

// An empty needle is found at from itself as long as that lies within the text. Comparing the
// first letter beforehand spares a full comparison at most positions.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (needle.size() > text.size()) return std::string_view::npos;
    const char first = AsciiLower(needle.front());
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (AsciiLower(text[i]) == first && AsciiEqualIgnoreCase(text.substr(i, needle.size()), needle))
            return i;
    }
    return std::string_view::npos;
}

namespace {

// The value of name= as written: unquoted, or up to ";"; false when absent.
bool RawParameter(std::string_view header, std::string_view name, std::string& value) {
    for (std::size_t at = FindIgnoreCase(header, name); at != std::string_view::npos;
         at = FindIgnoreCase(header, name, at + 1)) {
        // The name has to start a word, so a search for "name" passes over "filename=x" and goes
        // on to the next hit.
        const bool wordStart =
            at == 0 || header[at - 1] == ';' || static_cast<unsigned char>(header[at - 1]) <= ' ';
        std::string_view rest = TrimLeft(header.substr(at + name.size()));
        // An equals sign must follow, which keeps "name" from matching "name*=" or "name*0=";
        // those are asked for under their full spelling.
        if (!wordStart || rest.empty() || rest.front() != '=') continue;
        rest = Trim(rest.substr(1));
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            // A semicolon inside quotes stays part of the value, and a missing closing quote takes
            // everything to the end of the header.
            value = std::string(rest.substr(0, rest.find('"')));
        } else {
            value = std::string(Trim(rest.substr(0, rest.find(';'))));
        }
        return true;
    }
    return false;
}

// An RFC 2231 value: %XX escapes decoded; the first piece may begin with
// charset'language', which is dropped.
std::string PercentDecoded(std::string_view text, bool first) {
    if (first) {
        // The prefix is dropped when both quotes are there: "utf-8'en'a%20b" becomes "a b". With
        // fewer than two, the text is decoded whole. The bytes are not converted from the named
        // character set.
        const std::size_t quote = text.find('\'');
        const std::size_t second = quote == std::string_view::npos ? quote : text.find('\'', quote + 1);
        if (second != std::string_view::npos) text.remove_prefix(second + 1);
    }
    return DecodeUrlEscapes(text);
}

constexpr int kMaxParameterPieces = 100;

} // namespace

std::string ParameterValue(std::string_view header, std::string_view name) {
    // Every form below holds the name: without it there is no need to try them.
    if (FindIgnoreCase(header, name) == std::string_view::npos) return {};
    std::string value;
    if (RawParameter(header, name, value)) return value;
    // RFC 2231: name*=charset'language'%XX..., or pieces name*0=, name*1*=, ...
    const std::string extended = std::string(name) + "*";
    if (RawParameter(header, extended, value)) return PercentDecoded(value, true);
    std::string joined;
    // Pieces are fetched by number, so their order in the header does not matter, and the first
    // gap ends the value. Escaped and plain pieces may be mixed: name*0=ab; name*1*=%20c gives "ab
    // c".
    for (int k = 0; k < kMaxParameterPieces; ++k) {
        const std::string piece = extended + std::to_string(k);
        if (RawParameter(header, piece + "*", value))
            joined += PercentDecoded(value, k == 0);
        else if (RawParameter(header, piece, value))
            joined += value;
        else
            break;
    }
    return joined;
}

std::string_view FirstToken(std::string_view header) {
    return Trim(header.substr(0, header.find(';')));
}

// Copies the line in chunks that end at the last usable break position. With "aaa bbb ccc", a
// blank as break character and maxCol 5, the second word passes the limit at its first letter, so
// "aaa " is copied, then breakStr, and the next chunk starts at "bbb". The blank stays at the end
// of the old line.
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars,
                     int maxCol, std::size_t keepWhole) {
    // A character walk over 1-based positions, so that the column and break
    // arithmetic reads as the rule is stated.
    const auto len = static_cast<long>(line.size());
    const auto at = [&](long pos) { return line[static_cast<std::size_t>(pos - 1)]; };
    const auto isBreakChar = [&](char c) { return breakChars.find(c) != std::string_view::npos; };
    std::string result;
    long col = 1, pos = 1, linePos = 1, breakPos = 0;
    bool inQuote = false, existingBreak = false;
    while (pos <= len) {
        const char cur = at(pos);
        if (!breakStr.empty() && cur == breakStr.front()) {
            if (!inQuote) {
                // A break already in the text is honoured: the position jumps to its last
                // character, the chunk is copied with it, and no second break is added.
                existingBreak = AsciiEqualIgnoreCase(
                    breakStr, line.substr(static_cast<std::size_t>(pos - 1), breakStr.size()));
                if (existingBreak) {
                    pos += static_cast<long>(breakStr.size()) - 1;
                    breakPos = pos;
                }
            }
        } else if (isBreakChar(cur)) {
            // Break characters inside quotes or within the first keepWhole positions are passed
            // over, so that stretch stays on one line.
            if (!inQuote && static_cast<std::size_t>(pos) > keepWhole) breakPos = pos;
        } else if (cur == '"') {
            inQuote = !inQuote;
        }
        ++pos;
        ++col;
        // A chunk with no break position beyond its start runs past maxCol instead of being cut
        // inside a word. Nothing is split while a quote is open.
        if (!inQuote && (existingBreak || (col > maxCol && breakPos > linePos))) {
            col = pos - breakPos;
            result.append(line.substr(static_cast<std::size_t>(linePos - 1),
                                      static_cast<std::size_t>(breakPos - linePos + 1)));
            if (cur != '"') {
                while (pos <= len && (isBreakChar(at(pos)) || at(pos) == '\r' || at(pos) == '\n'))
                    ++pos;
                if (!existingBreak && pos < len) result.append(breakStr);
            }
            linePos = breakPos + 1;
            existingBreak = false;
        }
    }
    if (linePos <= len) result.append(line.substr(static_cast<std::size_t>(linePos - 1)));
    return result;
}

void CommaSeparatedToStringList(StringList& list, std::string_view text) {
    list.Clear();
    std::size_t start = 0;
    int quotes = 0;
    // The loop runs one step past the end so that the last item is closed like the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] == '"') ++quotes;
        // After one quote mark a comma belongs to the item, after the second it separates again:
        // "Doe, J" in quotes followed by <a>, b makes two items. The count restarts with each
        // item.
        if (end || (text[i] == ',' && quotes != 1)) {
            const std::string_view item = Trim(text.substr(start, i - start));
            if (!item.empty()) list.Add(std::string(item));
            start = i + 1;
            quotes = 0;
        }
    }
}

void SplitColumnsNoTrim(std::string_view text, StringList& list, std::string_view delim) {
    // Searching for an empty delimiter would succeed at the same place for ever, so the text is
    // added whole. Unlike CommaSeparatedToStringList, this function appends to the list and keeps
    // empty columns: "a,,b" adds three.
    if (delim.empty()) {
        list.Add(std::string(text));
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delim, start);
        if (at == std::string_view::npos) break;
        list.Add(std::string(text.substr(start, at - start)));
        start = at + delim.size();
    }
    list.Add(std::string(text.substr(start)));
}

std::string RemoveHeaderEntry(std::string_view header, std::string_view entry) {
    const std::size_t at = FindIgnoreCase(header, entry);
    if (at == std::string_view::npos) return std::string(header);
    const std::string_view before = header.substr(0, at);
    bool quoted = false;
    // The entry extends to the next semicolon outside quotes, so a quoted name="a;b" goes as a
    // whole.
    for (std::size_t i = at + entry.size(); i < header.size(); ++i) {
        if (header[i] == '"')
            quoted = !quoted;
        else if (header[i] == ';' && !quoted)
            return std::string(before) + std::string(header.substr(i + 1));
    }
    // The entry was the last one, so the semicolon that led to it goes too: "text/plain; name=a"
    // becomes "text/plain".
    std::string_view rest = Trim(before);
    if (!rest.empty() && rest.back() == ';') rest.remove_suffix(1);
    return std::string(rest);
}

// Pads on the right; text already at or over len comes back unshortened.
std::string PadString(std::string_view text, std::size_t len, char ch) {
    std::string out(text);
    if (out.size() < len) out.append(len - out.size(), ch);
    return out;
}

} // namespace zora
