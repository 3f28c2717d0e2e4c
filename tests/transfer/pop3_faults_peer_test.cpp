// The POP3 check against dovecot when things go wrong: the connection cut
// after some messages, the process killed in the middle of a check. Whatever
// happened, the checks that follow leave every message filed exactly once,
// whole, and the server holds what the account says it should.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "tests/support/peers.h"
#include "tests/support/scripted_pop3_peer.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/headless_check.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/check_faults_fixture.h"
#include "transfer/check_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The POP3 faults on the faults profile.
class Pop3FaultsTest : public test::CheckFaultsTest {
protected:
    // A dovecot user holding `count` mails, and an account of it.
    TMailAccount MailboxWith(const std::string& tag, int count, test::MailUser& user) {
        user = test::NewMailUser(tag);
        for (int n = 1; n <= count; ++n)
            test::DeliverMessage(user.maildir, test::FaultMailBytes(tag, n));
        return test::DovecotPop3Account(tag, user.name, user.password, false);
    }
    static void ExpectEachFiledOnce(const TMailAccount& account, int count) {
        CheckFaultsTest::ExpectEachFiledOnce(account.Name, account.IncomingFolder, count);
    }
};

struct CutCase {
    int messagesBefore; // whole messages that reach the client before the cut
    bool reset;         // the cut as a TCP reset rather than a close
    bool leaveOnServer;
    bool saveIndexOnce; // the index saved once per account, not after each mail
};

TEST_F(Pop3FaultsTest, ACutConnectionIsMadeGoodByTheNextCheck) {
    constexpr int Mails = 8;
    const std::vector<CutCase> cases = {
        {0, false, false, false}, {1, true, false, false}, {3, false, false, true},
        {7, true, false, false},  {2, false, true, false}, {5, true, true, true},
    };
    for (const CutCase& c : cases) {
        const std::string tag = "cut" + std::to_string(c.messagesBefore) + (c.reset ? "r" : "c") +
                                (c.leaveOnServer ? "l" : "d") + (c.saveIndexOnce ? "o" : "e");
        SCOPED_TRACE(tag);
        ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = c.saveIndexOnce; });
        test::MailUser user;
        TMailAccount account = MailboxWith(tag, Mails, user);
        account.LeaveOnServer = c.leaveOnServer;
        // The server's lines before the first message (greeting, capabilities,
        // login, STAT, UIDL, LIST) and around each one weigh far less than half
        // a message. Dovecot takes RETR pipelined: when the cut comes, the
        // retrievals of the messages after it are on their way.
        const long long mail = static_cast<long long>(test::FaultMailBytes(tag, 1).size());
        const long long before = 600, around = 60;
        test::CutOptions cut;
        cut.cutServer = before + c.messagesBefore * (mail + around) + mail / 2;
        cut.reset = c.reset;
        cut.cutSessions = 1;
        test::CutProxy proxy(test::PeerPort("POP3_PORT"), cut);
        account.IncomingPort = proxy.port();
        test::AddAccountWithFolders(account);

        const test::HeadlessCheckResult cutCheck = test::RunHeadlessCheck(account.Name);
        EXPECT_TRUE(cutCheck.checkFailed) << Describe(cutCheck);
        EXPECT_EQ(Filed(account.Name).size(), static_cast<std::size_t>(c.messagesBefore))
            << Describe(cutCheck);
        EXPECT_EQ(test::MaildirMessages(user.maildir).size(), static_cast<std::size_t>(Mails))
            << "deleted on the server by a check that did not end";

        const test::HeadlessCheckResult next = test::RunHeadlessCheck(account.Name);
        EXPECT_FALSE(next.checkFailed) << Describe(next);
        EXPECT_EQ(next.downloadQuestions, 0);
        ExpectEachFiledOnce(account, Mails);
        EXPECT_EQ(test::MaildirMessages(user.maildir).size(), c.leaveOnServer ? std::size_t{Mails} : 0u);

        // Once more from the files: nothing new, nothing twice.
        Reopen();
        ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = c.saveIndexOnce; });
        EXPECT_FALSE(test::RunHeadlessCheck(account.Name).checkFailed);
        ExpectEachFiledOnce(account, Mails);
    }
}

// A server that refuses DELE ends the run with a failure; the mails filed
// before it are still unread after the profile is read again.
TEST_F(Pop3FaultsTest, MailsFiledBeforeARefusedDeleteStayUnreadAfterARestart) {
    constexpr int Mails = 2;
    test::ScriptedPop3Peer server({{"CAPA", "-ERR\r\n"},
                                   {"USER", "+OK\r\n"},
                                   {"PASS", "+OK\r\n"},
                                   {"STAT", "+OK 2 2000\r\n"},
                                   {"UIDL", "+OK\r\n1 refused-1\r\n2 refused-2\r\n.\r\n"},
                                   {"LIST", "+OK\r\n1 1000\r\n2 1000\r\n.\r\n"},
                                   {"RETR", "+OK\r\n" + test::FaultMailBytes("refused", 1) + ".\r\n"},
                                   {"DELE", "-ERR permission denied\r\n"}});
    TMailAccount account = test::DovecotPop3Account("Refused", "u", "p", false);
    account.IncomingHost = "127.0.0.1";
    account.IncomingPort = server.Port();
    account.LeaveOnServer = false; // every downloaded mail is deleted at the end
    test::AddAccountWithFolders(account);

    const test::HeadlessCheckResult check = test::RunHeadlessCheck(account.Name);
    EXPECT_TRUE(check.checkFailed) << Describe(check);

    Reopen();
    std::vector<TMailFile> filed;
    for (const auto& [id, mails] : Filed(account.Name)) // both numbers hold the same mail
        filed.insert(filed.end(), mails.begin(), mails.end());
    ASSERT_EQ(filed.size(), static_cast<std::size_t>(Mails)) << Describe(check);
    for (const TMailFile& m : filed)
        EXPECT_TRUE(FindUnread(m.Subject, m.From, FormatDayCount(m.Date), m.Id, false)) << m.ServerUid;
    EXPECT_EQ(UnreadList.Count(), UnreadGroupLines * Mails);
}

