#pragma once
// What the calendar window shows of its entries: the lines of the day list
// and the whole-day list of one day, and the month grid's items. Every line
// keeps the entry's own lines, so commands on a line never read its text back.

#include "core/string_list.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zora {

struct DayEntry {
    std::string StartLine; // as stored
    std::string TitleLine; // UTF-8, as stored
    double Start = 0;
};

// An hour line (00:00 .. 23:00) or a timed entry starting in that hour.
struct DayLine {
    int Hour = 0;
    bool IsHour = true;
    DayEntry Entry; // for an entry line
};

struct DayView {
    std::vector<DayEntry> WholeDay; // file order
    std::vector<DayLine> Lines;     // 24 hour lines, each followed by its entries
};

// The entries that occur on the day. Timed entries of one hour come by
// minute of the day; among equal minutes the later entry of the file first.
DayView BuildDayView(const StringList& entries, double day);

// The text of an hour line: "08:00".
std::string HourLineText(int hour);

// The month grid's items for the month of `month`, three lines each: the
// day as a whole-day number, the title line, the start line as stored. One
// item per day an entry occurs on, ordered as the day list orders them
// (whole-day entries count as minute 0).
StringList BuildMonthItems(const StringList& entries, double month);

} // namespace zora
