// The store's upkeep: the repair and compaction by one rewrite with its
// crash-safe swap, the re-keying, the run counter, the folders' age rules
// and the start-up clean-ups, and the backups with their schedule.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/string_list.h"
#include "store/body_store.h"
#include "store/data_backup.h"
#include "store/folder_settings.h"
#include "store/index_lines.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_chores.h"
#include "store/store_damage.h"
#include "store/store_globals.h"
#include "store/store_rewrite.h"
#include "tests/store/store_fixture.h"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace L = index_line;
namespace fs = std::filesystem;

// The text follows from the number alone, so any test can work out what a stored mail must read.
// The filler has (n * 131) % 1700 letters: 131 times 'b' for mail 1, 3 times 'n' for mail 13, 900
// times 'g' for mail 500. The changing lengths keep the texts from all ending at the same place in
// a cipher block.
std::string TextOf(int n) {
    std::string text = "Subject: mail " + std::to_string(n) + "\r\n\r\n";
    text.append(static_cast<std::size_t>((n * 131) % 1700), static_cast<char>('a' + n % 26));
    return text;
}

// Files the mails with their texts, top first as given; the index is not saved.
void StoreMails(std::vector<TMailFile> mails) {
    // Goes backwards because a record added later stands above the earlier ones. The mails are a
    // copy, so the caller's records never learn their positions; tests fetch the stored record
    // with RecordWithId instead.
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
        // The number is read back from the subject: "Mail 12" from its sixth character on gives
        // 12.
        AppendToMailStore(*it, TextOf(std::stoi(it->Subject.substr(5))));
        AddMailRecord(*it, false);
    }
}

// Each test starts with the index loaded and the body file open. A test that wants to see what is
// on disk must clear and reload the index itself.
class StoreCareTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
    }
    // Every record reads and its text is the one filed.
    void ExpectTextsWhole() {
        for (const TMailFile& m : test::IndexRecords()) {
            if (m.Deleted) continue;
            EXPECT_EQ(ReadFromMailStore(m), TextOf(std::stoi(m.Subject.substr(5)))) << m.Subject;
        }
    }
    std::size_t FirstLineOf(int n) {
        for (const std::size_t r : MailHeadList.Records())
            if (DecodeStoreLine(MailHeadList[r + L::Subject]) == "Mail " + std::to_string(n)) return r;
        ADD_FAILURE() << "no mail " << n;
        return 0;
    }
};

