#pragma once
// The header lines of a message or a part: "Name: value" strings, with
// folding when a value is set and unfolding when it is read.

#include "core/string_list.h"

#include <string>
#include <string_view>

namespace zora {

class TIdHeaderList : public StringList {
public:
    std::string NameValueSeparator = ": ";
    bool UnfoldLines = true;
    bool FoldLines = true;
    int FoldLinesLength = 78;

    // Names match without regard to case. -1 when none.
    long IndexOfName(std::string_view name) const;
    // The value after the colon, joined with its continuation lines when
    // unfolding, trimmed; empty outside the list.
    std::string GetValueFromLine(long index) const;
    // The value of the first line of that name; empty when missing.
    std::string Values(std::string_view name) const;
    // Replaces the line of that name in place or appends one; an empty value
    // removes the line with its continuation lines.
    void SetValue(std::string_view name, std::string_view value);

    // The folded lines of one header line.
    StringList FoldLine(std::string_view text) const;
    // Replaces the line at index by the folded lines of text.
    void FoldAndInsert(std::string_view text, std::size_t index);
    // Deletes the continuation lines directly after the line at index.
    void DeleteFoldedLines(std::size_t index);
    // Adds the value of every line of that name to dest.
    void Extract(std::string_view name, StringList* dest) const;

private:
    // Folding leaves the text one line.
    bool FitsOneLine(std::string_view text) const;
};

// Lines that begin with a space or a tab continue the line before them.
constexpr bool IsContinuationLine(std::string_view line) {
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

// Whether a line of a header section can be a header field: a name without
// blanks and a colon, or a continuation line.
bool IsHeaderFieldLine(std::string_view line);

} // namespace zora
