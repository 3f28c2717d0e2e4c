// The outbox run against the SMTP peer: mails queued in the to-send folders
// of two accounts go out through their own accounts, each recipient once and
// no copy showing a Bcc; a refused mail stays queued with the server's answer
// in the log; a mail deleted meanwhile is skipped; a cancel ends the run.

#include "core/main_thread_queue.h"
#include "maillib/message.h"
#include "store/mail_moves.h"
#include "tests/support/peers.h"
#include "tests/support/silent_peer.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/account_list.h"
#include "transfer/outbox_send.h"
#include "transfer/send_jobs.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerRecipient;
using test::ReceivedMailsTo;

// The report as the jobs drive it, recorded.
class RecordedReport : public SendReportView {
public:
    // The job number handed out is the panel's index in windows: the first panel is job 0, the
    // next job 1. The cancel test counts on this when it works out the number of the running job.
    int NewPanel(const std::string&, const std::string&, int windowIndex, const std::string&) override {
        windows.push_back(windowIndex);
        return static_cast<int>(windows.size()) - 1;
    }
    // Both status calls add to the same list, so its growth is the tests' sign that a job has got
    // under way.
    void SetJobTexts(int, const std::string&, const std::string& status, const std::string&) override {
        statuses.push_back(status);
    }
    void SetJobStatus(int, const std::string& status) override { statuses.push_back(status); }
    void SetJobProgress(int, long long, long long) override {}
    void EndJob(int job) override { ended.push_back(job); }

    std::vector<int> windows;
    std::vector<std::string> statuses;
    std::vector<int> ended;
};

class OutboxTest : public test::SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        SetMainThread();
        SetSendReportView(&report_);
    }
    // The view is taken back before the base class cleans up, because report_ is a member and dies
    // with the fixture.
    void TearDown() override {
        SetSendReportView(nullptr);
        SendTest::TearDown();
    }

    // An ASSERT in a helper leaves only the helper, so the test itself runs on after a mail that
    // could not be stored.
    void Queue(ComposedMail composed) { ASSERT_EQ(StoreComposedMail(composed, StoreTarget::ToSend), ""); }

    // The callbacks hold this and write into the fixture, which must therefore outlive the run.
    // RunEnded sets the counts before ended_, the flag that WaitForRun watches.
    OutboxRunWindow Window() {
        OutboxRunWindow w;
        w.AddLogLine = [this](const std::string& line) { log_.push_back(line); };
        w.MailMoved = [this] { ++moved_; };
        w.RunEnded = [this](int sent, int failed, const std::string&) {
            sent_ = sent;
            failed_ = failed;
            ended_ = true;
        };
        return w;
    }

    // Runs the main thread's tasks until the run ended, with a step run each
    // round while it returns false.
    void WaitForRun(const std::function<bool()>& step = {}) {
        // No step counts as a finished step, since calling an empty std::function would throw.
        bool stepDone = !step;
        // A run that hangs fails at the assertion below after 60 seconds instead of blocking the
        // test program.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended_ && std::chrono::steady_clock::now() < limit) {
            RunMainThreadTasks();
            if (!stepDone) stepDone = step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(ended_);
    }

    // Records marked Deleted are left out and the index order is kept, which the cancel test uses
    // to pick a mail by position.
    std::vector<TMailFile> InFolder(const std::string& folder) {
        std::vector<TMailFile> out;
        for (const TMailFile& m : test::IndexRecords())
            if (m.Folder == folder && !m.Deleted) out.push_back(m);
        return out;
    }

    RecordedReport report_;
    std::vector<std::string> log_;
    int sent_ = -1, failed_ = -1;
    int moved_ = 0; // the status bar's count shown again
    bool ended_ = false;
};

// Looks at the header block alone, up to the first blank line, so an address in the body does not
// count. Without a blank line find gives npos and the whole text is searched.
bool ShowsAddress(const std::string& data, const std::string& address) {
    const std::size_t end = data.find("\r\n\r\n");
    return data.substr(0, end).find(address) != std::string::npos;
}