// Runs the repair on 1,000 mails with a single damaged line. A bad position or date costs that one
// record, while a bad attachment count can be worked out from where the next record starts.
TEST_F(StoreCareTest, RepairKeepsEveryRecordButTheBadOneAndBacksUpFirst) {
    struct Case {
        const char* name;
        int mail;         // of 1,000; every 7th has two attachments
        std::size_t line; // made unreadable
        bool dropped;     // a bad count is bounded by the next record: nothing lost
    };
    // Mail 497 is 7 * 71 and so has two attachments, which makes its count line matter; mail 500
    // has none.
    for (const Case c : {Case{"start position", 500, L::StartPos, true}, Case{"date", 500, L::Date, true},
                         Case{"attachment count", 497, L::AttachmentCount, false}}) {
        SCOPED_TRACE(c.name);
        // Every case starts on empty files. The index and the stream are let go first, so that
        // nothing of the last case stays in memory or open.
        ClearMailHeadList();
        MailFileStream.Close();
        fs::remove(profile_.file("MailHead.dat"));
        fs::remove(profile_.file("Mail.dat"));
        LoadMailHeadList();
        OpenMailFileStream();
        std::vector<TMailFile> mails;
        for (int n = 1; n <= 1000; ++n) {
            mails.push_back(test::FolderMail("Inbox\\", n));
            if (n % 7 == 0) mails.back().Attachments = {"a.pdf", "b.txt"};
        }
        StoreMails(mails);
        // The value is encoded like any other line, so it decodes without trouble and only then
        // turns out not to be a number. The damage lies in the content, not in the encryption.
        MailHeadList.SetLine(FirstLineOf(c.mail) + c.line, EncodeStoreLine("x9"));
        // A count that can be recovered does not make its record unreadable, so the third case
        // expects false.
        EXPECT_EQ(IndexHasUnreadableRecords(), c.dropped);

        int backups = 0;
        // The callback counts its calls and reports success. It may run only when records are
        // about to be lost, hence one call in the first two cases and none in the third.
        const RewriteReport report = OptimizeMailDatabase([&] { return ++backups, true; });
        EXPECT_EQ(backups, c.dropped ? 1 : 0);
        EXPECT_TRUE(report.Rewrote);
        const std::size_t kept = c.dropped ? 999 : 1000;
        EXPECT_EQ(report.Kept, kept);
        EXPECT_EQ(report.Dropped, c.dropped ? 1u : 0u);
        // What was saved is what the session holds.
        ClearMailHeadList();
        LoadMailHeadList();
        const auto records = test::IndexRecords();
        ASSERT_EQ(records.size(), kept);
        EXPECT_TRUE(MailHeadList.DamagedRanges().empty());
        for (const TMailFile& m : records) {
            const int n = std::stoi(m.Subject.substr(5));
            // The missing record must be the damaged one and not its neighbour.
            EXPECT_TRUE(!c.dropped || n != c.mail);
            // For mail 497 this shows that both names came back although the count line was bad.
            EXPECT_EQ(m.Attachments.size(), n % 7 == 0 ? 2u : 0u) << m.Subject;
        }
        ExpectTextsWhole();
    }
}

TEST_F(StoreCareTest, RepairThatWouldDropRecordsStopsWhenTheBackupFails) {
    StoreMails({test::FolderMail("Inbox\\", 1), test::FolderMail("Inbox\\", 2)});
    // Makes mail 2 unreadable, so the rewrite would have to drop it and asks for the backup first.
    MailHeadList.SetLine(FirstLineOf(2) + L::EndPos, EncodeStoreLine("zz"));
    const auto before = fs::file_size(profile_.file("Mail.dat"));
    // The backup reports failure. The rewrite must then leave both the body file and the index in
    // memory as they are, damage included.
    const RewriteReport report = OptimizeMailDatabase([] { return false; });
    EXPECT_FALSE(report.Rewrote);
    EXPECT_EQ(fs::file_size(profile_.file("Mail.dat")), before);
    EXPECT_EQ(MailHeadList.DamagedRanges().size(), 1u) << "the index was changed";
}

TEST_F(StoreCareTest, OptimisationDropsDeadTextAndTombstonesWithoutUid) {
    std::vector<TMailFile> mails;
    for (int n = 1; n <= 6; ++n)
        mails.push_back(test::FolderMail("Inbox\\", n));
    // Cleared before filing, so that the tombstone of mail 2 has no UID worth keeping.
    mails[1].ServerUid.clear();
    StoreMails(mails);
    for (int n : {2, 3}) { // 2 without a UID, 3 with one
        // The stored record is fetched because the one in the vector has no positions.
        TMailFile m = test::RecordWithId(mails[n - 1].Id);
        DeleteStoredMail(m);
    }
    // Mail 6's text lies beyond the end of the file.
    MailHeadList.SetLine(FirstLineOf(6) + L::StartPos, EncodeStoreLine("99999999"));
    const RewriteReport report = OptimizeMailDatabase();
    // Records 1, 3, 4, 5 and 6. The emptied ones count as kept, and only the tombstone of mail 2
    // goes.
    EXPECT_EQ(report.Kept, 5u);
    EXPECT_EQ(report.Emptied, 2u); // the tombstone of 3, mail 6
    const auto records = test::IndexRecords();
    ASSERT_EQ(records.size(), 5u);
    const TMailFile tomb = test::RecordWithId(mails[2].Id);
    EXPECT_TRUE(tomb.Deleted);
    // The UID is the reason this tombstone stays: it lets a later check know a mail that was
    // already fetched.
    EXPECT_EQ(tomb.ServerUid, "U3");
    EXPECT_EQ(tomb.StartPos, 0);
    // The record of mail 6 survives with its text given up, so the mail stays listed although its
    // position led nowhere.
    EXPECT_EQ(test::RecordWithId(mails[5].Id).EndPos, 0);
    for (int n : {1, 4, 5})
        EXPECT_EQ(ReadFromMailStore(test::RecordWithId(mails[n - 1].Id)), TextOf(n));
    // The file must hold the three live texts and nothing else. Each takes its length plus two
    // blocks, so texts of 150, 543 and 674 bytes make 1367 + 6 * BodyBlockSize.
    std::int64_t live = 0;
    for (int n : {1, 4, 5})
        live += static_cast<std::int64_t>(TextOf(n).size() + 2 * BodyBlockSize);
    EXPECT_EQ(MailFileStream.Size(), live);
}

