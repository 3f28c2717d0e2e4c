#pragma once
// Unicode case mapping of UTF-8 text, one character to one character, the
// same on every locale. Pure functions, safe on any thread.

#include <string>
#include <string_view>

namespace zora {

std::string UnicodeUpperCase(std::string_view utf8);
std::string UnicodeLowerCase(std::string_view utf8);

// The first character and every character right after a blank in upper
// case (lower case when upper is false); all others stay as they are.
std::string ChangeCaseOfWordStarts(std::string_view utf8, bool upper);

} // namespace zora
