/*
 * Finds entries by words, builds display rows from them and compares rows for sorting.
 * SearchEntries takes the words from SearchWords and returns first-line indexes, which RowOfEntry
 * accepts. A row copies all lines of its entry, so it still identifies the entry by content after
 * the list has shifted.
 */
#include "calendar/entry_search.h"

#include "core/ascii.h"
#include "core/date_format.h"

namespace zora {

std::vector<std::string> SearchWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // After the last word find returns npos, which min cuts to the text's size. Two blanks in
        // a row give end == at, and no word is added.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::vector<std::size_t> SearchEntries(const StringList& entries, const std::vector<std::string>& words) {
    std::vector<std::size_t> found;
    if (words.empty()) return found;
    for (std::size_t i = 0; i < CompleteEntryLines(entries); i += kEntryLines) {
        const std::string& title = entries[i + entry_line::Title];
        const std::string& note = entries[i + entry_line::Note];
        bool all = true;
        // Words are judged singly: one may occur in the title and another in the note.
        for (const std::string& w : words)
            if (title.find(w) == std::string::npos && note.find(w) == std::string::npos) {
                all = false;
                break;
            }
        if (all) found.push_back(i);
    }
    return found;
}

EntryRow RowOfEntry(const StringList& entries, std::size_t first, int dateFormatIndex) {
    EntryRow row;
    for (std::size_t n = 0; n < kEntryLines; ++n)
        row.Lines[n] = entries[first + n];
    const auto date = [dateFormatIndex](const std::string& line) {
        // A line that is no date-time number gives an empty cell.
        const std::optional<double> value = ParseDateTimeNumber(line);
        return value ? FormatDateByOption(*value, dateFormatIndex) : std::string();
    };
    row.Caption = row.Lines[entry_line::Title];
    row.FromText = date(row.Lines[entry_line::Start]);
    row.ToText = date(row.Lines[entry_line::End]);
    row.Note = row.Lines[entry_line::Note];
    return row;
}

int CompareEntryRows(const EntryRow& a, const EntryRow& b, int column) {
    const auto key = [column](const EntryRow& r) -> const std::string& {
        switch (column) {
        case 1:
            return r.Lines[entry_line::Start];
        case 2:
            return r.Lines[entry_line::End];
        case 3:
            return r.Lines[entry_line::Recurrence];
        default:
            return r.Caption;
        }
    };
    // Text order matches number order only while the whole parts have equally many digits: "9999"
    // sorts after "39005".
    return AsciiCompareIgnoreCase(key(a), key(b));
}

} // namespace zora