TEST_F(StoreCareTest, CompactionOfAFolderKeepsOnlyTheDisplayCopies) {
    // Two mails alike except for the folder: a lies in the one being compacted, b outside it.
    TMailFile a = test::FolderMail("Attach\\", 1), b = test::FolderMail("Other\\", 2);
    for (TMailFile* m : {&a, &b}) {
        m->Attachments = {"big.zip"};
        AppendToMailStore(*m, TextOf(std::stoi(m->Subject.substr(5))));
        // A scratch record takes the position of the display copy, which then moves into the View
        // fields.
        TMailFile view;
        AppendToMailStore(view, "display " + m->Subject);
        m->ViewStartPos = view.StartPos;
        m->ViewFullBlocks = view.FullBlocks;
        m->ViewLastBlockLen = view.LastBlockLen;
        AddMailRecord(*m, false);
    }
    const RewriteReport report = CompactMailStore("Attach\\");
    EXPECT_EQ(report.Kept, 2u);
    const TMailFile ca = test::RecordWithId(a.Id), cb = test::RecordWithId(b.Id);
    // In the compacted folder the display copy takes the place of the full text, so the attachment
    // names have nothing left to point at and go as well.
    EXPECT_TRUE(ca.Attachments.empty());
    EXPECT_EQ(ReadFromMailStore(ca), "display Mail 1");
    // The display copy must still be found after it has become the main text.
    EXPECT_EQ(ReadDisplayCopy(ca), "display Mail 1");
    EXPECT_EQ(cb.Attachments, std::vector<std::string>{"big.zip"});
    EXPECT_EQ(ReadFromMailStore(cb), TextOf(2));
    EXPECT_EQ(ReadDisplayCopy(cb), "display Mail 2");
}

// What the password command does around the rewrite: every index line
// decoded with the old key and encoded with the new one.
void RekeyIndex(const std::string& from, const std::string& to) {
    // Decoding and encoding both use the global LoginPassword, so it is switched twice for every
    // line. The index must be under the old key throughout at the start; with at least one line,
    // the new key stays in force afterwards.
    for (std::size_t i = 0; i < MailHeadList.Count(); ++i) {
        LoginPassword = from;
        const std::string line = DecodeStoreLine(MailHeadList[i]);
        LoginPassword = to;
        MailHeadList.SetLine(i, EncodeStoreLine(line));
    }
}

