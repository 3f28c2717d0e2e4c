/*
 * Checks the mail counts, the per-day averages and the rows of the statistics window against a
 * small index built in memory. Add puts live mails and tombstones into the global index, and the
 * counting functions are then called with MailHeadLock held or, for the finished rows, without it.
 * Label texts are replaced for the length of a test so that each row can be recognised by its
 * entry number.
 */
#include "core/language_texts.h"
#include "core/locks.h"
#include "mainwindow/mail_statistics.h"
#include "store/message_index.h"
#include "tests/mainwindow/list_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::ListMail;

class MailStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEmptyIndex(profile_);
        saved_ = LanguageTexts.Texts();
        std::vector<std::string> texts = saved_;
        // The list is grown to 788 entries if it is shorter, since the highest index written below
        // is 787.
        texts.resize(std::max<std::size_t>(texts.size(), 788));
        for (std::size_t entry = 776; entry <= 787; ++entry)
            texts[entry] = "e" + std::to_string(entry) + " ";
        LanguageTexts.Assign(texts);
    }
    void TearDown() override { LanguageTexts.Assign(saved_); }
    void Add(TMailFile mail, int attachments = 0, bool tombstone = false) {
        for (int i = 0; i < attachments; ++i)
            mail.Attachments.push_back("a" + std::to_string(i) + ".txt");
        mail.AttachmentCount = attachments;
        // A tombstone stays in the index as a record marked deleted and without a folder; it is
        // not removed.
        if (tombstone) {
            mail.Deleted = true;
            mail.Folder.clear();
        }
        LockGuard lock(MailHeadLock);
        AddMailRecord(mail, false);
    }
    static TMailFile Mail(const std::string& subject, double date, const std::string& folder,
                          const std::string& from, const std::string& to) {
        TMailFile m = ListMail(subject, date, folder);
        m.From = from;
        m.ToAddress = to;
        return m;
    }
    // Takes the place of the program's own test for sent folders, so the counts depend on this one
    // name.
    const SentFolderTest sent_ = [](const std::string& folder) { return folder == "\\Sent\\"; };
    test::TempDir profile_;
    std::vector<std::string> saved_;
};

TEST_F(MailStatisticsTest, CountsLiveMailsAndLeavesTombstonesOut) {
    Add(Mail("r1", 45000, "\\Inbox\\", "x@y", "me@here"), 2);
    Add(Mail("r2", 45001, "\\Inbox\\", "x@y", "ME@Here"), 0);
    Add(Mail("s1", 45002, "\\Sent\\", "me@here", "x@y"), 1);
    Add(Mail("s2", 44990, "\\Sent\\", "Me <me@here>", "x@y"), 3);
    Add(Mail("gone", 40000, "\\Sent\\", "me@here", "me@here"), 5, true);
    LockGuard lock(MailHeadLock);
    const MailCounts c = CountMails(sent_);
    EXPECT_EQ(c.Stored, 4);
    EXPECT_EQ(c.Sent, 2);
    EXPECT_EQ(c.OldestSent, 44990); // the tombstone's older date counts nowhere
    // The live mails carry 2 + 0 + 1 + 3 attachments, of which 1 + 3 belong to the sent ones. The
    // tombstone's five are left out.
    EXPECT_EQ(c.Attachments, 6);
    EXPECT_EQ(c.SentAttachments, 4);
    EXPECT_EQ(CountMailsToAddress("Me@HERE"), 2);
    // whole texts: the From with a display name is not the bare address
    EXPECT_EQ(CountSentMailsFrom("ME@here", sent_), 1);
}

TEST_F(MailStatisticsTest, PerDayRoundsHalvesToEvenOverWholeDays) {
    struct Case {
        std::int64_t count;
        double oldest, now;
        std::int64_t expected;
    } cases[] = {
        {5, 100, 102.9, 2},    // 5 / 2 days = 2.5 -> 2
        {7, 100, 102.1, 4},    // 3.5 -> 4
        {3, 100, 100.5, 3},    // less than a day counts as one
        {9, 100, 104, 2},      // 2.25
        {0, -1, 45000, 0},     // no sent mail: days since 29 December 1899
        {45001, -1, 45000, 1}, // 45001 / 45001
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerDay(c.count, c.oldest, c.now), c.expected) << c.count << " " << c.oldest << " " << c.now;
}

TEST_F(MailStatisticsTest, RowsInOrderWithThreePerAccount) {
    Add(Mail("r1", 45000, "\\Inbox\\", "x@y", "me@here"), 1);
    Add(Mail("s1", 45000, "\\Sent\\", "other@there", "x@y"), 0);
    Add(Mail("s2", 45000, "\\Sent\\", "other@there", "x@y"), 0);
    const auto rows = StatisticsRows({{"Home", "me@here"}, {"Other", "other@there"}}, sent_, 45004.5);
    // In each account's three rows the last is the first minus the second, and it may be negative:
    // Other received 0 and sent 2, which gives -2.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"e776 ", "2"},      {"e777 ", "3"},      {"e778 ", "2"},      {"e779 ", "1"},
        {"e780 ", "0"},      {"e781 ", "0"},      {"e782 ", "1"},      {"e783 ", "0"},
        {"e784 ", "1"},      {"e785 Home", "1"},  {"e786 Home", "0"},  {"e787 Home", "1"},
        {"e785 Other", "0"}, {"e786 Other", "2"}, {"e787 Other", "-2"}};
    EXPECT_EQ(rows, expected);
}

} // namespace
} // namespace zora
