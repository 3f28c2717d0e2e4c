#pragma once

namespace zora {

// The order in which dates are shown (the options' "Date-Format:"):
// 0 month.day.year, 1 day.month.year, 2 year.month.day.
// Read from the settings store.
int CurrentDateFormatIndex();

} // namespace zora
