#pragma once
// Calendar entries for tests: moments by their local date and time, and
// entries as the file holds them.

#include "calendar/calendar_entries.h"
#include "core/day_count.h"
#include "core/string_list.h"

#include <string>

namespace zora::test {

inline double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return EncodeDayCount({year, month, day, hour, minute, second, ms});
}

struct EntryLines {
    double Start = 0;
    std::string Title;
    std::string End; // empty: an hour after the start
    std::string Recurrence = "0";
    std::string Note;
    std::string Remind = "True";
};

inline void AddLines(StringList& list, const EntryLines& e) {
    list.Add(FormatDayCount(e.Start));
    list.Add(e.Title);
    list.Add(e.End.empty() ? FormatDayCount(e.Start + 1.0 / 24) : e.End);
    list.Add(e.Recurrence);
    list.Add(e.Note);
    list.Add(e.Remind);
}

inline StringList Entries(std::initializer_list<EntryLines> entries) {
    StringList list;
    for (const EntryLines& e : entries)
        AddLines(list, e);
    return list;
}

} // namespace zora::test
