#pragma once
// ISO-8859-15 (Latin-9), the charset of outgoing mail in the charset mode
// "ISO-8859-15": Latin-1 with the euro sign and seven other letters in place
// of eight of its signs.

#include <optional>
#include <string>
#include <string_view>

namespace zora {

// The UTF-8 text in ISO-8859-15; nothing when it holds a character that
// charset lacks or is not valid UTF-8.
std::optional<std::string> Utf8ToLatin9(std::string_view utf8);

// The UTF-8 text in ISO-8859-15 with "?" for every character that charset
// lacks (and for every broken UTF-8 sequence).
std::string Utf8ToLatin9Replacing(std::string_view utf8);

} // namespace zora
