#pragma once
// What the message library asks of the machine.

#include <string>
#include <string_view>

namespace zora {

// The host name; empty when the system refuses it.
std::string LocalComputerName();

// The mail character set for the language of a locale name such as "ja_JP.UTF-8".
std::string DefaultCharSetForLocale(std::string_view locale);
// The machine's default mail character set, by the language of the user's
// locale (LC_ALL, LC_CTYPE, LANG): "ISO-2022-JP" for Japanese, "ISO-8859-1"
// for languages without their own entry.
std::string IdGetDefaultCharSet();

} // namespace zora
