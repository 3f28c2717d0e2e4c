#pragma once
// Dates of mail headers. A TDateTime is a day count (core/day_count.h); 0
// stands for "no date".

#include "core/day_count.h"

#include <string>
#include <string_view>

namespace zora {

using TDateTime = double;

// 1-based index of a three-letter day name (SUN..SAT) or month name (JAN..DEC),
// any case; 0 for any other text.
int StrToDay(std::string_view text);
int StrToMonth(std::string_view text);

// Reads the date and time at the start of text ("Fri, 7 Sep 2001 10:20:30",
// "07-Sep-01 ...", "Tue Sep 7 10:00:00 2001") and leaves the rest, the zone,
// in text. An unreadable date gives 0.
TDateTime RawStrInternetToDateTime(std::string& text);

// A numeric zone "+hhmm" or "-hhmm" as a fraction of a day; 0 for anything else.
TDateTime GmtOffsetStrToDateTime(std::string_view text);

// A Date header value in local time: the zone's offset taken off, then the
// local offset that held at that moment added. 0 when unreadable. Throws
// EIdException when the system has no time-zone information.
TDateTime GMTToLocalDateTime(std::string_view text);

// A local date and time as a Date header writes it: "Fri, 7 Sep 2001
// 10:20:30 +0200", with the local offset that holds at that moment.
std::string FormatMailDate(TDateTime local);

// The difference (a minus b) of the first field that differs, from the year
// down to the millisecond; 0 when all are equal.
int CompareDateTime(TDateTime a, TDateTime b);

} // namespace zora