TEST_F(OutboxTest, TwoAccountsEachRecipientOnceRefusalStaysQueuedAndLogged) {
    AddAccount("Work", "work@zora.test");
    AddAccount("Home", "home@zora.test");
    const std::string a = PeerRecipient("a"), b = PeerRecipient("b"), c = PeerRecipient("c"),
                      d = PeerRecipient("d"), e = PeerRecipient("e"), refused = PeerRecipient("reject");
    // The doubled separator leaves an empty entry between two recipients, which must not become a
    // recipient. The body has lines of a single dot, which would end the mail early on the SMTP
    // connection if they were sent as they are.
    Queue(Composed("Work", a + ";;  " + b, c, d, "one\r\n.\r\n..two\r\n.\r\nend\r\n"));
    Queue(Composed("Home", refused));
    Queue(Composed("Home", e));
    // The mail with a Bcc is queued as two records. With the two of Home that makes four, which
    // the counts below split into 3 sent and 1 failed.
    ASSERT_EQ(InFolder("Work\\To send\\").size(), 2u);

    ASSERT_TRUE(StartSendAll(Window()));
    EXPECT_FALSE(StartSendAll(Window())); // one run at a time
    WaitForRun();

    for (const std::string& r : {a, b, c, d, e}) {
        SCOPED_TRACE(r);
        const auto mails = ReceivedMailsTo(r);
        ASSERT_EQ(mails.size(), 1u);
        // The Bcc address d must not show in the headers of any copy, its own included.
        EXPECT_FALSE(ShowsAddress(mails[0].data, d));
        EXPECT_EQ(mails[0].data.find("Bcc:"), std::string::npos);
    }
    EXPECT_EQ(ReceivedMailsTo(e)[0].mailFrom, "home@zora.test");
    EXPECT_EQ(ReceivedMailsTo(a)[0].mailFrom, "work@zora.test");
    // The stored body's dot lines arrive as written.
    EXPECT_NE(ReceivedMailsTo(a)[0].data.find("\r\none\r\n.\r\n..two\r\n.\r\nend\r\n"), std::string::npos);
    EXPECT_TRUE(ReceivedMailsTo(refused).empty());

    EXPECT_EQ(sent_, 3);
    EXPECT_EQ(failed_, 1);
    EXPECT_EQ(moved_, 3);
    // One line for the refusal, with the address and the server's code, and one with the totals.
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[0].find(refused), std::string::npos);
    EXPECT_NE(log_[0].find("550"), std::string::npos) << log_[0];
    EXPECT_NE(log_[1].find("3 sent, 1 not sent"), std::string::npos);

    const auto stillQueued = InFolder("Home\\To send\\");
    ASSERT_EQ(stillQueued.size(), 1u);
    EXPECT_EQ(stillQueued[0].ToAddress, refused);
    ASSERT_EQ(InFolder("Work\\Sent\\").size(), 2u);
    ASSERT_EQ(InFolder("Home\\Sent\\").size(), 1u);
    for (const TMailFile& m : InFolder("Work\\Sent\\")) {
        EXPECT_EQ(m.OrigFolder, "Work\\To send\\");
        EXPECT_EQ(m.SyncState, 3);
    }
    EXPECT_TRUE(InFolder("Work\\To send\\").empty());
    // Both accounts share one panel, which belongs to no window index (-1) and is ended once, as
    // job 0.
    EXPECT_EQ(report_.windows, std::vector<int>{-1});
    EXPECT_EQ(report_.ended, std::vector<int>{0});
}

TEST_F(OutboxTest, TheRecordsOwnAccountSendsNotTheFirstWithItsAddress) {
    TMailAccount first = AddAccount("First", "same@zora.test");
    // Both accounts have the same address, but the first points at a closed port. Picking the
    // account by address could reach that one and fail, so the mail arrives only if the record's
    // account name decides.
    first.SmtpPort = test::ClosedPort();
    StoreAccount(first);
    AddAccount("Second", "same@zora.test");
    const std::string to = PeerRecipient("own");
    Queue(Composed("Second", to));
    ASSERT_TRUE(StartSendAll(Window()));
    WaitForRun();
    EXPECT_EQ(ReceivedMailsTo(to).size(), 1u);
    EXPECT_EQ(sent_, 1);
}

TEST_F(OutboxTest, AMailDeletedBeforeItsTurnIsSkippedAndCancelEndsTheRun) {
    test::SilentPeer silent;
    TMailAccount slow = AddAccount("Slow", "slow@zora.test");
    slow.SmtpPort = silent.Port();
    // Short enough for the mail to the silent server to give up within the test; it is the one
    // failure counted below.
    slow.Timeout = 1500;
    StoreAccount(slow);
    AddAccount("Fast", "fast@zora.test");
    const std::string late = PeerRecipient("late"), gone = PeerRecipient("gone"),
                      first = PeerRecipient("first");
    Queue(Composed("Fast", late));
    Queue(Composed("Fast", gone));
    Queue(Composed("Slow", first)); // newest: at the top, sent first
    // New mails stand at the top of the index and "gone" was queued after "late", so it is entry
    // 0. The assertion checks this before the record is used for deleting.
    const TMailFile goneRecord = InFolder("Fast\\To send\\")[0];
    ASSERT_EQ(goneRecord.ToAddress, gone);

    ASSERT_TRUE(StartSendAll(Window()));
    // While the first mail waits on the silent server, the second is deleted.
    WaitForRun([&] {
        // Returning false has WaitForRun ask again next round. The first status shows that the run
        // has begun, so the deletion hits a run that already has its list of mails.
        if (report_.statuses.empty()) return false;
        DeleteStoredMail(goneRecord);
        return true;
    });
    EXPECT_EQ(ReceivedMailsTo(gone).size(), 0u);
    EXPECT_EQ(ReceivedMailsTo(late).size(), 1u);
    // The deleted mail counts neither as sent nor as failed.
    EXPECT_EQ(sent_, 1);
    EXPECT_EQ(failed_, 1);

    // Cancel cuts the wait on the silent server, and nothing after it goes.
    slow.Timeout = 120000;
    StoreAccount(slow);
    // Without this reset WaitForRun would return at once on the first run's flag.
    ended_ = false;
    log_.clear();
    const std::string after = PeerRecipient("after");
    Queue(Composed("Fast", after));
    Queue(Composed("Slow", PeerRecipient("second")));
    ASSERT_TRUE(StartSendAll(Window()));
    // The statuses of the first run are still in the list, so the step waits for growth beyond
    // this count and not for a non-empty list.
    const std::size_t seen = report_.statuses.size();
    WaitForRun([&] {
        if (report_.statuses.size() == seen) return false;
        CancelSendJob(static_cast<int>(report_.windows.size()) - 1);
        return true;
    });
    EXPECT_EQ(sent_, 0);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[0].find("cancelled"), std::string::npos) << log_[0];
    EXPECT_NE(log_[1].find("(cancelled)"), std::string::npos);
    EXPECT_TRUE(ReceivedMailsTo(after).empty());
    // The mail behind the cancelled one was not tried and stays queued.
    EXPECT_EQ(InFolder("Fast\\To send\\").size(), 1u);
}

} // namespace
} // namespace zora