TEST_F(StoreCareTest, RekeyingRewritesTheTextsUnderTheNewKey) {
    StoreMails({test::FolderMail("Inbox\\", 1), test::FolderMail("Inbox\\", 2)});
    OptimizeMailDatabase(); // the copies in walk order, as every rewrite writes them
    const std::string before = profile_.read("Mail.dat");
    // The index changes first and leaves the new key in LoginPassword, and the body file follows.
    // The way back runs in the opposite order: the body while the new key is still in force, then
    // the index.
    RekeyIndex("", "new key");
    EncryptMailStore();
    EXPECT_EQ(test::IndexRecords().size(), 2u);
    ExpectTextsWhole(); // read back under the new key
    // Without this check a call that did nothing to the body file could pass unnoticed.
    EXPECT_NE(profile_.read("Mail.dat"), before);
    DecryptMailStore();
    RekeyIndex("new key", "");
    // Going there and back must give the same bytes. That holds only because the file was already
    // in walk order before the first change.
    EXPECT_EQ(profile_.read("Mail.dat"), before);
    ExpectTextsWhole();
}

TEST_F(StoreCareTest, ASwapCutShortIsCompletedWithItsMarkAndUndoneWithout) {
    // The files are the same both times and only the mark differs, so the mark alone decides
    // between the new pair and the old one.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        profile_.write("Mail.dat", "old body");
        profile_.write("MailHead.dat", "old index\r\n");
        profile_.write("Mail.new", "new body");
        profile_.write("MailHead.new", "new index\r\n");
        if (marked) profile_.write("Rewrite.ok", "swap\r\n");
        FinishStoreRewrite();
        EXPECT_EQ(profile_.read("Mail.dat"), marked ? "new body" : "old body");
        EXPECT_EQ(profile_.read("MailHead.dat"), marked ? "new index\r\n" : "old index\r\n");
        for (const char* gone : {"Mail.new", "MailHead.new", "Rewrite.ok"})
            EXPECT_FALSE(fs::exists(profile_.file(gone))) << gone;
    }
    // The index renamed already, the body not yet.
    profile_.write("Mail.new", "newer body");
    // The mark with only one of the two new files is what a crash between the renames leaves. The
    // swap must go on with the body file and not stumble over the missing "MailHead.new".
    profile_.write("Rewrite.ok", "swap\r\n");
    FinishStoreRewrite();
    EXPECT_EQ(profile_.read("Mail.dat"), "newer body");
    // The round without the mark left this text behind. Here it plays the index that is already in
    // place, which must not be touched.
    EXPECT_EQ(profile_.read("MailHead.dat"), "old index\r\n");
}

TEST_F(StoreCareTest, DamageCheckBacksUpAndRepairsOnYes) {
    StoreMails(
        {test::FolderMail("Inbox\\", 1), test::FolderMail("Inbox\\", 2), test::FolderMail("Inbox\\", 3)});
    SafeSaveMailHead();
    StoreCheckUi ui;
    std::vector<std::string> told;
    ui.Inform = [&](const std::string& t) { told.push_back(t); };
    // Agrees to the repair, so the damaged round below runs through to its end.
    ui.Ask = [](const std::string&) { return true; };
    // A sound store gives 1 and shows no message.
    EXPECT_EQ(CheckMailFile(ui), 1);
    EXPECT_TRUE(told.empty());

    // Only the index in memory is damaged; the one saved above stays whole.
    MailHeadList.SetLine(FirstLineOf(2) + L::FullBlocks, EncodeStoreLine("?"));
    EXPECT_EQ(CheckMailFile(ui), -1);
    // One message names the backup folder and the other gives the result, in that order.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("BackupChk"), std::string::npos);
    EXPECT_NE(told[1].find("2 mails kept, 1 damaged records dropped"), std::string::npos) << told[1];
    EXPECT_TRUE(fs::exists(profile_.file("BackupChk/MailHead.dat")));
    EXPECT_TRUE(fs::exists(profile_.file("BackupChk/Mail.dat")));
    EXPECT_EQ(test::IndexRecords().size(), 2u);
    ExpectTextsWhole();
}

