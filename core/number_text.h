#pragma once
// Numbers stored as text in settings and language files. A text counts as a
// number only as a whole: no blanks, no trailing characters.

#include <optional>
#include <string_view>

namespace zora {

// An optional "-" or "+" and decimal digits, within the range of int.
std::optional<int> ParseInt(std::string_view text);

// ParseInt's form with an optional fraction after a ".", as in "1.5".
std::optional<double> ParseDecimal(std::string_view text);

} // namespace zora
