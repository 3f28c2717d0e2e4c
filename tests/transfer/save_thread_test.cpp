// The save threads as the check runs them: many at once, counted for the
// account being checked, queueing deletions, failing without losing count,
// and waited for by the close and the logout.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/list_handover.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/transfer/filing_fixture.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/check_run.h"
#include "transfer/index_group_save.h"
#include "transfer/save_thread.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class SaveThreadTest : public test::FilingTest {};

// Mail of many shapes: text, multipart with files, forwarded mail, inline
// html, receipts, priorities, lines of dots, no To.
std::string VariedMail(int n) {
    // The remainders of n choose the shape. 36 is divisible by 3, 4 and 9: it is multipart, has no
    // To or Cc and asks for a receipt, with X-Priority 2 and minute 46. 1 is plain text with
    // recipients, also with X-Priority 2, and minute 11. Multiples of 9 are multiples of 3 too, so
    // only multipart mails ask for receipts. The minute stays within 10 to 59 and so has two
    // digits.
    const std::string s = std::to_string(n);
    std::string headers = "From: \"Sender " + std::to_string(n % 13) + "\" <s" + std::to_string(n % 13) +
                          "@example.com>\nSubject: Mail " + s + "\nMessage-ID: <m" + s +
                          "@example.com>\nDate: Mon, 21 Dec 2026 10:" + std::to_string(10 + n % 50) +
                          ":00 +0000\nX-Priority: " + std::to_string(1 + n % 5) + "\n";
    if (n % 4 != 0) headers += "To: Me@Example.org, other" + s + "@example.com\nCc: cc@example.com\n";
    if (n % 9 == 0) headers += "Disposition-Notification-To: s@example.com\n";
    if (n % 3 != 0) return test::Mail(headers, "line " + s + "\n.\n..dots\n");
    return test::Mail(
        headers + "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n",
        "--b\nContent-Type: text/plain\n\ntext " + s +
            "\n"
            "--b\nContent-Type: text/html\nContent-Disposition: inline; filename=\"v.html\"\n\n<p>" +
            s +
            "</p>\n"
            "--b\nContent-Type: image/gif\nContent-Disposition: attachment; filename=\"logo\"\n\nGIF\n"
            "--b\nContent-Type: message/rfc822\n\nFrom: x@example.com\nSubject: inner\n\ninner\n"
            "--b--\n");
}

// Each filed mail by its server id: its record without the filing-time
// prefix of the Id and without its place in the body file, and its text.
std::map<std::string, std::pair<std::string, std::string>> FiledMails() {
    std::map<std::string, std::pair<std::string, std::string>> filed;
    for (TMailFile record : test::IndexRecords()) {
        // Read before the positions are zeroed below, as they say where the text lies in the body
        // file.
        const std::string text = ReadStoredMessageRaw(record);
        // The first dash ends the prefix. An Id without a dash stays whole, as npos + 1 wraps to
        // 0.
        record.Id = record.Id.substr(record.Id.find('-') + 1);
        record.StartPos = record.EndPos = record.ViewStartPos = 0;
        // Threads finish in no fixed order, so mails are matched by server id and not by position.
        // Two records with one id would leave one entry, which the caller's size checks show.
        filed[record.ServerUid] = {test::Describe(record), text};
    }
    return filed;
}

