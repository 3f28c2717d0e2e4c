#pragma once
// The text part of a mail in ISO-8859-15 (Latin-9), the charset of the
// compose window's text when "Unicode" is off. A text that holds a character
// Latin-9 lacks goes out as UTF-8 instead, so that nothing is replaced.

#include <string>
#include <string_view>

namespace zora {

// Every character of the UTF-8 text is one of ISO-8859-15 (the euro sign
// is; a Cyrillic letter or an emoji is not). The sending and store commands
// ask this before they choose ISO-8859-15 for the text.
bool TextFitsLatin9(std::string_view utf8);

// The UTF-8 text in ISO-8859-15 bytes; a character it lacks becomes "?".
std::string TextToLatin9(std::string_view utf8);

} // namespace zora
