/*
 * Adds, deletes, matches, loads and saves calendar entries held as groups of consecutive lines in
 * one flat string list. The predicates take the index of an entry's first line and parse its start
 * on demand; the deletions run through DeleteWhere with such a predicate. The list operations work
 * on whatever list they are given, while AddCalendarEntry, DeleteCalendarEntry and
 * DeleteEntriesOnDay apply them to the global CalendarEntries and then call CalendarChanged. An
 * erase shifts the entries behind it, so a first-line index must not be kept across a change.
 */
#include "calendar/calendar_entries.h"

#include "calendar/calendar_days.h"
#include "calendar/reminders.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/text_helpers.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace zora {

namespace {

constexpr double kSecondsPerDay = 24.0 * 60 * 60;

std::function<void()>& Refresh() {
    // Constructed on first use, so a callback can be set during static initialization too; empty
    // until SetCalendarRefresh is called.
    static std::function<void()> refresh;
    return refresh;
}

// Whole seconds of the distance are zero.
bool LessThanASecondApart(double a, double b) {
    // A distance of 0.9 seconds truncates to 0 and matches, 1.0 does not. The tolerance is needed
    // because a start read back from its rounded text may differ slightly from the number it was
    // written from.
    return std::trunc(std::fabs(a - b) * kSecondsPerDay) == 0;
}

// Clauses 2 to 4: a recurrence, from the start's date on.
bool RecursOn(const StringList& entries, std::size_t first, double start, double day) {
    // Only dates are compared from here on, so through OccursAt a recurring entry matches at any
    // time of a matching day.
    if (WholeDay(day) < WholeDay(start)) return false;
    const std::string& recurrence = entries[first + entry_line::Recurrence];
    if (recurrence == "1") return IsoWeekday(start) == IsoWeekday(day);
    if (recurrence != "2" && recurrence != "3") return false;
    const CalendarTime s = DecodeDayCount(WholeDay(start)), d = DecodeDayCount(WholeDay(day));
    // A day the month lacks is skipped, not moved: a start on the 31st has no occurrence in April,
    // and a yearly one on 29 February occurs in leap years only.
    if (recurrence == "2") return s.Day == d.Day;
    return s.Day == d.Day && s.Month == d.Month;
}

void EraseEntry(StringList& entries, std::size_t first) {
    auto& lines = entries.Lines();
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(first + kEntryLines));
}

// Deletes every entry for which `match` holds, or the first one only.
template <typename Match>
std::size_t DeleteWhere(StringList& entries, Match match, bool firstOnly) {
    std::size_t deleted = 0;
    for (std::size_t i = 0; i < CompleteEntryLines(entries);) {
        if (!match(i)) {
            i += kEntryLines;
            continue;
        }
        EraseEntry(entries, i);
        ++deleted;
        if (firstOnly) break;
    }
    return deleted;
}

std::string CalendarPath() {
    // Joined without a separator, so UserFolder has to end with one.
    return UserFolder + kCalendarFile;
}

} // namespace

std::size_t CompleteEntryLines(const StringList& entries) {
    // Integer division drops the remainder: 14 lines give 12.
    return entries.Count() / kEntryLines * kEntryLines;
}

std::optional<double> ParseDateTimeNumber(std::string_view text) {
    double value = 0;
    // from_chars ignores the locale and skips no leading blanks; comparing end with the end of the
    // text rejects trailing characters, so "39005x" is no number.
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !InCalendar(value))
        return std::nullopt;
    return value;
}

bool IsWholeDayEntry(const StringList& entries, std::size_t first) {
    return entries[first + entry_line::End] == kWholeDayEnd;
}

std::optional<double> EntryStart(const StringList& entries, std::size_t first) {
    return ParseDateTimeNumber(entries[first + entry_line::Start]);
}

bool OccursOnDay(const StringList& entries, std::size_t first, double day) {
    const std::optional<double> start = EntryStart(entries, first);
    if (!start) return false;
    // The first test covers entries that do not recur; RecursOn adds the later days.
    return WholeDay(*start) == WholeDay(day) || RecursOn(entries, first, *start, day);
}

bool OccursAt(const StringList& entries, std::size_t first, double dateTime) {
    const std::optional<double> start = EntryStart(entries, first);
    if (!start) return false;
    return LessThanASecondApart(*start, dateTime) || RecursOn(entries, first, *start, dateTime);
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    // A line break left in a title or note would give the entry an extra line in the file and
    // shift every entry after it on the next load.
    BlankControlChars(line);
    return line;
}

