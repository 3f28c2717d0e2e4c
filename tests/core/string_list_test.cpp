/*
 * Pins down a list of text lines: how text splits into lines and joins again, how lookups and
 * sorted insertion compare strings, and which misuse throws. The tests share no state, since a
 * list is built afresh in them. Text and file tests go both ways, so that lines written out must
 * come back the same.
 */
#include "core/string_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(SplitLines, AllLineBreakForms) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
        {"a\r", {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << c.text;
}

TEST(StringList, TextEndsEveryLineWithCrLf) {
    // The empty middle item becomes a bare CR LF and has to survive, while the final CR LF must
    // not add a fourth line on the way back.
    StringList list({"one", "", "three"});
    EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
    StringList back;
    back.SetText(list.Text());
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST(StringList, IndexOfIgnoresAsciiCaseUnlessCaseSensitive) {
    StringList list({"Alpha", "\xC3\x84rger"});
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("\xC3\xA4rger"), -1); // only A-Z fold
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("Alpha"), 0);
}

TEST(StringList, SortedListKeepsOrderAndIgnoresDuplicates) {
    StringList list;
    list.SetSorted(true);
    list.SetDuplicates(Duplicates::Ignore);
    // a@X equals A@x once ASCII case is ignored, so it is dropped and the spelling added first
    // stays.
    for (const char* s : {"b@x", "A@x", "c@x", "a@X"}) list.Add(s);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"A@x", "b@x", "c@x"}));
    EXPECT_EQ(list.IndexOf("C@X"), 2);
    EXPECT_EQ(list.IndexOf("d@x"), -1);
    // A position chosen by the caller could break the order, so a sorted list refuses it.
    EXPECT_THROW(list.Insert(0, "z"), std::logic_error);

    // SetText obeys sorting and duplicate handling as Add does: Z is dropped as a repeat of z, and
    // y moves in front.
    list.SetText("z\r\nZ\r\ny\r\n");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"y", "z"}));
}

TEST(StringList, DuplicatesAsErrorThrow) {
    StringList list;
    // The list is left unsorted here, so the duplicate check must not depend on sorting.
    list.SetDuplicates(Duplicates::Error);
    list.Add("a");
    EXPECT_THROW(list.Add("A"), std::invalid_argument);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(StringList, OutOfRangeIsAnError) {
    StringList list({"a"});
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_THROW((void)list[5], std::out_of_range);
}

TEST(StringList, SaveAndLoadKeepBytes) {
    test::TempDir dir;
    // A lone \xE9 is not valid UTF-8, so any conversion during save or load would show up as
    // changed bytes.
    StringList list({"caf\xE9", "\xC3\xA9t\xC3\xA9", "tab\there"});
    list.SaveToFile(dir.file("l.dat"));
    EXPECT_EQ(dir.read("l.dat"), "caf\xE9\r\n\xC3\xA9t\xC3\xA9\r\ntab\there\r\n");
    StringList back;
    back.LoadFromFile(dir.file("l.dat"));
    EXPECT_EQ(back.Lines(), list.Lines());
}

} // namespace
} // namespace zora
