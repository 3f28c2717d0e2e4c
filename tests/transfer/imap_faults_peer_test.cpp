// The IMAP check against dovecot when things go wrong: the connection cut at
// several points, the process killed in the middle of a check. Whatever
// happened, the checks that follow leave every message exactly once in the
// local tree and on the server.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "store/body_store.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/support/peers.h"
#include "tests/tools/headless_check.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/check_faults_fixture.h"
#include "tests/transfer/imap_server.h"
#include "transfer/imap_keys.h"
#include "transfer/leading_dots.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

class ImapFaultsTest : public test::CheckFaultsTest {
protected:
    // A dovecot user whose INBOX holds `count` mails, and an account of it.
    TMailAccount MailboxWith(const std::string& tag, int count, test::MailUser& user) {
        user = test::NewMailUser(tag);
        {
            test::ImapServer server(user);
            server.Create("Box1");
            for (int n = 1; n <= count; ++n)
                server.Append("INBOX", test::FaultMailBytes(tag, n));
        }
        return test::DovecotImapAccount(tag, user.name, user.password, false);
    }

    // The account stored as one that reaches the server through a proxy
    // cutting its first session as asked, while the proxy lives.
    static std::unique_ptr<test::CutProxy> ThroughCutProxy(const TMailAccount& account,
                                                           test::CutOptions cut) {
        cut.cutSessions = 1;
        auto proxy = std::make_unique<test::CutProxy>(test::PeerPort("IMAP_PORT"), cut);
        TMailAccount cutAccount = account;
        cutAccount.IncomingHost = test::PeerValue("HOST");
        cutAccount.IncomingPort = proxy->port();
        test::AddAccountWithFolders(cutAccount);
        return proxy;
    }

    // Each mail of the tag is on the server once, in INBOX or in Box1.
    static void ExpectOnServerOnce(const test::MailUser& user, const std::string& tag, int count) {
        test::ImapServer server(user);
        std::map<std::string, int> seen;
        for (const char* mailbox : {"INBOX", "Box1"})
            for (const auto& [uid, message] : server.Messages(mailbox, true)) {
                if (message.State == "3" || message.State == "4") continue; // about to be expunged
                for (const std::string& id : test::MessageIdsIn({message.Bytes}))
                    ++seen[id];
            }
        for (int n = 1; n <= count; ++n)
            EXPECT_EQ(seen[test::FaultMailMessageId(tag, n)], 1) << "mail " << n << " on the server";
    }
};

struct CutCase {
    const char* name;
    long long cutServer; // bytes from the server before the cut; -1: a cut inside mail `inMail`
    int inMail;
    bool reset;
    bool leaveOnServer;
};