// Files the same 500 mails twice, each pass with a profile, index and body file of its own, and
// compares what the passes read back. The order in which threads file may differ between passes,
// so the content of each mail counts and its place does not.
TEST_F(SaveThreadTest, SavingTheIndexOncePerAccountFilesTheSameAsSavingAfterEveryMail) {
    constexpr int kMails = 500;
    std::map<bool, std::map<std::string, std::pair<std::string, std::string>>> filed;
    for (const bool oncePerAccount : {false, true}) {
        test::TempDir profile;
        UserFolder = profile.path() + "/";
        ClearMailHeadList();
        LoadMailHeadList();
        OpenMailFileStream();
        ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = oncePerAccount; });
        SaveThreadsFinished = 0;
        std::vector<SaveMThread*> threads;
        for (int n = 0; n < kMails; ++n)
            threads.push_back(NewSaveThread(VariedMail(n), "uid" + std::to_string(n), n + 1));
        RunSaveThreads(threads);
        EXPECT_EQ(SaveThreadsFinished, kMails);
        EXPECT_FALSE(CheckFailed) << testing::PrintToString(window_.Log());

        // Saved after every mail, or only by the account's end.
        EXPECT_EQ(std::filesystem::exists(profile.file("MailHead.dat")), !oncePerAccount);
        ChkMThread run;
        run.IndexChanged = true;
        SaveMailHeadListAfterCheck(run);
        // Dropping the index and loading it again makes the comparison use what was saved, not the
        // records still in memory.
        ClearMailHeadList();
        LoadMailHeadList();
        filed[oncePerAccount] = FiledMails();
        MailFileStream.Close();
    }
    ASSERT_EQ(filed[false].size(), static_cast<std::size_t>(kMails));
    std::vector<std::string> differing;
    // A uid the second pass lacks is inserted here as a pair of empty strings and so counts as
    // differing. The size check at the end then shows uids that only the second pass has.
    for (const auto& [uid, mail] : filed[false])
        if (filed[true][uid] != mail) differing.push_back(uid);
    // front() is reached only when the check fails, as the streamed text is not evaluated
    // otherwise; an empty list has no front.
    EXPECT_TRUE(differing.empty()) << differing.size() << " differ, as " << differing.front() << ":\n"
                                   << filed[false][differing.front()].first << "against\n"
                                   << filed[true][differing.front()].first;
    EXPECT_EQ(filed[true].size(), static_cast<std::size_t>(kMails));
}

// The server ids of the records in "MailHead.dat", read beside the index in memory.
std::set<std::string> SavedUids() {
    MailIndexList saved;
    const std::string path = UserFolder + "MailHead.dat";
    if (std::filesystem::exists(path)) saved.SetText(ReadFileToString(path));
    std::set<std::string> uids;
    for (const std::size_t r : saved.Records())
        uids.insert(DecodeStoreLine(saved[r + index_line::ServerUid]));
    return uids;
}

// Compares file and memory step by step: "a" is saved at once with an interval of 0, "b" and "c"
// stay in memory under an interval of an hour until the account's end writes them, and "d" waits
// despite an interval of 0, because the setting comes before the interval.
TEST_F(SaveThreadTest, OneIndexSaveCoversTheMailsFiledSinceTheLast) {
    const auto interval = IndexGroupInterval;
    const auto file = [&](const std::string& uid) {
        RunSaveThreads({NewSaveThread(test::Mail("From: a@example.org\nSubject: " + uid + "\n"), uid)});
    };
    ChkMThread run;
    run.IndexChanged = true;

    IndexGroupInterval = 0ms;
    file("a");
    EXPECT_THAT(SavedUids(), ElementsAre("a"));
    // Filed within the interval, they wait for the next save due, or the account's end.
    IndexGroupInterval = 1h;
    file("b");
    file("c");
    EXPECT_THAT(SavedUids(), ElementsAre("a"));
    EXPECT_EQ(test::IndexRecords().size(), 3u);
    SaveMailHeadListAfterCheck(run);
    EXPECT_THAT(SavedUids(), ElementsAre("a", "b", "c"));

    // Saved once per account, no save is ever due during it.
    IndexGroupInterval = 0ms;
    ChangeSettings([](Settings& s) { s.SaveStoreOncePerAccount = true; });
    file("d");
    EXPECT_THAT(SavedUids(), ElementsAre("a", "b", "c"));
    run.IndexChanged = true;
    SaveMailHeadListAfterCheck(run);
    EXPECT_THAT(SavedUids(), ElementsAre("a", "b", "c", "d"));
    IndexGroupInterval = interval;
}