TEST_F(StoreCareTest, RunCounterRemindsAt99AndOffersTheOptimisationAbove100) {
    const std::string programFolder = ProgramFolder;
    // The counter is kept in the program's folder, so the global is pointed at the test's own
    // profile and put back at the end.
    ProgramFolder = profile_.path() + "/";
    struct Case {
        const char* before;
        long after;
        bool reminder, offered, donated;
    };
    // The count goes up by one per start. 98 becomes 99 and reminds, 99 becomes 100 and does
    // nothing, and 100 would become 101, so the optimisation is offered and 0 is stored. An empty
    // file counts as 0. The case with the donation comes last because its file stays in the folder
    // and would silence the reminder for the others.
    for (const Case c : {Case{"98", 99, true, false, false}, Case{"99", 100, false, false, false},
                         Case{"100", 0, false, true, false}, Case{"", 1, false, false, false},
                         Case{"98", 99, false, false, true}}) {
        SCOPED_TRACE(std::string("before ") + c.before);
        profile_.write("RunCounter.dat", std::string(c.before) + "\r\n");
        // The file is empty; that it exists is enough to suppress the reminder.
        if (c.donated) profile_.write("Donation.dat", "");
        DonationReminderDue = true; // an earlier start's reminder does not carry over
        bool offered = false;
        EXPECT_EQ(CountProgramStart([&] { offered = true; }), c.after);
        EXPECT_EQ(DonationReminderDue, c.reminder);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(profile_.read("RunCounter.dat"), std::to_string(c.after) + "\r\n");
    }
    fs::remove(profile_.file("RunCounter.dat"));
    // A missing file counts as 0 too. No callback is needed, as a count of 1 is far from the
    // offer.
    EXPECT_EQ(CountProgramStart({}), 1);
    DonationReminderDue = false;
    ProgramFolder = programFolder;
}

constexpr double Today = 46000.75; // an evening

// The age is taken off the evening time: 0.5 gives 46000.25, still the same day, while 3.8 gives
// 45996.95 and so falls on day 45996, four days back.
TMailFile Aged(const std::string& folder, int n, double daysAgo) {
    TMailFile m = test::FolderMail(folder, n);
    m.Date = Today - daysAgo;
    return m;
}

// A limit of -1 turns that half of the rule off, while 0 is a real limit that lets only today's
// mails stay.
void Rule(const std::string& path, int moveAfter, const std::string& target, int deleteAfter = -1) {
    TFolder f;
    f.Path = path;
    f.MoveAfterDays = moveAfter;
    f.MoveTarget = target;
    f.DeleteAfterDays = deleteAfter;
    ASSERT_TRUE(SaveFolderSettings(f));
}