std::size_t MaildirCount(const std::string& maildir) {
    std::size_t count = 0;
    for (const char* sub : {"cur", "new"})
        for (const auto& entry : fs::directory_iterator(fs::path(maildir) / sub))
            count += entry.is_regular_file() ? 1 : 0;
    return count;
}

struct KillCase {
    bool leaveOnServer;
    bool saveIndexOnce;
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << (c.leaveOnServer ? "leave on server" : "delete on server")
         << (c.saveIndexOnce ? ", index saved once" : ", index saved each mail");
}

class Pop3KillTest : public Pop3FaultsTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(Pop3KillTest, AKilledCheckLeavesEveryMessageFiledOnceAfterTheNext) {
    constexpr int Mails = 30;
    const KillCase c = GetParam();
    const std::string tag =
        std::string("kill") + (c.leaveOnServer ? "l" : "d") + (c.saveIndexOnce ? "o" : "e");
    test::MailUser user;
    TMailAccount account = MailboxWith(tag, Mails, user);
    account.LeaveOnServer = c.leaveOnServer;
    test::AddAccountWithFolders(account);
    ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = c.saveIndexOnce; });
    SaveSettings(UserFolder);
    test::CloseProfile();

    // Starts a check and kills it once `due` says so; then what the server
    // no longer has, the saved index must hold. False when the check ended
    // by itself first.
    const std::string bodies = Program() + test::FaultsProfile + "/Mail.dat";
    int killedHalfway = 0;
    // Kills that found the text of a filed mail in "Mail.dat" while its
    // record was not in the saved index yet: before its group's save.
    int killedBeforeGroupSave = 0;
    const auto killWhen = [&](const std::function<bool()>& due) {
        test::CheckProcess check(Program(), account.Name);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!due() && !check.Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100us);
        if (check.Ended()) {
            EXPECT_TRUE(WIFEXITED(check.status()) && WEXITSTATUS(check.status()) == 0) << "the check failed";
            return false;
        }
        check.Kill();
        const long long stored = test::FileSize(bodies);
        Open();
        const auto filed = Filed(account.Name);
        std::int64_t indexedEnd = 0;
        for (const auto& [id, records] : filed)
            for (const TMailFile& record : records)
                indexedEnd = std::max(indexedEnd, record.EndPos);
        if (stored > indexedEnd) ++killedBeforeGroupSave;
        test::CloseProfile();
        if (!filed.empty() && filed.size() < static_cast<std::size_t>(Mails)) ++killedHalfway;
        const std::set<std::string> onServer = test::MessageIdsIn(test::MaildirMessages(user.maildir));
        for (int n = 1; n <= Mails; ++n)
            if (!onServer.contains(test::FaultMailMessageId(tag, n))) {
                EXPECT_TRUE(filed.contains(test::FaultMailMessageId(tag, n)))
                    << "mail " << n << " deleted, not filed";
            }
        return true;
    };

    // Kills a growing while after the check stored a further message body:
    // filing is then under way, the index saved or not.
    int kills = 0;
    for (const auto pause : {0ms, 3ms, 10ms, 25ms, 50ms, 100ms}) {
        const long long size = test::FileSize(bodies);
        const auto due = [&, grownAt = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
            if (!grownAt && test::FileSize(bodies) != size) grownAt = std::chrono::steady_clock::now();
            return grownAt && std::chrono::steady_clock::now() >= *grownAt + pause;
        };
        if (!killWhen(due)) break; // nothing was left to file
        ++kills;
    }
    EXPECT_GT(kills, 0);
    EXPECT_GT(killedBeforeGroupSave, 0);
    // Killed the moment the server has deleted the first mail: had it been
    // asked to before the index reached the disk, a mail would be lost.
    if (!c.leaveOnServer && MaildirCount(user.maildir) > 0)
        killWhen([&] { return MaildirCount(user.maildir) < Mails; });

    test::CheckProcess last(Program(), account.Name);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!last.Ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(last.Ended()) << "the last check did not end";
    EXPECT_TRUE(WIFEXITED(last.status()) && WEXITSTATUS(last.status()) == 0);
    Open();
    ExpectEachFiledOnce(account, Mails);
    EXPECT_EQ(test::MaildirMessages(user.maildir).size(), c.leaveOnServer ? std::size_t{Mails} : 0u);
    // Saved in groups during the account, the index shows that the kills
    // landed in the middle of checks, not only before or after them.
    if (!c.saveIndexOnce) {
        EXPECT_GT(killedHalfway, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LeaveOnServerAndIndexSave, Pop3KillTest,
                         ::testing::Values(KillCase{false, false}, KillCase{false, true},
                                           KillCase{true, false}, KillCase{true, true}),
                         [](const ::testing::TestParamInfo<KillCase>& param) {
                             return std::string(param.param.leaveOnServer ? "Leave" : "Delete") +
                                    (param.param.saveIndexOnce ? "SaveOnce" : "SaveEach");
                         });

} // namespace
} // namespace zora
