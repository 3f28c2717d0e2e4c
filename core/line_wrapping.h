#pragma once
// Wrapping plain text before it is sent (the option "Automatic linebreak"):
// a long line breaks after the first break character at or beyond the
// column, never inside a word, and a line whose start holds a link breaks
// only at a blank or a control character, so that the link stays whole.
// Columns count characters of the UTF-8 text, not bytes.

#include <string>
#include <string_view>

namespace zora {

// Codes 0 to 32 always; in a line without a link also "(", ")", ",", ".",
// "/", ":", ";", "?" and the backslash.
bool IsLineBreakChar(char32_t c, bool linkLine);

// The lines of the text (split at CR, LF or CR LF) wrapped at the column,
// each followed by CR LF. A column below 2 leaves every line as it is.
std::string WrapLinesKeepLinks(std::string_view text, int column);

} // namespace zora