void AddEntryTo(StringList& entries, const NewCalendarEntry& entry) {
    // Cleaned before the comparison, because stored titles are cleaned too; a raw title with a
    // line break would never match its stored form.
    const std::string title = OneLine(entry.Title);
    DeleteWhere(
        entries,
        [&](std::size_t i) {
            const std::optional<double> start = EntryStart(entries, i);
            return start && LessThanASecondApart(*start, entry.Start) &&
                   entries[i + entry_line::Title] == title;
        },
        false);
    // The six lines must follow the order of the entry_line indexes. Appending also relies on the
    // list holding whole entries, which LoadCalendarEntries ensures by filling up a short last
    // one.
    entries.Add(FormatDayCount(entry.Start));
    entries.Add(title);
    entries.Add(entry.WholeDay ? std::string(kWholeDayEnd) : FormatDayCount(entry.End));
    entries.Add(std::to_string(entry.Recurrence));
    entries.Add(OneLine(entry.Note));
    entries.Add(entry.Remind ? "True" : "False");
}

bool DeleteEntryFrom(StringList& entries, std::string_view title, double dateTime) {
    return DeleteWhere(
               entries,
               [&](std::size_t i) {
                   return entries[i + entry_line::Title] == title && OccursAt(entries, i, dateTime);
               },
               true) > 0;
}

std::size_t DeleteEntriesAtFrom(StringList& entries, std::string_view title, double dateTime) {
    return DeleteWhere(
        entries,
        [&](std::size_t i) {
            return entries[i + entry_line::Title] == title && OccursAt(entries, i, dateTime);
        },
        false);
}

std::size_t DeleteEntriesOnDayFrom(StringList& entries, double day) {
    return DeleteWhere(
        entries, [&](std::size_t i) { return OccursOnDay(entries, i, day); }, false);
}

std::size_t DeleteIdenticalEntriesFrom(StringList& entries,
                                       const std::array<std::string, kEntryLines>& lines) {
    // Compares stored text and parses nothing, so it also reaches entries whose start is no
    // number, which the deletions by date pass over.
    return DeleteWhere(
        entries,
        [&](std::size_t i) {
            for (std::size_t n = 0; n < kEntryLines; ++n)
                if (entries[i + n] != lines[n]) return false;
            return true;
        },
        false);
}

void AddCalendarEntry(const NewCalendarEntry& entry) {
    AddEntryTo(CalendarEntries, entry);
    CalendarChanged();
}

void DeleteCalendarEntry(std::string_view title, double dateTime) {
    // The result is not used: the refresh and the save follow even when no entry matched.
    DeleteEntryFrom(CalendarEntries, title, dateTime);
    CalendarChanged();
}

void DeleteEntriesOnDay(double day) {
    DeleteEntriesOnDayFrom(CalendarEntries, day);
    CalendarChanged();
}

void CalendarChanged() {
    // Saving comes last, so when it throws, the display and the reminders already agree with the
    // changed list. Calling an empty std::function would throw, hence the test.
    if (Refresh()) Refresh()();
    BuildTodayReminders(CalendarNow());
    SaveCalendarEntries();
}

void SetCalendarRefresh(std::function<void()> showSelectedDay) {
    Refresh() = std::move(showSelectedDay);
}

std::string LoadCalendarEntries() {
    CalendarEntries.Clear();
    const std::string path = CalendarPath();
    if (!std::filesystem::exists(path)) return {};
    CalendarEntries.LoadFromFile(path);
    std::string report;
    // With 14 lines the rest is 2, so the loop adds the defaults from index 2 on: "-1", "0", ""
    // and "False".
    if (const std::size_t rest = CalendarEntries.Count() % kEntryLines; rest != 0) {
        // A file cut short: the last entry keeps what it has, and entries added later start where they
        // should.
        const char* defaults[kEntryLines] = {"", "", "-1", "0", "", "False"};
        for (std::size_t n = rest; n < kEntryLines; ++n)
            CalendarEntries.Add(defaults[n]);
        report +=
            "The last entry of \"" + path + "\" was incomplete; it was completed as a whole-day entry.\n";
    }
    // Entries are numbered from 1 in the report: line index 12 is entry 3.
    for (std::size_t i = 0; i < CompleteEntryLines(CalendarEntries); i += kEntryLines)
        if (!EntryStart(CalendarEntries, i))
            report += "Entry " + std::to_string(i / kEntryLines + 1) + " of \"" + path +
                      "\" has the start '" + CalendarEntries[i] +
                      "', which is no date; it is kept but not shown.\n";
    // Each message ends with a line feed; the last one is dropped.
    if (!report.empty()) report.pop_back();
    return report;
}

void SaveCalendarEntries() {
    CalendarEntries.SaveToFile(CalendarPath());
}

} // namespace zora
