/*
 * Checks the search over calendar entries and the rows that show them in a table. SearchWords cuts
 * the typed text into words, SearchEntries returns the positions of the entries that contain them,
 * and RowOfEntry with CompareEntryRows covers display and sorting. An entry takes up six lines of
 * the list, so positions are multiples of six.
 */
#include "calendar/entry_search.h"
#include "tests/calendar/calendar_fixture.h"

#include <gtest/gtest.h>

namespace zora::test {
namespace {

TEST(EntrySearch, WordsAreSplitAtRunsOfBlanks) {
    EXPECT_EQ(SearchWords("  dentist   Tuesday "), (std::vector<std::string>{"dentist", "Tuesday"}));
    EXPECT_TRUE(SearchWords("   ").empty());
    EXPECT_TRUE(SearchWords("").empty());
}

TEST(EntrySearch, EveryWordInTitleOrNoteCaseCounting) {
    const StringList entries = Entries({
        {At(2026, 12, 1), "Dentist Tuesday", "-1", "0", "bring card"},
        {At(2026, 12, 2), "Review", "-1", "0", "dentist later"},
        {At(2026, 12, 3), "Dentist", "-1", "0", ""},
        {At(2026, 12, 4),
         "Zahnarzt \xC3\xBC"
         "ber",
         "-1", "0", ""},
    });
    // Words may be spread over title and note: "Dentist card" finds entry 0 through both. "Dentist
    // later" finds nothing, since the note at 6 has a small "d". Blanks alone give no words and
    // therefore no hits, not the whole list.
    struct Case {
        const char* text;
        std::vector<std::size_t> found;
    } cases[] = {
        {"dentist", {6}},
        {"Dentist", {0, 12}},
        {"Dentist card", {0}},
        {"card Tuesday", {0}},
        {"Dentist later", {}},
        {"\xC3\xBC"
         "ber",
         {18}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchEntries(entries, SearchWords(c.text)), c.found) << c.text;
}

TEST(EntryRows, ShowDatesByTheOptionAndSortByTheStoredLines) {
    const StringList entries = Entries({
        {At(2007, 3, 5, 9), "beta", "39146.5", "2", "zz"},
        {At(2006, 10, 15), "Alpha", "-1", "1", "aa"},
        {At(2026, 12, 1), "gamma", "46357.5", "0", "mm"},
    });
    // The last argument picks the date style: 1 gives 05.03.2007, 2 gives 2007.03.05.
    const EntryRow a = RowOfEntry(entries, 0, 1), b = RowOfEntry(entries, 6, 1),
                   c = RowOfEntry(entries, 12, 1);
    EXPECT_EQ(a.FromText, "05.03.2007");
    EXPECT_EQ(a.ToText, "05.03.2007");
    EXPECT_EQ(b.ToText, "29.12.1899") << "a whole-day end shows as day -1";
    EXPECT_EQ(RowOfEntry(entries, 0, 2).FromText, "2007.03.05");
    EXPECT_EQ(a.Lines[entry_line::Recurrence], "2");
    struct Case {
        int column;
        const EntryRow* first;
        const EntryRow* second;
    } ordered[] = {
        {0, &b, &a},              // "Alpha" before "beta", case ignored
        {0, &a, &c}, {1, &b, &a}, // the stored start numbers as text
        {2, &b, &a},              // "-1" first
        {3, &c, &b},              // the Note column compares the recurrence lines
        {3, &b, &a},
    };
    // Both directions are checked, so a comparison that ignores the order of its arguments fails.
    // In column 3 the notes would put b before c; the recurrence lines "0" and "1" put c first.
    for (const Case& o : ordered) {
        EXPECT_LT(CompareEntryRows(*o.first, *o.second, o.column), 0) << o.column;
        EXPECT_GT(CompareEntryRows(*o.second, *o.first, o.column), 0) << o.column;
    }
    EXPECT_EQ(CompareEntryRows(a, a, 1), 0);
}

} // namespace
} // namespace zora::test
