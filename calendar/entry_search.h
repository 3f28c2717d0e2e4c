#pragma once
// The calendar's word search and the rows of the entry list (calendar/ui/
// entry_list.h): what a row shows and keeps, how rows sort, and deleting
// the entries a row stands for.

#include "calendar/calendar_entries.h"
#include "core/string_list.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// Words separated by runs of blanks; no empty word.
std::vector<std::string> SearchWords(std::string_view text);

// The first lines of the entries in which every word occurs, byte for byte
// (case counts), in the title or in the note; file order. None without words.
std::vector<std::size_t> SearchEntries(const StringList& entries, const std::vector<std::string>& words);

// One row of the entry list.
struct EntryRow {
    std::string Caption;                        // the title (UTF-8)
    std::string FromText;                       // the start's date in the options' date order
    std::string ToText;                         // the end's date; "-1" shows as 29 December 1899
    std::string Note;                           // UTF-8
    std::array<std::string, kEntryLines> Lines; // the entry as stored
};

EntryRow RowOfEntry(const StringList& entries, std::size_t first, int dateFormatIndex);

// The columns: 0 Caption, 1 From, 2 To, 3 Note. From and To compare the
// stored start and end numbers as text, Note the stored recurrence; all
// ignoring the case of ASCII letters. Negative, zero or positive.
int CompareEntryRows(const EntryRow& a, const EntryRow& b, int column);

} // namespace zora
