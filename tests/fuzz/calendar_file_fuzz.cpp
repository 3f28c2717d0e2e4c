// libFuzzer target for "Calendar.dat": any file loads into whole entries,
// every view and the reminders read it without a fault, and what is saved
// loads back line for line.
#include "calendar/calendar_entries.h"
#include "calendar/day_view.h"
#include "calendar/entry_search.h"
#include "calendar/month_grid_layout.h"
#include "calendar/reminders.h"
#include "core/core_globals.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>

// Writes the input as the calendar file, loads it, and runs the day, month, reminder and search
// code on the entries that have a start. Then it saves and reloads, and aborts if the lines
// differ. Invariant throughout: the list holds whole entries of kEntryLines lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zora::UserFolder = zora::fuzz::FuzzFolder();
    zora::fuzz::WriteFuzzFile(zora::kCalendarFile,
                              std::string_view(reinterpret_cast<const char*>(data), size));
    (void)zora::LoadCalendarEntries();
    const zora::StringList& entries = zora::CalendarEntries;
    if (entries.Count() % zora::kEntryLines != 0) std::abort();
    // The bound of 60 counts lines, not entries, and keeps a run short on large input.
    for (std::size_t i = 0; i < entries.Count() && i < 60; i += zora::kEntryLines) {
        const std::optional<double> start = zora::EntryStart(entries, i);
        if (!start) continue;
        (void)zora::BuildDayView(entries, *start);
        const zora::StringList items = zora::BuildMonthItems(entries, *start);
        (void)zora::HitGrid(zora::LayoutMonthGrid(*start, 702, 402), items, 15, 150, 40);
        (void)zora::RowOfEntry(entries, i, 1);
        zora::BuildTodayReminders(*start);
        (void)zora::TakeDueReminders(*start + 0.5);
        (void)zora::SearchEntries(entries, zora::SearchWords(entries[i + zora::entry_line::Title]));
    }
    // This must be a copy: entries refers to the global list, which the reload fills again.
    const zora::StringList loaded = entries;
    zora::SaveCalendarEntries();
    (void)zora::LoadCalendarEntries();
    if (entries.Lines() != loaded.Lines()) std::abort();
    return 0;
}
