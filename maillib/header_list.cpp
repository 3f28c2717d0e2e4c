/*
 * Looks up, reads, replaces and folds header fields held as plain strings, one list entry for each
 * physical line. A field is its first line plus the continuation lines right after it, so the
 * methods work from the index of the first line and walk on from there. Reading finds the name,
 * then joins and trims; writing builds the whole line, removes old continuation lines when folding
 * is on, and puts the folded pieces in place.
 */
#include "maillib/header_list.h"

#include "core/ascii.h"
#include "maillib/mail_text.h"

namespace zora {

namespace {
// The text before the first ":" without trailing blanks; empty without a colon.
std::string_view RawName(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return TrimRight(line.substr(0, colon));
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Whether RawName(line) is the name, told by the line's start: a look-up
// walks every line, and most differ in their first letter. A name that a
// colon or a trailing blank would cut takes the long way.
class LineNameIs {
public:
    explicit LineNameIs(std::string_view name)
        : name_(name), byStart_(!name.empty() && name.find(':') == std::string_view::npos &&
                                !IsBlankOrControl(name.back())),
          first_(name.empty() ? '\0' : AsciiLower(name.front())) {}

    bool operator()(std::string_view line) const {
        // An empty name comes this way as well and matches a line without a colon, for which
        // RawName is empty too.
        if (!byStart_) return AsciiEqualIgnoreCase(RawName(line), name_);
        if (line.size() <= name_.size() || AsciiLower(line.front()) != first_) return false;
        // Blanks may stand before the colon: Subject matches "Subject : hi", but not "Subjects:
        // hi", where an s follows the name.
        std::size_t colon = name_.size();
        while (colon < line.size() && IsBlankOrControl(line[colon]))
            ++colon;
        return colon < line.size() && line[colon] == ':' &&
               AsciiEqualIgnoreCase(line.substr(0, name_.size()), name_);
    }

private:
    std::string_view name_;
    bool byStart_;
    char first_;
};
} // namespace

long TIdHeaderList::IndexOfName(std::string_view name) const {
    const LineNameIs named(name);
    for (std::size_t i = 0; i < Count(); ++i) {
        if (named((*this)[i])) return static_cast<long>(i);
    }
    return -1;
}

bool IsHeaderFieldLine(std::string_view line) {
    if (IsContinuationLine(line)) return true;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = TrimRight(line.substr(0, colon));
    // "From bob: hi" is rejected for the blank inside the name, and ": hi" for having no name.
    return !name.empty() && name.find_first_of(" \t") == std::string_view::npos;
}

std::string TIdHeaderList::GetValueFromLine(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Count()) return {};
    const std::string& line = (*this)[static_cast<std::size_t>(index)];
    const std::size_t colon = line.find(':');
    const std::string_view rest =
        colon == std::string::npos ? std::string_view() : std::string_view(line).substr(colon + 1);
    const auto next = static_cast<std::size_t>(index) + 1;
    // Most values stand on one line: one copy of it, trimmed.
    if (!UnfoldLines || next >= Count() || !IsContinuationLine((*this)[next])) return std::string(Trim(rest));
    // Each continuation line is trimmed and joined by one space, so "a;" followed by a tab and "b"
    // reads "a; b".
    std::string value(rest);
    for (std::size_t i = next; i < Count() && IsContinuationLine((*this)[i]); ++i) {
        std::string joined(Trim(value));
        joined += ' ';
        joined += Trim((*this)[i]);
        value = std::move(joined);
    }
    return std::string(Trim(value));
}

std::string TIdHeaderList::Values(std::string_view name) const {
    return GetValueFromLine(IndexOfName(name));
}

void TIdHeaderList::SetValue(std::string_view name, std::string_view value) {
    long index = IndexOfName(name);
    if (!value.empty()) {
        if (index < 0) {
            // The empty line is a placeholder, so that replacing and appending share the code
            // below.
            Add(std::string());
            index = static_cast<long>(Count()) - 1;
        }
        const auto at = static_cast<std::size_t>(index);
        std::string line = std::string(name) + NameValueSeparator + std::string(value);
        if (FoldLines) {
            // Old continuation lines must go first, or they would be read as part of the new
            // value.
            DeleteFoldedLines(at);
            FoldAndInsert(line, at);
        } else {
            (*this)[at] = std::move(line);
        }
    } else if (index >= 0) {
        const auto at = static_cast<std::size_t>(index);
        // Left behind, these lines would continue the field before the deleted one.
        if (FoldLines) DeleteFoldedLines(at);
        Delete(at);
    }
}

bool TIdHeaderList::FitsOneLine(std::string_view text) const {
    // Shorter than the fold length and with no line break of its own, the
    // wrap would hand the text back as it is.
    return FoldLinesLength > 0 && text.size() < static_cast<std::size_t>(FoldLinesLength) &&
           text.find('\r') == std::string_view::npos;
}

StringList TIdHeaderList::FoldLine(std::string_view text) const {
    if (FitsOneLine(text)) {
        StringList lines;
        lines.Add(std::string(TrimRight(text)));
        return lines;
    }
    // A break right after the name would leave the value as long as before.
    std::size_t name = text.find(':');
    if (name == std::string_view::npos) name = 0;
    // Moves to the last blank after the colon: in "Subject: hello" name goes from 7 to 8, and the
    // wrap is given 9, where the value starts.
    while (name + 1 < text.size() && (text[name + 1] == ' ' || text[name + 1] == '\t'))
        ++name;
    const std::string wrapped = WrapText(text, "\r\n ", "\t ,", FoldLinesLength, name + 1);
    StringList lines;
    // The wrap breaks with a line end and a space, so cutting at the line end leaves that space in
    // front of the next piece and marks it as a continuation.
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = wrapped.find("\r\n", start);
        const std::string_view piece =
            std::string_view(wrapped).substr(start, at == std::string::npos ? std::string::npos : at - start);
        lines.Add(std::string(TrimRight(piece)));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return lines;
}

void TIdHeaderList::FoldAndInsert(std::string_view text, std::size_t index) {
    if (FitsOneLine(text)) {
        (*this)[index] = std::string(TrimRight(text));
        return;
    }
    StringList folded = FoldLine(text);
    (*this)[index] = folded[folded.Count() - 1];
    // The last piece already replaced the line; the others are inserted at the same index from
    // back to front, so three pieces end up in the order 1, 2, 3.
    for (std::size_t i = folded.Count() - 1; i-- > 0;)
        Insert(index, folded[i]);
}

void TIdHeaderList::DeleteFoldedLines(std::size_t index) {
    // The index stays the same because each deletion moves the next line up.
    while (index + 1 < Count() && IsContinuationLine((*this)[index + 1]))
        Delete(index + 1);
}

void TIdHeaderList::Extract(std::string_view name, StringList* dest) const {
    if (dest == nullptr) return;
    const LineNameIs named(name);
    for (std::size_t i = 0; i < Count(); ++i) {
        // Values already in dest stay, and the new ones follow in list order.
        if (named((*this)[i])) dest->Add(GetValueFromLine(static_cast<long>(i)));
    }
}

} // namespace zora
