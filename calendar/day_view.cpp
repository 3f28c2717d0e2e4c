/*
 * Turns the flat entry list into what a day and a month display. BuildDayView filters with
 * OccursOnDay, sets whole-day entries apart and weaves the timed ones into the hour lines.
 * BuildMonthItems applies the same filter to each day of the month and emits three lines per
 * occurrence. Both sort through InsertByMinute, so the two displays agree on the order within a
 * day.
 */
#include "calendar/day_view.h"

#include "calendar/calendar_days.h"
#include "calendar/calendar_entries.h"
#include "core/day_count.h"

#include <cstdio>

namespace zora {

namespace {

// Before the first one with a minute of the day not earlier than its own.
template <typename T, typename MinuteOf>
void InsertByMinute(std::vector<T>& list, T item, int minute, MinuteOf minuteOf) {
    // Stops at an equal minute, so the newer item goes first: another 540 put into 480, 540, 600
    // lands at index 1.
    auto at = list.begin();
    while (at != list.end() && minuteOf(*at) < minute)
        ++at;
    list.insert(at, std::move(item));
}

} // namespace

DayView BuildDayView(const StringList& entries, double day) {
    DayView view;
    std::vector<DayEntry> timed;
    for (std::size_t i = 0; i < CompleteEntryLines(entries); i += kEntryLines) {
        if (!OccursOnDay(entries, i, day)) continue;
        // Dereferencing the start relies on OccursOnDay, which is true only when the start parses.
        DayEntry e{entries[i + entry_line::Start], entries[i + entry_line::Title], *EntryStart(entries, i)};
        if (IsWholeDayEntry(entries, i)) {
            view.WholeDay.push_back(std::move(e));
            continue;
        }
        const int minute = MinuteOfDay(e.Start);
        InsertByMinute(timed, std::move(e), minute, [](const DayEntry& x) { return MinuteOfDay(x.Start); });
    }
    for (int hour = 0; hour < 24; ++hour) {
        view.Lines.push_back({hour, true, {}});
        // The entries are already in minute order, so picking them by hour keeps it; minute 545
        // falls under hour 9.
        for (const DayEntry& e : timed)
            if (MinuteOfDay(e.Start) / 60 == hour) view.Lines.push_back({hour, false, e});
    }
    return view;
}

std::string HourLineText(int hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

StringList BuildMonthItems(const StringList& entries, double month) {
    struct Item {
        std::string Day, Title, Start;
        int Minute;
    };
    std::vector<Item> items;
    const CalendarTime m = DecodeDayCount(WholeDay(month));
    const int days = DaysInMonth(m.Year, m.Month);
    for (int d = 1; d <= days; ++d) {
        const double day = EncodeDayCount({m.Year, m.Month, d});
        for (std::size_t i = 0; i < CompleteEntryLines(entries); i += kEntryLines) {
            if (!OccursOnDay(entries, i, day)) continue;
            const int minute = IsWholeDayEntry(entries, i) ? 0 : MinuteOfDay(*EntryStart(entries, i));
            // Sorted by minute across the whole month, not by day: 08:00 on the 20th comes before
            // 09:00 on the 3rd. Each item carries its day, by which ItemsOfDay picks a day's
            // items, still in order.
            InsertByMinute(items,
                           Item{FormatDayCount(day), entries[i + entry_line::Title],
                                entries[i + entry_line::Start], minute},
                           minute, [](const Item& x) { return x.Minute; });
        }
    }
    StringList list;
    for (Item& item : items) {
        list.Add(std::move(item.Day));
        list.Add(std::move(item.Title));
        list.Add(std::move(item.Start));
    }
    return list;
}

} // namespace zora
