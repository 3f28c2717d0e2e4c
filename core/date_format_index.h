#pragma once

namespace zora {

// The order in which dates are shown (the options' "Date-Format:"):
// 0 month.day.year, 1 day.month.year, 2 year.month.day.
// The settings store holds it; until that exists, its first-start value 0.
int CurrentDateFormatIndex();

} // namespace zora
