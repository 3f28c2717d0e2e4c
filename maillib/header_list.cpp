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
} // namespace

long TIdHeaderList::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < Count(); ++i) {
        if (AsciiEqualIgnoreCase(RawName((*this)[i]), name)) return static_cast<long>(i);
    }
    return -1;
}

bool IsHeaderFieldLine(std::string_view line) {
    if (IsContinuationLine(line)) return true;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = TrimRight(line.substr(0, colon));
    return !name.empty() && name.find_first_of(" \t") == std::string_view::npos;
}

std::string TIdHeaderList::GetValueFromLine(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Count()) return {};
    const std::string& line = (*this)[static_cast<std::size_t>(index)];
    const std::size_t colon = line.find(':');
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    if (UnfoldLines) {
        for (std::size_t i = static_cast<std::size_t>(index) + 1;
             i < Count() && IsContinuationLine((*this)[i]); ++i) {
            std::string joined(Trim(value));
            joined += ' ';
            joined += Trim((*this)[i]);
            value = std::move(joined);
        }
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
            Add(std::string());
            index = static_cast<long>(Count()) - 1;
        }
        const auto at = static_cast<std::size_t>(index);
        std::string line = std::string(name) + NameValueSeparator + std::string(value);
        if (FoldLines) {
            DeleteFoldedLines(at);
            FoldAndInsert(line, at);
        } else {
            (*this)[at] = std::move(line);
        }
    } else if (index >= 0) {
        const auto at = static_cast<std::size_t>(index);
        if (FoldLines) DeleteFoldedLines(at);
        Delete(at);
    }
}

StringList TIdHeaderList::FoldLine(std::string_view text) const {
    // A break right after the name would leave the value as long as before.
    std::size_t name = text.find(':');
    if (name == std::string_view::npos) name = 0;
    while (name + 1 < text.size() && (text[name + 1] == ' ' || text[name + 1] == '\t'))
        ++name;
    const std::string wrapped = WrapText(text, "\r\n ", "\t ,", FoldLinesLength, name + 1);
    StringList lines;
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
    StringList folded = FoldLine(text);
    (*this)[index] = folded[folded.Count() - 1];
    for (std::size_t i = folded.Count() - 1; i-- > 0;)
        Insert(index, folded[i]);
}

void TIdHeaderList::DeleteFoldedLines(std::size_t index) {
    while (index + 1 < Count() && IsContinuationLine((*this)[index + 1]))
        Delete(index + 1);
}

void TIdHeaderList::Extract(std::string_view name, StringList* dest) const {
    if (dest == nullptr) return;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (AsciiEqualIgnoreCase(RawName((*this)[i]), name))
            dest->Add(GetValueFromLine(static_cast<long>(i)));
    }
}

} // namespace zora
