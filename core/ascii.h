#pragma once
// ASCII-only case handling: the program lower-cases A to Z and nothing else.

#include <string>
#include <string_view>

namespace zora {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiLowerCase(std::string_view text);
std::string AsciiUpperCase(std::string_view text);
bool AsciiEqualIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, with ASCII case folded.
int AsciiCompareIgnoreCase(std::string_view a, std::string_view b);
bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix);

} // namespace zora
