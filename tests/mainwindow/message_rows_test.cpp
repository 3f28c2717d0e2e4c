/*
 * Checks the rows of the mail list without any window: building them from the index, searching,
 * sorting, merging, filtering by day and taking them from the worker queue. BuildMessageRows reads
 * the global index together with the unread and server-delete lists, and the fixture starts each
 * test with an empty index in a temporary profile. The sort and filter tests make their rows by
 * hand and need no index. Rows taken from the queue must equal those built from the index, since
 * both end up in one list.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/pending_rows.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Three mails of one folder and one elsewhere, every column different.
class MessageRowsTest : public ::testing::Test {
protected:
    // One test calls this again by itself to get a fresh index. The dates are not reset then, so
    // the day counts in the comments below hold for the first call only.
    void SetUp() override {
        test::StartEmptyIndex(profile_);
        // Added oldest first: the index keeps the newest on top.
        Add("b@x", "Beta", "3@x", 3, 2, 10, {}, false, "uid3", "Acc");          // 39812.75
        // The only mail with an attachment, named in mixed case for the search test.
        Add("c@x", "Alpha", "1@x", 1, 5, 2000, {"Plan.PDF"}, false, "", "Acc"); // 39813.75
        // The only answered mail.
        Add("a@x", "Gamma", "2@x", 5, 3, 4, {}, true, "", "Acc");               // 39814.75
        // The mail of the other folder must not turn up in a fill or search of the inbox.
        Add("z@x", "Other", "9@x", 3, 3, 1, {}, false, "", "Acc", "\\Sent\\");
    }

    void Add(const std::string& from, const std::string& subject, const std::string& to, int priority, int id,
             long long blocks, std::vector<std::string> attachments, bool answered, const std::string& uid,
             const std::string& account, const std::string& folder = "\\Inbox\\") {
        // Each call takes the next day, so the order of the calls is the order of the dates. A
        // fraction of .75 is exact in binary, which lets the date be written as the text 39812.75
        // and still match.
        TMailFile m = test::ListMail(subject, 39812 + static_cast<double>(dates_++) + 0.75, folder); // 18:00
        m.From = from;
        m.ToAddress = to;
        m.Priority = priority;
        // The subject is part of the Id, so the tests can write the Ids out, as in 2-<Beta>.
        m.Id = std::to_string(id) + "-<" + subject + ">";
        m.FullBlocks = blocks;
        m.Attachments = std::move(attachments);
        m.Answered = answered;
        m.ServerUid = uid;
        m.Account = account;
        // All mails share this copy address, so a search for it finds the whole folder.
        m.Cc = "Carbon@Copy";
        AddMailRecord(m, false);
    }

    static std::vector<std::string> Subjects(const std::vector<MessageRow>& rows) {
        std::vector<std::string> s;
        for (const auto& r : rows)
            s.emplace_back(r.Subject());
        return s;
    }

    test::TempDir profile_;
    int dates_ = 0;
};

TEST_F(MessageRowsTest, FillListsTheFolderOldestFirstWithEveryColumn) {
    // The unread list holds four lines for a mail: subject, sender, date and Id.
    UnreadList = StringList(std::vector<std::string>{"Beta", "b@x", "39812.75", "2-<Beta>"});
    // The server-delete list holds pairs of account and server uid. Beta is the one mail filed
    // with this uid.
    ServerDelList = StringList(std::vector<std::string>{"Acc", "uid3"});
    const auto rows = BuildMessageRows("\\Inbox\\", "");
    ASSERT_EQ(Subjects(rows), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
    const MessageRow& beta = rows[0];
    EXPECT_EQ(beta.Image, UnreadImage);
    // Priority 3, the normal one, has no image, while 1 gives image 17 and 5 gives image 21.
    EXPECT_EQ(beta.PriorityImage, -1);
    EXPECT_EQ(beta.AttachmentImage, -1);
    EXPECT_EQ(beta.SizeText(), "4kb"); // 10 x 500 div 1024
    EXPECT_EQ(beta.ServerDeleteImage, ServerDeleteImage);
    EXPECT_EQ(beta.DateText(), "39812.75");
    EXPECT_EQ(rows[1].Image, ReadImage);
    EXPECT_EQ(rows[1].PriorityImage, 17);
    EXPECT_EQ(rows[1].AttachmentImage, AttachmentImage);
    // 2000 x 500 is 1000000, and divided by 1024 that is 976 with the fraction cut off.
    EXPECT_EQ(rows[1].SizeText(), "976kb");
    EXPECT_EQ(rows[1].ServerDeleteImage, -1);
    EXPECT_EQ(rows[2].Image, AnsweredImage);
    EXPECT_EQ(rows[2].PriorityImage, 21);
}

// The block count of a damaged record may be any number the line holds.
TEST_F(MessageRowsTest, ASizeFromADamagedRecordIsBoundedBeforeItIsReckoned) {
    // Times 500 this count would overflow even 64 bits, so it has to be limited before the
    // multiplication and not after it.
    Add("h@x", "Huge", "h@x", 3, 7, std::numeric_limits<long long>::max(), {}, false, "", "Acc");
    Add("n@x", "Negative", "n@x", 3, 8, -4, {}, false, "", "Acc");
    const auto rows = BuildMessageRows("\\Inbox\\", "");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].SizeText(), "1073741823kb"); // the largest body file
    // A count below zero is taken as zero.
    EXPECT_EQ(rows[4].SizeText(), "0kb");
    // 1048576 x 500 / 1024 is exactly 512000, so an ordinary large count passes the limit
    // unchanged.
    EXPECT_EQ(SizeKbOf(1 << 20), 512000u);
}

// A record whose lines do not read is left out, also by a search for its text.
TEST_F(MessageRowsTest, ARecordThatDoesNotReadIsNotListed) {
    // Each text spoils one line: 256 is one more than a byte holds, the date is written as a
    // calendar date and not as a day count, and the last number is one below the smallest 32-bit
    // integer.
    const struct {
        std::size_t line;
        const char* text;
    } cases[] = {
        {index_line::Spare, "256"}, {index_line::Date, "4.4.2009"}, {index_line::SyncState, "-2147483649"}};
    for (const auto& c : cases) {
        // Every case needs an undamaged index; otherwise Alpha would still be missing because of
        // the case before.
        SetUp();
        std::size_t alpha = 0;
        // The index is a flat list of lines and a record is known by the number of its first line.
        // The lines are stored encoded, so the subject is encoded before it is compared.
        for (const std::size_t r : MailHeadList.Records())
            if (MailHeadList[r + index_line::Subject] == EncodeStoreLine("Alpha")) alpha = r;
        MailHeadList.SetLine(alpha + c.line, EncodeStoreLine(c.text));
        EXPECT_EQ(Subjects(BuildMessageRows("\\Inbox\\", "")), (std::vector<std::string>{"Beta", "Gamma"}))
            << c.text;
        // The text occurs only in Alpha's attachment name, so the search must come back empty too.
        EXPECT_EQ(Subjects(BuildMessageRows("\\Inbox\\", "plan")), std::vector<std::string>{}) << c.text;
    }
}

TEST_F(MessageRowsTest, AnsweredWinsOverUnreadAndAPartialGroupDoesNotMark) {
    // Seven lines make one whole group of four for Gamma and only three lines for Beta. The
    // incomplete group must be ignored, although its lines fit Beta.
    UnreadList = StringList(
        std::vector<std::string>{"Gamma", "a@x", "39814.75", "3-<Gamma>", "Beta", "b@x", "39812.75"});
    const auto rows = BuildMessageRows("\\Inbox\\", "");
    // Gamma is both answered and unread, and the row has one image for the two states.
    EXPECT_EQ(rows[2].Image, AnsweredImage);
    EXPECT_EQ(rows[0].Image, ReadImage);
}

TEST_F(MessageRowsTest, QuickSearchLooksInEveryField) {
    // Most cases match one field only: the address 2@x is Gamma's recipient, c@x is Alpha's sender
    // and 2-< begins Beta's Id. The search texts are in lower case, the stored ones partly not.
    const struct {
        const char* search;
        std::vector<std::string> subjects;
    } cases[] = {
        {"plan.pdf", {"Alpha"}}, // only in an attachment name
        {"carbon", {"Beta", "Alpha", "Gamma"}},
        {"2@x", {"Gamma"}},
        {"gam", {"Gamma"}},
        {"c@x", {"Alpha"}},
        {"2-<", {"Beta"}},
        {"other", {}}, // another folder
        {"nowhere", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Subjects(BuildMessageRows("\\Inbox\\", c.search)), c.subjects) << c.search;
}

// The first line of a header of a corpus message, as it stands.
std::string HeaderText(const std::string& message, const std::string& name) {
    // The newline before the name ties it to the start of a line, so the same word inside another
    // header's value does not match.
    const std::size_t at = message.find("\n" + name + ":");
    // The headers end at the first blank line. A match behind it belongs to the body and does not
    // count.
    if (at == std::string::npos || at > message.find("\n\n")) return "";
    // The value starts after the newline, the name and the colon and ends before the next newline.
    // With "To" found at 10 and the line ending at 20 it starts at 14 and is 20 - 10 - 2 - 2 = 6
    // characters long. A space after the colon is kept.
    std::string value =
        message.substr(at + name.size() + 2, message.find('\n', at + 1) - at - name.size() - 2);
    // With CRLF line ends the carriage return is still at the end of the value.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return value;
}

// The real messages' own header texts (8-bit, encoded words, long lines),
// with and without a key: every row shows what its record was filed with.
TEST_F(MessageRowsTest, EveryCorpusMailListsAsItWasFiled) {
    for (const std::string key : {"", "corpus key"}) {
        SCOPED_TRACE("key '" + key + "'");
        // The second round must not find the mails of the first, which were filed under another
        // key.
        test::StartEmptyIndex(profile_);
        LoginPassword = key;
        std::map<std::string, TMailFile> filed; // by Id
        for (const auto& e : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime")) {
            if (!e.is_regular_file()) continue;
            const std::string text = ReadFileToString(e.path().string());
            // The number of mails filed so far goes into the Id, so Ids stay unique even where a
            // Message-ID is absent or occurs twice.
            const auto n = static_cast<long>(filed.size());
            // Each mail is 0.37 days later than the one before. No two dates are equal, which the
            // strict order check below relies on.
            TMailFile m = test::ListMail(HeaderText(text, "Subject"), 39000 + static_cast<double>(n) * 0.37);
            m.From = HeaderText(text, "From");
            m.ToAddress = HeaderText(text, "To");
            m.Id = std::to_string(n) + "-" + HeaderText(text, "Message-ID");
            // Size, priority, attachments and the answered mark all follow from n with different
            // cycles, so the mails show many combinations: priorities 1 to 5, none to two
            // attachments, and each seventh mail answered.
            m.FullBlocks = n * 977;
            m.Priority = static_cast<std::int32_t>(1 + n % 5);
            m.Attachments.assign(static_cast<std::size_t>(n % 3), e.path().filename().string());
            m.Answered = n % 7 == 0;
            AddMailRecord(m, false);
            // The record is kept as it was filed, to be compared with its row. The order in which
            // the directory gives its files does not matter, as rows are looked up by Id.
            filed[m.Id] = m;
        }
        // As filed, then as loaded at the next start.
        for (const bool reloaded : {false, true}) {
            // The second pass writes the index and reads it back, so the texts must survive the
            // file as well.
            if (reloaded) {
                SafeSaveMailHead();
                LoadMailHeadList();
            }
            const auto rows = BuildMessageRows("\\Inbox\\", "");
            // The equal count, together with the lookup by Id, shows that no mail was lost or
            // added.
            ASSERT_EQ(rows.size(), filed.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const MessageRow& row = rows[i];
                const TMailFile& m = filed.at(std::string(row.Id()));
                SCOPED_TRACE(m.Id);
                EXPECT_EQ(row.From(), m.From);
                EXPECT_EQ(row.Subject(), m.Subject);
                EXPECT_EQ(row.To(), m.ToAddress);
                EXPECT_EQ(row.Folder(), m.Folder);
                EXPECT_EQ(row.DateText(), FormatDayCount(m.Date));
                EXPECT_EQ(row.Date, m.Date);
                // The size is reckoned as the rows do it, in whole numbers: for n = 3 there are
                // 2931 blocks, which gives 1431kb.
                EXPECT_EQ(row.SizeText(), std::to_string(m.FullBlocks * 500 / 1024) + "kb");
                EXPECT_EQ(row.PriorityImage, PriorityImageOf(m.Priority));
                EXPECT_EQ(row.AttachmentImage, m.Attachments.empty() ? -1 : AttachmentImage);
                EXPECT_EQ(row.Image, m.Answered ? AnsweredImage : ReadImage);
                if (i > 0) EXPECT_LT(rows[i - 1].Date, row.Date); // oldest first
            }
        }
    }
    // The key is global and must not reach the next test.
    LoginPassword.clear();
}

TEST_F(MessageRowsTest, TombstonesAreNotListed) {
    TMailFile m;
    // This makes sure that the record can be found first, so that its absence below comes from the
    // mark alone.
    ASSERT_GE(FindMailRecord(m, "2-<Beta>", "b@x", "Beta", "3@x", 39812.75), 0);
    {
        LockGuard lock(MailHeadLock);
        auto first = MailHeadList.RecordsWithId("2-<Beta>").at(0);
        // The record's lines stay in the index; only the one at offset 13 from its start changes,
        // and the fill must pass over the record.
        MailHeadList.SetLine(first + 13, "1");
    }
    EXPECT_EQ(Subjects(BuildMessageRows("\\Inbox\\", "")), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(MessageRowsTest, EveryColumnSortsAndASecondClickReverses) {
    const struct {
        int column;
        std::vector<std::string> ascending; // the first click
    } cases[] = {
        {list_column::Read, {"Gamma", "Beta", "Alpha"}},       // answered 4, then read 3 (stable)
        {list_column::Priority, {"Gamma", "Alpha", "Beta"}},   // 21, 17, -1: images descend
        {list_column::Attachment, {"Alpha", "Beta", "Gamma"}}, // image 0 before none
        {list_column::From, {"Gamma", "Beta", "Alpha"}},
        {list_column::Subject, {"Alpha", "Beta", "Gamma"}},
        {list_column::Date, {"Beta", "Alpha", "Gamma"}},
        {list_column::To, {"Alpha", "Gamma", "Beta"}},
        {list_column::Id, {"2-<Beta>", "3-<Gamma>", "5-<Alpha>"}},
        {list_column::Size, {"Gamma", "Beta", "Alpha"}}, // 1kb, 4kb, 976kb
    };
    for (const auto& c : cases) {
        // With -1 as the last column no column has been clicked yet, so the first click on any of
        // them must give the ascending order.
        int sortColumn = 0, last = -1;
        bool ascending = false;
        ClickSortColumn(c.column, sortColumn, last, ascending);
        ASSERT_TRUE(ascending);
        auto rows = BuildMessageRows("\\Inbox\\", "");
        SortMessageRows(rows, sortColumn, ascending);
        // The Id column is compared by the Ids themselves, the others by the subjects of the
        // sorted rows.
        std::vector<std::string> got =
            c.column == list_column::Id ? std::vector<std::string>{} : Subjects(rows);
        if (c.column == list_column::Id)
            for (const auto& r : rows)
                got.emplace_back(r.Id());
        EXPECT_EQ(got, c.ascending) << "column " << c.column;

        ClickSortColumn(c.column, sortColumn, last, ascending);
        ASSERT_FALSE(ascending);
        // This sorts the rows already sorted above and does not build them anew, as a second click
        // on the header would.
        SortMessageRows(rows, sortColumn, ascending);
        // Beta and Alpha are equal by read state, Beta and Gamma by attachment. A stable sort
        // leaves equal rows in their order in both directions, so the result is not the mirror
        // image of the first.
        if (c.column == list_column::Read || c.column == list_column::Attachment) continue; // ties keep order
        std::vector<std::string> reversed(c.ascending.rbegin(), c.ascending.rend());
        got = c.column == list_column::Id ? std::vector<std::string>{} : Subjects(rows);
        if (c.column == list_column::Id)
            for (const auto& r : rows)
                got.emplace_back(r.Id());
        EXPECT_EQ(got, reversed) << "column " << c.column << " reversed";
    }
}

TEST(MessageRowSort, DatesSortByDayCountAcrossMonthsAndYears) {
    // As texts "10/1/2008" < "9/30/2008" and "1/2/2009" < "12/31/2008"; by day count not.
    std::vector<MessageRow> rows(4);
    // The rows are given out of order, and the last two lie on either side of New Year, only a
    // tenth of a day apart.
    const double days[] = {39722.5, 39721.5, 39814.0, 39813.9}; // Oct 1, Sep 30, Jan 1 2009, Dec 31
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Date = days[i];
        rows[i].Texts.Set(RowTexts::Subject, std::to_string(i));
    }
    SortMessageRows(rows, list_column::Date, true);
    std::vector<double> sorted;
    for (const auto& r : rows)
        sorted.push_back(r.Date);
    EXPECT_EQ(sorted, (std::vector<double>{39721.5, 39722.5, 39813.9, 39814.0}));
}

// Whatever order the rows come in (sorted, reversed, with ties, shuffled),
// every column sorts as the stable sort by RowBefore sorts it.
TEST(MessageRowSort, EveryColumnSortsAsTheStableSortByItsComparison) {
    // The fixed seed gives the same rows in every run, so a failure can be repeated.
    std::mt19937 rng(4);
    std::vector<MessageRow> rows(300);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        MessageRow& r = rows[i];
        // Forty possible dates for 300 rows make ties certain. The other columns have even fewer
        // values, so the order of equal rows is tested everywhere but in the Id.
        r.Date = 39000 + static_cast<double>(rng() % 40) / 4;
        r.SizeKb = rng() % 30;
        r.Image = static_cast<std::int8_t>(std::array{ReadImage, UnreadImage, AnsweredImage}[rng() % 3]);
        r.PriorityImage = static_cast<std::int8_t>(PriorityImageOf(static_cast<long>(rng() % 6)));
        r.AttachmentImage = static_cast<std::int8_t>(rng() % 2 ? AttachmentImage : -1);
        const std::string text = std::string(1, static_cast<char>('a' + rng() % 5));
        // The row's number is its Id. It is the one text that differs in every row and tells equal
        // rows apart at the end.
        r.Texts = RowTexts({text + "@from", text, "to" + text, "F\\", std::to_string(i), "39000"});
    }
    // Sorting the indexes and not the rows gives an order that can be compared directly with that
    // of SortedOrder.
    const auto reference = [](std::vector<MessageRow> list, int column, bool ascending) {
        std::vector<std::size_t> order(list.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return RowBefore(list[a], list[b], column, ascending);
        });
        return order;
    };
    for (int column = 0; column < list_column::Count; ++column)
        for (const bool ascending : {true, false}) {
            // Five arrangements are tried for each column and direction: the shuffled rows, and
            // for both directions the sorted rows with and without ties.
            std::vector<std::vector<MessageRow>> arrangements = {rows};
            for (const bool up : {true, false}) { // in order, and the reverse without ties
                std::vector<MessageRow> sorted = rows;
                SortMessageRows(sorted, column, up);
                arrangements.push_back(sorted);
                // In a sorted list two neighbours are equal when the first does not come before
                // the second. unique keeps the first row of each such run, which leaves a strictly
                // ordered list.
                std::vector<MessageRow> distinct(
                    sorted.begin(),
                    std::unique(sorted.begin(), sorted.end(),
                                [&](const auto& a, const auto& b) { return !RowBefore(a, b, column, up); }));
                arrangements.push_back(distinct);
            }
            for (const auto& list : arrangements) {
                SCOPED_TRACE(testing::Message() << "column " << column << (ascending ? " up" : " down"));
                ASSERT_EQ(SortedOrder(list, column, ascending), reference(list, column, ascending));
                std::vector<MessageRow> sorted = list;
                // The order and the sorted rows are checked separately, since the rows must also
                // be moved to the places that the order gives them.
                SortMessageRows(sorted, column, ascending);
                const std::vector<std::size_t> order = reference(list, column, ascending);
                for (std::size_t i = 0; i < sorted.size(); ++i)
                    ASSERT_EQ(sorted[i].Id(), list[order[i]].Id()) << i;
            }
        }
}

TEST(MessageRowSort, ClickingAnotherColumnStartsAscending) {
    int sortColumn = 4, last = 4;
    bool ascending = false;
    ClickSortColumn(4, sortColumn, last, ascending); // same column, descending: up again
    EXPECT_TRUE(ascending);
    // The order is ascending at this point, so a click that merely toggled would turn it round.
    ClickSortColumn(3, sortColumn, last, ascending);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(last, 3);
}

TEST(MessageRowMerge, ANewRowKeepsTheOrderInBothDirections) {
    std::vector<MessageRow> rows(3);
    rows[0].Texts.Set(RowTexts::Subject, "b");
    rows[1].Texts.Set(RowTexts::Subject, "d");
    rows[2].Texts.Set(RowTexts::Subject, "f");
    MessageRow row;
    const struct {
        const char* subject;
        bool ascending;
        std::size_t at;
    } cases[] = {{"a", true, 0},  {"c", true, 1},  {"d", true, 2}, {"z", true, 3},
                 {"z", false, 0}, {"e", false, 1}, {"a", false, 3}};
    for (const auto& c : cases) {
        auto list = rows;
        if (!c.ascending) std::reverse(list.begin(), list.end());
        row.Texts.Set(RowTexts::Subject, c.subject);
        EXPECT_EQ(MergePosition(list, row, list_column::Subject, c.ascending), c.at) << c.subject;
    }
    // For column 12 the row goes to the end. It still has the subject a from the last case, which
    // by subject would put it at 0.
    EXPECT_EQ(MergePosition(rows, row, 12, true), 3u);
    EXPECT_EQ(MergePosition({}, row, list_column::Subject, true), 0u);
}

TEST_F(MessageRowsTest, AHandedOverRowEqualsTheFilledOneAndSortsWithIt) {
    // The open folder is set to the one whose rows are taken below.
    ChangeSettings([](Settings& s) { s.CurrentFolder = "\\Inbox\\"; });
    const auto filled = BuildMessageRows("\\Inbox\\", "");
    // The record a save thread hands over for the answered mail, and one of another folder.
    PendingListRows = StringList(std::vector<std::string>{
        "F", "5", "0",   "a@x", "Gamma", "39814.75", "2@x",      "\\Inbox\\", "3-<Gamma>", "T", "4", "T",
        "3", "0", "q@x", "New", "39810", "q@x",      "\\Sent\\", "7-<New>",   "F",         "0", "T", "3"});
    // A queued record has eleven lines, so the 24 lines are two records and two lines over. The
    // record of the other folder is taken off the queue as well, but gives no row.
    const auto taken = TakePendingRows("\\Inbox\\");
    ASSERT_EQ(taken.size(), 1u);
    const MessageRow& got = taken[0];
    // Gamma is the newest mail and so the last of the three filled rows.
    const MessageRow& want = filled[2];
    EXPECT_EQ(got.Image, want.Image);
    EXPECT_EQ(got.PriorityImage, want.PriorityImage);
    EXPECT_EQ(got.AttachmentImage, want.AttachmentImage);
    EXPECT_EQ(got.SizeText(), want.SizeText());
    EXPECT_EQ(got.DateText(), want.DateText());
    EXPECT_EQ(got.Date, want.Date);
    EXPECT_EQ(ShownDate(got), ShownDate(want));
    EXPECT_EQ(PendingListRows.Lines(), (std::vector<std::string>{"T", "3"})); // a half record waits
}

TEST(MessageRowFilters, DaysCountByCalendarDay) {
    std::vector<MessageRow> rows(4);
    const double dates[] = {39812.75, 39813.0, 39813.49, 39814.99}; // 18:00, midnight, 11:45, 23:45
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Date = dates[i];
    const auto dates_of = [](const std::vector<MessageRow>& list) {
        std::vector<double> d;
        for (const auto& r : list)
            d.push_back(r.Date);
        return d;
    };
    auto day = rows;
    // Only the whole part of the moment counts: 39813.9 means day 39813, from 39813.0 up to but
    // not including 39814.
    KeepRowsOfDay(day, 39813.9); // the 18:00 mail of the day before is not listed
    EXPECT_EQ(dates_of(day), (std::vector<double>{39813.0, 39813.49}));
    auto newer = rows;
    // One day back from 39814.2 begins at midnight, 39813.0, and not at 39813.2. The midnight mail
    // is therefore kept although it is 1.2 days old.
    KeepRowsNewerThan(newer, 1, 39814.2); // today and yesterday
    EXPECT_EQ(dates_of(newer), (std::vector<double>{39813.0, 39813.49, 39814.99}));
    // With 0 only the current day is left. The mail at 39814.99 is later than the given moment and
    // still counts as of that day.
    KeepRowsNewerThan(newer, 0, 39814.2);
    EXPECT_EQ(dates_of(newer), (std::vector<double>{39814.99}));
}

TEST(PendingRows, AnUnreadableRecordIsDropped) {
    // The record has all its eleven lines, but x is where a number belongs.
    PendingListRows = StringList(
        std::vector<std::string>{"T", "x", "0", "a", "s", "39814", "t", "\\Inbox\\", "1", "F", "1"});
    EXPECT_TRUE(TakePendingRows("\\Inbox\\").empty());
    // The bad record leaves the queue too; if it stayed in front, each later poll would meet it
    // again.
    EXPECT_TRUE(PendingListRows.Empty());
}

} // namespace
} // namespace zora