// A mail moves when its age in calendar days is greater than the limit, and one run may carry it
// through several folders. Mail 3 is 6 days old: 6 > 0 takes it to B, 6 > 5 to C, and there it
// stays, although 6 > 1 would take it on to A, where it began.
TEST_F(StoreCareTest, AgeRulesMoveByWholeDaysAndChainButNeverBack) {
    struct Mail {
        int n;
        const char* folder;
        double daysAgo;
        const char* expected;
    };
    // A: 0 days to B; B: 5 days to C; C: 1 day back to A; D: 3 days to E.
    Rule("A\\", 0, "B\\");
    Rule("B\\", 5, "C\\");
    Rule("C\\", 1, "A\\");
    Rule("D\\", 3, "E\\");
    const std::vector<Mail> table{
        {1, "A\\", 0.5, "A\\"}, // today: stays at a limit of 0
        {2, "A\\", 1, "B\\"},   // yesterday
        {3, "A\\", 6, "C\\"},   // A to B to C; C's rule would send it back to A
        {4, "C\\", 2, "A\\"},   // C to A; A's rule came before, so it waits for the next run
        {5, "D\\", 3, "D\\"},   // exactly the limit stays
        {6, "D\\", 3.8, "E\\"}, // four calendar days back
        {7, "E\\", 100, "E\\"}, // no rule
    };
    std::vector<TMailFile> mails;
    for (const Mail& m : table)
        mails.push_back(Aged(m.folder, m.n, m.daysAgo));
    // Old enough for A's rule but deleted before the run, so it shows that tombstones are passed
    // over.
    TMailFile tomb = Aged("A\\", 8, 30);
    test::FileMails(mails);
    test::FileMails({tomb});
    DeleteStoredMail(test::RecordWithId(tomb.Id));

    ApplyFolderAgeRules(Today);
    for (const Mail& m : table) {
        const TMailFile r = test::RecordWithId(mails[static_cast<std::size_t>(m.n - 1)].Id);
        EXPECT_EQ(r.Folder, m.expected) << "mail " << m.n;
        if (r.Folder != m.folder) {
            // After two moves this is still the folder the run found the mail in: A for mail 3,
            // not B.
            EXPECT_EQ(r.OrigFolder, m.folder) << "mail " << m.n;
            EXPECT_EQ(r.SyncState, 3) << "mail " << m.n;
        }
    }
    EXPECT_EQ(test::RecordWithId(tomb.Id).Folder, "");
    // Saved.
    ClearMailHeadList();
    LoadMailHeadList();
    // Read from the reloaded index, so the moves reached the disk and not just the memory.
    EXPECT_EQ(test::RecordWithId(mails[2].Id).Folder, "C\\");
}

// The limits count calendar days and must be exceeded. With 0, the mail from earlier today stays
// and yesterday's goes; with 10, the mail of 10 days stays and that of 11 goes. Mail 5 is 400 days
// old but lies in a folder without a rule.
TEST_F(StoreCareTest, ExpiryRemovesMailsOlderThanTheDeleteLimit) {
    Rule("Old\\", -1, "", 0);
    Rule("Keep\\", -1, "", 10);
    test::FileMails({Aged("Old\\", 1, 0.2), Aged("Old\\", 2, 1), Aged("Keep\\", 3, 10), Aged("Keep\\", 4, 11),
                     Aged("None\\", 5, 400)});
    EXPECT_EQ(ExpireFolderMails(Today), 2);
    std::vector<std::string> live;
    for (const TMailFile& m : test::IndexRecords())
        if (!m.Deleted) live.push_back(m.Subject);
    EXPECT_EQ(live, (std::vector<std::string>{"Mail 1", "Mail 3", "Mail 5"}));
}

TEST_F(StoreCareTest, EmptiedTrashKeepsTheServerUidsSoNothingIsFetchedAgain) {
    // These lists are globals, so the test fills them here and empties them again at its end for
    // the tests that follow.
    DeletedFoldersList.Add("Trash\\");
    DeletedFoldersList.Add("Acc");
    SpamFoldersList.Add("Spam\\");
    OutgoingFoldersList.Add("Sent\\");
    test::FileMails({test::FolderMail("Trash\\", 1), test::FolderMail("Spam\\", 2),
                     test::FolderMail("Sent\\", 3), test::FolderMail("Inbox\\", 4),
                     test::FolderMail("Acc", 5)});
    EXPECT_EQ(EmptyDeletedFolders(), 2); // the account name is an entry as well
    // The two calls empty one folder each, the spam and the sent mails between them, so only mail
    // 4 in the inbox is left.
    EXPECT_EQ(EmptyAccountFoldersB(), 1);
    EXPECT_EQ(EmptyAccountFoldersA(), 1);
    TMailAccount account;
    account.Name = "Acc";
    for (int n = 1; n <= 5; ++n) {
        // The Id depends on the number and not on the folder, so a mail built with an empty folder
        // name is enough to look up the stored one.
        const TMailFile m = test::RecordWithId(test::FolderMail("", n).Id);
        EXPECT_EQ(m.Deleted, n != 4) << n;
        StringList deletions;
        // False means the server's mail is known already. It must hold for the four tombstones as
        // well as for mail 4, or emptying the trash would bring the mails back with the next
        // check.
        EXPECT_FALSE(CollectServerDeletions2("U" + std::to_string(n), account, n, deletions, -1))
            << "mail " << n << " would be downloaded again";
    }
    DeletedFoldersList = StringList();
    SpamFoldersList = StringList();
    OutgoingFoldersList = StringList();
}

