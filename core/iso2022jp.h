#pragma once
// Japanese text between ISO-2022-JP (7-bit, for mail) and Shift_JIS.

#include <string>
#include <string_view>

namespace zora {

// ESC "$B" starts JIS X 0208 pairs, ESC "(B" ends them; each pair becomes its
// Shift_JIS pair. Other escape sequences are dropped.
std::string Decode2022JP(std::string_view text);

// Shift_JIS pairs become JIS X 0208 pairs between ESC "$B" and ESC "(B";
// half-width katakana become full-width ones, voiced marks combined. Bytes
// that are no Shift_JIS character are dropped.
std::string Encode2022JP(std::string_view text);

} // namespace zora