// A cut at login, in the listing, inside a message and after some of them;
// an account that deletes what it knows; a local move waiting for the
// server. The next check files what the cut one did not, once.
TEST_F(ImapFaultsTest, ACutConnectionIsMadeGoodByTheNextCheck) {
    constexpr int Mails = 8;
    const CutCase cases[] = {
        {"greeting", 20, 0, false, true},     {"login", 300, 0, true, true},
        {"listing", 900, 0, false, true},     {"first mail", -1, 1, true, true},
        {"fourth mail", -1, 4, false, false}, {"last mail", -1, 8, true, false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::string("imapcut") + std::to_string(&c - cases);
        test::MailUser user;
        TMailAccount account = MailboxWith(tag, Mails, user);
        account.LeaveOnServer = c.leaveOnServer;
        test::AddAccountWithFolders(account);
        const std::string inbox = MailboxFolder(account, "INBOX", '.');
        const long long mail = static_cast<long long>(test::FaultMailBytes(tag, 1).size());
        test::CutOptions cut;
        // About 1 KB of protocol (login, listing, sizes) precede the first
        // message; each fetch adds far less than half a message.
        cut.cutServer = c.cutServer >= 0 ? c.cutServer : 1200 + (c.inMail - 1) * (mail + 200) + mail / 2;
        cut.reset = c.reset;
        const auto proxy = ThroughCutProxy(account, cut);

        const test::HeadlessCheckResult cutCheck = test::RunHeadlessCheck(account.Name);
        EXPECT_TRUE(cutCheck.checkFailed || cutCheck.connectFailed) << Describe(cutCheck);
        EXPECT_LE(Filed(account.Name).size(), static_cast<std::size_t>(Mails));
        ExpectOnServerOnce(user, tag, Mails);

        test::AddAccountWithFolders(account);
        const test::HeadlessCheckResult next = test::RunHeadlessCheck(account.Name);
        EXPECT_FALSE(next.checkFailed) << Describe(next);
        ExpectEachFiledOnce(account.Name, inbox, Mails);
        // What the cut check filed, this one has deleted as known.
        if (c.leaveOnServer) ExpectOnServerOnce(user, tag, Mails);

        // Once more from the files: nothing new, nothing twice; an account
        // that leaves nothing on the server has deleted what it filed.
        Reopen();
        EXPECT_FALSE(test::RunHeadlessCheck(account.Name).checkFailed);
        ExpectEachFiledOnce(account.Name, inbox, Mails);
        test::ImapServer server(user);
        EXPECT_EQ(server.Messages("INBOX").size(), c.leaveOnServer ? std::size_t{Mails} : 0u);
    }
}

// A local move and a locally filed mail go up while the connection is cut
// before and after the upload's commands: once the checks are through, each
// mail is once on the server and once in the tree.
TEST_F(ImapFaultsTest, ACutDuringTheUploadLeavesEachMailOnce) {
    constexpr int Mails = 3;
    for (const long long at :
         {400LL, 1100LL, 1500LL, 1900LL, 2000LL, 2050LL, 2100LL, 2150LL, 2500LL, 2600LL, 2700LL, 3200LL}) {
        SCOPED_TRACE(at);
        const std::string tag = "imapup" + std::to_string(at);
        test::MailUser user;
        TMailAccount account = MailboxWith(tag, Mails, user);
        test::AddAccountWithFolders(account);
        ASSERT_FALSE(test::RunHeadlessCheck(account.Name).checkFailed);
        const std::string inbox = MailboxFolder(account, "INBOX", '.');
        const std::string box1 = MailboxFolder(account, "Box1", '.');
        // Mail 1 moved to Box1; mail 1 of a second tag filed locally into Box1.
        {
            const auto filed = Filed(account.Name);
            const TMailFile& m = filed.at(test::FaultMailMessageId(tag, 1)).front();
            MailSelectionList moves{
                {m.From, m.Subject, FormatDayCount(m.Date), m.ToAddress, m.Folder, m.Id, true}};
            MoveSelectedMails(moves, box1);
            ASSERT_TRUE(moves.empty());
        }
        const std::string localTag = tag + "local";
        TMailFile local;
        local.Subject = "local";
        local.From = "sender1@example.org";
        local.Account = account.Name;
        local.Folder = box1;
        local.Date = 46000;
        local.Id = "46000-" + test::FaultMailMessageId(localTag, 1);
        local.SyncState = 3;
        std::string stored = test::FaultMailBytes(localTag, 1);
        StuffLeadingDots(stored);
        AppendToMailStore(local, stored);
        {
            const LockGuard head(MailHeadLock);
            AddMailRecord(local, true);
        }

        test::CutOptions cut;
        cut.cutServer = at;
        const auto proxy = ThroughCutProxy(account, cut);
        test::RunHeadlessCheck(account.Name);

        test::AddAccountWithFolders(account);
        for (int i = 0; i < 2; ++i) {
            const test::HeadlessCheckResult next = test::RunHeadlessCheck(account.Name);
            EXPECT_FALSE(next.checkFailed) << Describe(next);
        }
        const auto filed = Filed(account.Name);
        EXPECT_EQ(filed.size(), static_cast<std::size_t>(Mails) + 1);
        for (const auto& [id, records] : filed) {
            ASSERT_EQ(records.size(), 1u) << id << " filed more than once";
            const bool inBox1 =
                id == test::FaultMailMessageId(tag, 1) || id == test::FaultMailMessageId(localTag, 1);
            EXPECT_EQ(records.front().Folder, inBox1 ? box1 : inbox) << id;
        }
        ExpectOnServerOnce(user, tag, Mails);
        test::ImapServer server(user);
        EXPECT_EQ(server.Messages("Box1").size(), 2u);
    }
}

// Killed a growing while after it stored a further message body: the next
// check files what is missing, once, and nothing is lost on the server.
TEST_F(ImapFaultsTest, AKilledCheckLeavesEveryMessageFiledOnceAfterTheNext) {
    constexpr int Mails = 30;
    const std::string tag = "imapkill";
    test::MailUser user;
    TMailAccount account = MailboxWith(tag, Mails, user);
    account.LeaveOnServer = false; // what is known is deleted on the server
    test::AddAccountWithFolders(account);
    SaveSettings(UserFolder);
    test::CloseProfile();
    const std::string bodies = Program() + test::FaultsProfile + "/Mail.dat";

    int kills = 0;
    for (const auto pause : {0ms, 3ms, 10ms, 25ms, 50ms, 100ms, 200ms}) {
        const long long size = test::FileSize(bodies);
        test::CheckProcess check(Program(), account.Name);
        std::optional<std::chrono::steady_clock::time_point> grownAt;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!check.Ended() && std::chrono::steady_clock::now() < deadline) {
            if (!grownAt && test::FileSize(bodies) != size) grownAt = std::chrono::steady_clock::now();
            if (grownAt && std::chrono::steady_clock::now() >= *grownAt + pause) break;
            std::this_thread::sleep_for(100us);
        }
        if (check.Ended()) break;
        check.Kill();
        ++kills;
        // Nothing the saved index lacks is gone from the server.
        Open();
        const auto filed = Filed(account.Name);
        test::CloseProfile();
        test::ImapServer server(user);
        std::set<std::string> onServer;
        for (const auto& [uid, message] : server.Messages("INBOX", true))
            for (const std::string& id : test::MessageIdsIn({message.Bytes}))
                onServer.insert(id);
        for (int n = 1; n <= Mails; ++n)
            if (!onServer.contains(test::FaultMailMessageId(tag, n)))
                EXPECT_TRUE(filed.contains(test::FaultMailMessageId(tag, n)))
                    << "mail " << n << " deleted, not filed";
    }
    EXPECT_GT(kills, 0);

    for (int i = 0; i < 2; ++i) {
        test::CheckProcess last(Program(), account.Name);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!last.Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(last.Ended()) << "the last check did not end";
        EXPECT_TRUE(WIFEXITED(last.status()) && WEXITSTATUS(last.status()) == 0);
    }
    Open();
    ExpectEachFiledOnce(account.Name, MailboxFolder(account, "INBOX", '.'), Mails);
    test::ImapServer server(user);
    EXPECT_EQ(server.Messages("INBOX").size(), 0u) << "every filed mail deleted on the server";
}

} // namespace
} // namespace zora
