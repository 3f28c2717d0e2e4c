#pragma once
// Small text helpers of the message library.

#include "core/string_list.h"

#include <string>
#include <string_view>

namespace zora {

// The value of a hexadecimal digit, either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Trimming drops every byte up to the space (control characters included), the
// way mail header values are cleaned.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// Position of needle in text with ASCII case folded; npos when absent.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0);

// The value of a header parameter such as "charset" (name matched in any
// case, as a whole word): trimmed, a quoted value up to its closing quote,
// else up to ";". Empty when absent.
std::string ParameterValue(std::string_view header, std::string_view name);

// The text before the first ";", trimmed: the media type of a content type,
// the type of a disposition.
std::string_view FirstToken(std::string_view header);

// Breaks a line after a break character once it passes maxCol, inserting
// breakStr. Text in double quotes is never broken; a breakStr already in the
// line counts as a break; a line without break characters stays whole, and
// so do its first keepWhole characters (a header's name and separator).
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars,
                     int maxCol, std::size_t keepWhole = 0);

// Clears list, then adds every non-empty trimmed item of a comma-separated
// value; a comma inside an item that has seen exactly one double quote does not
// end it.
void CommaSeparatedToStringList(StringList& list, std::string_view text);

// Adds every piece between delimiters, untrimmed, empty pieces included.
void SplitColumnsNoTrim(std::string_view text, StringList& list, std::string_view delim);

// Removes one parameter (name, "=" and value) from a header value; a ";" inside
// double quotes does not end the value.
std::string RemoveHeaderEntry(std::string_view header, std::string_view entry);

// text followed by as many ch as make it len characters long.
std::string PadString(std::string_view text, std::size_t len, char ch);

} // namespace zora
