#pragma once
// Conversions between UTF-8, UTF-16 and the ANSI code page (Windows-1252).
// Invalid input never fails: a broken sequence becomes U+FFFD (or "?" where
// the target cannot hold it), so a bad byte costs one character, not a file.

#include <string>
#include <string_view>

namespace zora {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The text as UTF-8, line by line: split at CR, LF or CR LF and joined again
// with CR LF after every line.
std::string WideTextToUtf8(std::u16string_view wide);

// The ANSI code page of the program: Windows-1252. Its five unassigned bytes
// map to the C1 controls of the same value, as Windows does, so every byte
// survives a round trip.
std::string AnsiToUtf8(std::string_view ansi);
// Characters outside Windows-1252 become "?".
std::string Utf8ToAnsi(std::string_view utf8);

// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

} // namespace zora