TEST_F(SaveThreadTest, OnlyTheAccountBeingCheckedCountsAndQueuesDeletions) {
    // With mail left on the server nothing would be queued for either thread, and the empty list
    // below would prove nothing.
    account_.LeaveOnServer = false;
    SaveMThread* late = NewSaveThread(test::Mail("From: a@example.org\nSubject: late\n"), "old", 4);
    // The stamp ties a thread to its check. With another stamp the mail is filed, but message
    // number 4 is not queued and the counter stays 0, so a late thread neither adds to the count
    // of the account now being checked nor deletes by number from its server.
    late->RunStamp = "46012.25"; // an earlier account's check
    RunSaveThreads({late});
    EXPECT_EQ(SaveThreadsFinished, 0);
    EXPECT_EQ(ServerDeleteList.Count(), 0u);
    EXPECT_EQ(test::IndexRecords().size(), 1u); // filed all the same

    RunSaveThreads({NewSaveThread(test::Mail("From: a@example.org\nSubject: now\n"), "new", 5)});
    EXPECT_EQ(SaveThreadsFinished, 1);
    EXPECT_THAT(ServerDeleteList.Lines(), ElementsAre("5"));
}

// Only the first case queues a deletion. Each of the others changes one condition of it, so any
// single one of them is enough to keep the mail.
TEST_F(SaveThreadTest, AMailLeavesTheServerOnlyWhenTheAccountKeepsNothingThere) {
    const struct {
        const char* what;
        int protocol;
        bool leaveOnServer;
        bool checkMode;
        bool preview;
        bool deleted;
    } cases[] = {
        {"POP3 keeping nothing", 0, false, false, false, true},
        {"POP3 leaving mail on the server", 0, true, false, false, false},
        {"headers first for the run", 0, false, true, false, false},
        {"the account's preview", 0, false, false, true, false},
        {"IMAP", 1, false, false, false, false},
    };
    int msgNo = 0;
    for (const auto& c : cases) {
        ++msgNo;
        ServerDeleteList.Clear();
        account_.Protocol = c.protocol;
        account_.LeaveOnServer = c.leaveOnServer;
        account_.PreviewHeaders = c.preview;
        SaveMThread* thread = NewSaveThread(test::Mail("From: a@example.org\nSubject: s\n"),
                                            "u" + std::to_string(msgNo), msgNo);
        thread->CheckMode = c.checkMode;
        RunSaveThreads({thread});
        EXPECT_EQ(ServerDeleteList.Lines(),
                  c.deleted ? std::vector<std::string>{std::to_string(msgNo)} : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(SaveThreadTest, AFailureIsLoggedFilesNothingAndStillCounts) {
    account_.LeaveOnServer = false;
    // The mail asks for a receipt and deletion is on, so a successful save would leave traces in
    // the lists checked below. The log is expected to show the subject still encoded, as it came.
    const std::string mail =
        test::Mail("From: \"Ann\" <ann@example.org>\nSubject: =?utf-8?q?gr=C3=BC=C3=9Fe?=\n"
                   "Disposition-Notification-To: ann@example.org\n");
    const struct {
        const char* what;
        void (*breakStore)();
    } cases[] = {
        {"the body file cannot be written", [] { MailFileStream.Close(); }},
        {"the index is not open", [] { ClearMailHeadList(); }},
    };
    // The counter runs on over both cases and is expected to be 1 and then 2. CheckFailed is
    // cleared each time, or the first failure would answer for the second.
    int n = 0;
    for (const auto& c : cases) {
        CheckFailed = false;
        // Both are opened afresh, since the case before may have closed one; only then is the one
        // part broken.
        LoadMailHeadList();
        OpenMailFileStream();
        c.breakStore();
        RunSaveThreads({NewSaveThread(mail, "u", ++n)});
        EXPECT_EQ(SaveThreadsFinished, n) << c.what;
        EXPECT_TRUE(CheckFailed) << c.what;
        EXPECT_TRUE(
            window_.Logged("Could not save: Home: =?utf-8?q?gr=C3=BC=C3=9Fe?= (\"Ann\" <ann@example.org>)"))
            << c.what;
        EXPECT_EQ(ServerDeleteList.Count(), 0u) << c.what; // a mail not filed stays on the server
        EXPECT_EQ(UnreadList.Count(), 0u) << c.what;
        EXPECT_EQ(PendingListRows.Count(), 0u) << c.what;
        EXPECT_EQ(TickerItems.Count(), 0u) << c.what;
        EXPECT_EQ(NewMailCounts.Count(), 0u) << c.what;
        EXPECT_EQ(ReceiptList.Count(), 0u) << c.what;
        LoadMailHeadList();
        EXPECT_TRUE(test::IndexRecords().empty()) << c.what;
    }
}

TEST_F(SaveThreadTest, AClosingProgramFilesNothingMoreButCounts) {
    ProgramClosing = true;
    RunSaveThreads({NewSaveThread(test::Mail("From: a@example.org\nSubject: s\n"), "u")});
    EXPECT_EQ(SaveThreadsFinished, 1);
    EXPECT_TRUE(test::IndexRecords().empty());
    EXPECT_FALSE(CheckFailed);
}

TEST_F(SaveThreadTest, TheFolderCaptionChangesOnTheMainThreadOnly) {
    AddFolderSettings("Inbox\\");
    RebuildFolderTree();
    FolderNode* inbox = FindFolderNode("Inbox\\");
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->Caption, "Inbox (0/0)");

    SaveMThread* seen = NewSaveThread(test::Mail("From: a@example.org\nSubject: seen\n"), "u2");
    seen->SeenOnServer = true;
    RunSaveThreads({NewSaveThread(test::Mail("From: a@example.org\nSubject: new\n"), "u1"), seen});
    // The threads have ended, yet the caption stands: they only post the change, and it shows once
    // the main thread applies it. Of the two mails one is unread, hence 1/2.
    EXPECT_EQ(inbox->Caption, "Inbox (0/0)");
    ApplyPostedFolderCaptionChanges();
    EXPECT_EQ(inbox->Caption, "Inbox (1/2)"); // the mail the server has seen counts as read
}

TEST_F(SaveThreadTest, CloseAndLogoutWaitForRunningSaveThreads) {
    constexpr int kThreads = 5;
    std::thread blocker;
    {
        // The threads reach their final phase while the lock is held.
        std::promise<void> held;
        blocker = std::thread([&held] {
            LockGuard counting(SaveCountLock);
            held.set_value();
            std::this_thread::sleep_for(200ms);
        });
        // Waits until the lock is surely held. The save threads started next cannot finish
        // counting until the blocker lets go, after about 200 ms, so the wait for the workers
        // meets threads that are still running.
        held.get_future().wait();
    }
    for (int n = 0; n < kThreads; ++n)
        NewSaveThread(test::Mail("From: a@example.org\nSubject: s\n"), "u" + std::to_string(n))->Start();
    // As the close and the logout do: stop, wait for the workers, release the lists.
    ProgramClosing = true;
    WaitForWorkers([] { RunMainThreadTasks(); });
    EXPECT_EQ(RunningWorkerCount(), 0u);
    {
        LockGuard counting(SaveCountLock);
        EXPECT_EQ(SaveThreadsFinished, kThreads);
    }
    // Released only now that no worker is left, since a running save thread would still use the
    // index, the body file and the lists.
    ClearMailHeadList();
    MailFileStream.Close();
    FreeGlobalLists();
    // A std::thread destroyed while still joinable ends the program.
    blocker.join();
}

} // namespace
} // namespace zora
