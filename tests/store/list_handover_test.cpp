/*
 * Covers what the store hands to the message list: rows for new mail and the saved layout of the
 * columns. Header records of mails in the current folder are queued as runs of text lines in
 * PendingListRows, also when a worker thread appends them. Column order and widths are written to
 * a file and laid over an existing set of columns on loading, so what the file doesn't give stays
 * as it was.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "store/column_file.h"
#include "store/list_handover.h"
#include "tests/store/store_fixture.h"

#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FolderMail;

class ListHandoverTest : public test::StoreTest {};

TEST_F(ListHandoverTest, OnlyMailOfTheShownFolderWaitsForTheList) {
    ChangeSettings([](Settings& s) { s.CurrentFolder = "Inbox\\"; });
    TMailFile m = FolderMail("Inbox\\", 1);
    m.Priority = 5;
    m.Attachments = {"a.pdf", "b.zip"};
    m.Subject = "Two\r\nlines";
    m.Answered = true;
    m.FullBlocks = 12;
    // The records are appended on another thread; join makes sure that both are done before the
    // queue is read.
    std::thread([&] {
        AppendHeaderRecord(m, true);
        AppendHeaderRecord(FolderMail("Other\\", 2), true);
    }).join();
    // The row holds eleven lines, starting with the unread flag and ending with the answered flag
    // and the block count. Attachments appear as their number, 2. Carriage return and line feed
    // each become a blank, hence the two blanks in the subject, since a line break would split the
    // row.
    EXPECT_EQ(PendingListRows.Lines(),
              (std::vector<std::string>{"T", "5", "2", "from1@x", "Two  lines", FormatDayCount(m.Date),
                                        "to1@x", "Inbox\\", "1-<mail1@x>", "T", "12"}));
    AppendHeaderRecord(FolderMail("Inbox\\", 3), false);
    ASSERT_EQ(PendingListRows.Count(), 2 * PendingRowLines);
    // The second row starts right after the first; its offsets 0 and 9 hold the unread and
    // answered flags, both false here.
    EXPECT_EQ(PendingListRows[PendingRowLines], "F");
    EXPECT_EQ(PendingListRows[PendingRowLines + 9], "F");
}

using Columns = std::vector<ListColumn>;

TEST_F(ListHandoverTest, ColumnOrderAndWidthsRoundTrip) {
    const Columns saved{{3, 120}, {0, 20}, {9, 75}, {1, 40}};
    SaveListColumns(saved, profile_.file("Column.dat"));
    EXPECT_TRUE(
        profile_.read("Column.dat").starts_with("[ListView.Column.Index=0]\r\nID=3\r\nWidth=120\r\n"));
    // The columns start in another order and with other widths, so a load that did nothing would
    // fail.
    Columns columns{{0, 50}, {1, 50}, {3, 50}, {9, 50}};
    LoadListColumns(columns, profile_.file("Column.dat"));
    EXPECT_EQ(columns.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(columns[i].Id, saved[i].Id) << i;
        EXPECT_EQ(columns[i].Width, saved[i].Width) << i;
    }
}

TEST_F(ListHandoverTest, AShortOrOddColumnFileLeavesTheRestAsItWas) {
    struct Case {
        const char* name;
        std::string file;
        Columns expected;
    };
    const Columns start{{0, 10}, {1, 11}, {2, 12}, {3, 13}};
    // In the first case the file puts Id 1 at place 0 and Id 0 at place 1, and columns 2 and 3
    // follow untouched. In the case with odd spelling the second section has no width, so column 0
    // moves but keeps its 10. An unknown Id or text in place of a number changes nothing.
    const std::vector<Case> cases{
        // Written by a list of two columns: the others keep their places.
        {"FewerColumns",
         "[ListView.Column.Index=0]\r\nID=1\r\nWidth=98\r\n[ListView.Column.Index=1]\r\nID=0\r\nWidth=99\r\n",
         {{1, 98}, {0, 99}, {2, 12}, {3, 13}}},
        {"UnknownId", "[ListView.Column.Index=0]\r\nID=42\r\nWidth=99\r\n", start},
        {"CaseAndBlanks",
         "[listview.column.index=0]\n id = 1 \n width= 5\n; note\n[LISTVIEW.COLUMN.INDEX=1]\nID=0\n",
         {{1, 5}, {0, 10}, {2, 12}, {3, 13}}},
        {"NotNumbers", "[ListView.Column.Index=0]\r\nID=x\r\nWidth=wide\r\n", start},
        {"Empty", "", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile_.write("Column.dat", c.file);
        Columns columns = start;
        LoadListColumns(columns, profile_.file("Column.dat"));
        ASSERT_EQ(columns.size(), c.expected.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].Id, c.expected[i].Id) << i;
            EXPECT_EQ(columns[i].Width, c.expected[i].Width) << i;
        }
    }
    Columns columns = start;
    LoadListColumns(columns, profile_.file("Missing.dat"));
    EXPECT_EQ(columns[3].Width, 13);
}

} // namespace
} // namespace zora