// The schedule works only on the settings and the time handed in, so no profile is needed.
TEST(BackupSchedule, DueByModeAndDistanceBothWays) {
    const long day = 46000;
    struct Case {
        int mode;
        double now;
        bool due;
    };
    // Mode 0 is never due here, mode 1 is due even on the stored day, mode 2 after 1 day and mode
    // 3 after 7. The limit of mode 4 lies between 30.42 and 30.46 days. The distance counts in
    // both directions, so a stored day 3 days ahead, as after a corrected clock, is due in mode 2.
    // An unknown mode such as 7 is not due.
    for (const Case c :
         {Case{0, day + 400, false}, Case{1, day, true}, Case{2, day + 0.99, false}, Case{2, day + 1, true},
          Case{3, day + 6.9, false}, Case{3, day + 7.1, true}, Case{4, day + 30 + 10.0 / 24, false},
          Case{4, day + 30 + 11.0 / 24, true}, Case{2, day - 3, true} /* a stored day in the future */,
          Case{7, day + 400, false}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.now - day));
        EXPECT_EQ(BackupIsDue({c.mode, false, day}, c.now), c.due);
    }
}

class BackupTest : public StoreCareTest {
protected:
    void TearDown() override {
        // The callbacks are global and may hold references to a test's local variables, so they
        // must go before anything can call them after that test.
        BackupWindow = {};
        StoreCareTest::TearDown();
    }
};

TEST_F(BackupTest, SettingsRoundTripAndTheScheduledRunStoresTheDay) {
    // No "Backup.ini" exists yet, and the settings then read as mode 0, which means no scheduled
    // backup.
    EXPECT_EQ(LoadBackupSettings(profile_.path()).Mode, 0);
    SaveBackupSettings(profile_.path(), 2, -1, false);
    EXPECT_EQ(profile_.read("Backup.ini"), "2\r\n-1\r\nFalse\r\n0\r\n");
    profile_.write("Setup.ini", "setup\r\n");
    StoreMails({test::FolderMail("Inbox\\", 1)});
    std::string failure;
    EXPECT_TRUE(RunBackup(profile_.path(), Today, failure)) << failure;
    EXPECT_EQ(profile_.read("Backup/Setup.ini"), "setup\r\n");
    EXPECT_EQ(profile_.read("Backup/Mail.dat"), profile_.read("Mail.dat"));
    // The whole day is stored without the time: 46000.75 becomes 46000.
    EXPECT_EQ(LoadBackupSettings(profile_.path()).LastDay, 46000);
    // Not due again today.
    fs::remove_all(profile_.file("Backup"));
    // Now 0.85 days after the stored day, less than the one day of mode 2. A run that is not due
    // also returns true, so the missing folder is what shows that nothing was copied.
    EXPECT_TRUE(RunBackup(profile_.path(), Today + 0.1, failure));
    EXPECT_FALSE(fs::exists(profile_.file("Backup")));
}

TEST_F(BackupTest, TwoBackupsWithinOneSecondGetTwoFolders) {
    // Mode 1 makes both runs due although they are so close together, and the last value asks for
    // folders named by date and time.
    SaveBackupSettings(profile_.path(), 1, -1, true);
    // Starts at 28.1 seconds, and half a second later is 28.6, still the same second. Both runs
    // therefore arrive at the same folder name, and the second must step aside to "_2" instead of
    // writing over the first.
    const double now = EncodeDayCount({2026, 12, 5, 9, 4, 28, 100});
    std::string failure;
    ASSERT_TRUE(RunBackup(profile_.path(), now, failure)) << failure;
    ASSERT_TRUE(RunBackup(profile_.path(), now + 0.5 / 86400, failure)) << failure;
    EXPECT_TRUE(fs::exists(profile_.file("2026_12_5__9_4_28/Mail.dat")));
    EXPECT_TRUE(fs::exists(profile_.file("2026_12_5__9_4_28_2/Mail.dat")));
}

