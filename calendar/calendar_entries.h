#pragma once
// The calendar's entries, CalendarEntries (core/core_globals.h): six lines
// an entry, one after another in the order they were added, no header:
//   0 start       date-time number
//   1 title       UTF-8, one line
//   2 end         date-time number, or "-1" for a whole-day entry
//   3 recurrence  "0" once, "1" weekly, "2" monthly, "3" yearly
//   4 note        UTF-8, one line
//   5 remind      "True" or "False"
// A date-time number is a day count as FormatDayCount writes it (core/
// day_count.h): "." as decimal separator on every locale, no fraction at
// midnight (39005.6423611111, 39005). Saved whole to "Calendar.dat" in the
// user folder after every change. Main thread only.

#include "core/string_list.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

inline constexpr std::size_t kEntryLines = 6;
namespace entry_line {
inline constexpr std::size_t Start = 0, Title = 1, End = 2, Recurrence = 3, Note = 4, Remind = 5;
}
inline constexpr std::string_view kWholeDayEnd = "-1";
inline constexpr const char* kCalendarFile = "Calendar.dat";

enum class Recurrence { Once = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// Lines of the complete entries: every walk reads whole entries only, so
// lines after the last complete one belong to no entry.
std::size_t CompleteEntryLines(const StringList& entries);

// The whole text as a date-time number within the calendar; nothing for
// any other text.
std::optional<double> ParseDateTimeNumber(std::string_view text);

// The entry starting at line `first`. An entry whose start is no number
// occurs nowhere (the load reported it; it stays in the file).
bool IsWholeDayEntry(const StringList& entries, std::size_t first);
std::optional<double> EntryStart(const StringList& entries, std::size_t first);

// On the day: its start's date, or from that date on the weekday (weekly),
// the day of the month (monthly), or the day and month (yearly).
bool OccursOnDay(const StringList& entries, std::size_t first, double day);
// At the moment: less than a second from its start, or a recurrence as above.
bool OccursAt(const StringList& entries, std::size_t first, double dateTime);

struct NewCalendarEntry {
    std::string Title; // UTF-8
    int Recurrence = 0;
    std::string Note; // UTF-8
    double Start = 0;
    double End = 0;
    bool Remind = true;
    bool WholeDay = false;
};

// A title or a note as one line: CR, LF and NUL become blanks.
std::string OneLine(std::string_view text);

// The list operations alone, without refreshing or saving.
// Replaces every entry with a start less than a second away and the same
// title (byte for byte), then appends the new one.
void AddEntryTo(StringList& entries, const NewCalendarEntry& entry);
// The first entry with the title that occurs at the moment; false for none.
bool DeleteEntryFrom(StringList& entries, std::string_view title, double dateTime);
// Every entry with the title that occurs at the moment.
std::size_t DeleteEntriesAtFrom(StringList& entries, std::string_view title, double dateTime);
// Every entry that occurs on the day.
std::size_t DeleteEntriesOnDayFrom(StringList& entries, double day);
// Every entry whose six lines are these.
std::size_t DeleteIdenticalEntriesFrom(StringList& entries,
                                       const std::array<std::string, kEntryLines>& lines);

// The operations on CalendarEntries: the change, then the calendar shows
// its selected day again, today's reminders are rebuilt, and the list is
// saved. A failed save throws; the list keeps the change.
void AddCalendarEntry(const NewCalendarEntry& entry);
void DeleteCalendarEntry(std::string_view title, double dateTime);
void DeleteEntriesOnDay(double day);
// The same steps after a change made by a window.
void CalendarChanged();

// What shows the calendar's selected day again; the calendar window sets it.
void SetCalendarRefresh(std::function<void()> showSelectedDay);

// "Calendar.dat" of the user folder into CalendarEntries; an absent file
// gives an empty calendar. Returns what is wrong with the file, empty when
// nothing: an incomplete last entry is completed (whole-day, once, no
// reminder) so that later entries keep their place, and entries whose start
// is no number are named; everything read stays in the list and the file.
std::string LoadCalendarEntries();
// A safe save of the whole list.
void SaveCalendarEntries();

} // namespace zora