TEST_F(BackupTest, RefusedDuringACheckAndTheTimerGoesBackAsItWas) {
    for (const bool timerWasOn : {false, true}) {
        // Starts as the opposite of the expected value, so the check fails if ResumeAutoCheck is
        // never called.
        bool running = true, resumedOn = !timerWasOn;
        BackupWindow.TransferRunning = [&] { return running; };
        // Reports whether the timer was on before the pause. That value must come back through
        // ResumeAutoCheck, so a timer that was off is not switched on.
        BackupWindow.PauseAutoCheck = [&] { return timerWasOn; };
        BackupWindow.ResumeAutoCheck = [&](bool on) { resumedOn = on; };
        const BackupResult refused = CopyDataFiles(profile_.file("Manual"), true);
        EXPECT_TRUE(refused.Refused);
        EXPECT_EQ(refused.Failure(), MessageTexts[34]);
        // The refused call has to put the timer back as well, not just the one that copies.
        EXPECT_EQ(resumedOn, timerWasOn);
        running = false;
        resumedOn = !timerWasOn;
        EXPECT_TRUE(CopyDataFiles(profile_.file("Manual"), true).Done());
        EXPECT_EQ(resumedOn, timerWasOn);
    }
}

TEST_F(BackupTest, AFileThatCannotBeCopiedIsNamedAndTheDayIsNotStored) {
    SaveBackupSettings(profile_.path(), 1, -1, false);
    profile_.write("Contact.dat", "contacts");
    fs::permissions(profile_.file("Contact.dat"), fs::perms::none);
    std::string failure;
    // Asked for instead of assumed, because root can read the file in spite of its permissions and
    // the backup then succeeds.
    const bool unreadable = ::access(profile_.file("Contact.dat").c_str(), R_OK) != 0;
    EXPECT_EQ(RunBackup(profile_.path(), Today, failure), !unreadable);
    if (unreadable) { // root reads every file
        EXPECT_NE(failure.find("Contact.dat"), std::string::npos) << failure;
        // With the day not stored, a failed backup does not count as done in the schedule.
        EXPECT_EQ(LoadBackupSettings(profile_.path()).LastDay, 0);
    }
    fs::permissions(profile_.file("Contact.dat"), fs::perms::owner_all);
}

TEST_F(BackupTest, TheProfileFolderItselfIsNoTarget) {
    StoreMails({test::FolderMail("Inbox\\", 1)});
    SafeSaveMailHead();
    const std::string body = profile_.read("Mail.dat");
    // The second spelling leads to the same folder, so comparing the path texts would not be
    // enough to recognise it.
    for (const std::string& target : {profile_.path(), profile_.path() + "/./"}) {
        const BackupResult result = CopyDataFiles(target, false);
        EXPECT_FALSE(result.Done());
        EXPECT_NE(result.Failure().find("profile folder itself"), std::string::npos) << result.Failure();
    }
    // Mail filed afterwards reaches the file the index names.
    StoreMails({test::FolderMail("Inbox\\", 2)});
    SafeSaveMailHead();
    ClearMailHeadList();
    MailFileStream.Close();
    LoadMailHeadList();
    OpenMailFileStream();
    // The old bytes must still stand at the front with the new mail behind them, which shows that
    // the session went on writing to the same file after the refusal.
    EXPECT_EQ(profile_.read("Mail.dat").substr(0, body.size()), body);
    ExpectTextsWhole();
}

} // namespace
} // namespace zora
