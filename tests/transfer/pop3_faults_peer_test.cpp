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
#include "transfer/check_run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace zora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kProfile = "tester";
// Big enough that a cut placed in the middle of a message cannot slip into
// its neighbours whatever the protocol lines around them weigh.
constexpr int kBodyLines = 400;

// The body of mail n: lines of its own, with the lines that the transfer's
// dot-stuffing changes.
std::vector<std::string> BodyLines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < kBodyLines; ++i)
        lines.push_back(i % 50 == 7 ? ".line " + std::to_string(i)
                                    : "line " + std::to_string(n) + "." + std::to_string(i) + " of the body");
    lines.push_back("..");
    lines.push_back("end of mail " + std::to_string(n));
    return lines;
}

std::string MessageId(const std::string& tag, int n) {
    return "<mail" + std::to_string(n) + "." + tag + "@example.org>";
}

std::string MailBytes(const std::string& tag, int n) {
    std::string bytes = "From: sender" + std::to_string(n) +
                        "@example.org\r\nTo: me@localhost\r\nSubject: mail " + std::to_string(n) +
                        "\r\nMessage-ID: " + MessageId(tag, n) +
                        "\r\nDate: Mon, 21 Dec 2026 10:00:00 +0000\r\n\r\n";
    for (const std::string& line : BodyLines(n))
        bytes += line + "\r\n";
    return bytes;
}

// The profile of a program folder of the test's own, opened as the program does.
class Pop3FaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Program() + kProfile);
        Open();
    }
    void TearDown() override {
        test::CloseProfile();
        PublishSettings(Settings{});
        UserFolder.clear();
    }

    std::string Program() const { return program_.path() + "/"; }
    void Open() { test::OpenProfile(Program(), kProfile); }
    void Reopen() {
        test::CloseProfile();
        Open();
    }

    // A dovecot user holding `count` mails, and an account of it.
    TMailAccount MailboxWith(const std::string& tag, int count, test::MailUser& user) {
        user = test::NewMailUser(tag);
        for (int n = 1; n <= count; ++n)
            test::DeliverMessage(user.maildir, MailBytes(tag, n));
        return test::DovecotPop3Account(tag, user.name, user.password, false);
    }

    // Every mail of the account in the index, by Message-ID.
    static std::map<std::string, std::vector<TMailFile>> Filed(const std::string& account) {
        std::map<std::string, std::vector<TMailFile>> filed;
        for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos; r = MailHeadList.NextRecord(r)) {
            TMailFile m;
            ReadMailHeadRecord(m, r);
            if (m.Account != account) continue;
            TIdMessage stored;
            ParseStoredMessage(m, stored);
            filed[stored.MsgId()].push_back(m);
        }
        return filed;
    }

    // Mails 1 to count of the tag are filed once each, whole, in the
    // incoming folder; nothing else is.
    static void ExpectEachFiledOnce(const TMailAccount& account, int count) {
        const auto filed = Filed(account.Name);
        EXPECT_EQ(filed.size(), static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE("mail " + std::to_string(n));
            const auto at = filed.find(MessageId(account.Name, n));
            if (at == filed.end()) {
                ADD_FAILURE() << "lost";
                continue;
            }
            ASSERT_EQ(at->second.size(), 1u) << "filed more than once";
            const TMailFile& m = at->second.front();
            EXPECT_EQ(m.Folder, account.IncomingFolder);
            TIdMessage stored;
            ParseStoredMessage(m, stored);
            EXPECT_EQ(std::vector<std::string>(stored.Body.begin(), stored.Body.end()), BodyLines(n))
                << "filed cut short or changed";
        }
    }

    static std::string Describe(const test::HeadlessCheckResult& result) {
        std::string text;
        for (const std::string& line : result.log)
            text += line + "\n";
        return text;
    }

    test::TempDir program_;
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
        const long long mail = static_cast<long long>(MailBytes(tag, 1).size());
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
                                   {"RETR", "+OK\r\n" + MailBytes("refused", 1) + ".\r\n"},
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

// The program checking one account, started as a process of its own.
class CheckProcess {
public:
    CheckProcess(const std::string& program, const std::string& account) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv{const_cast<char*>(CHECK_ACCOUNT), const_cast<char*>(program.c_str()),
                                const_cast<char*>(kProfile), const_cast<char*>(account.c_str()), nullptr};
        const int rc = ::posix_spawn(&pid_, CHECK_ACCOUNT, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start check-account");
    }
    CheckProcess(const CheckProcess&) = delete;
    CheckProcess& operator=(const CheckProcess&) = delete;
    ~CheckProcess() {
        if (pid_ > 0) Kill();
    }
    // True when it ended by itself; its exit status then in status().
    bool Ended() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

std::set<std::string> MessageIdsIn(const std::vector<std::string>& mails) {
    std::set<std::string> ids;
    for (const std::string& mail : mails) {
        const std::size_t at = mail.find("Message-ID: ");
        if (at != std::string::npos) ids.insert(mail.substr(at + 12, mail.find('\r', at) - at - 12));
    }
    return ids;
}

std::size_t MaildirCount(const std::string& maildir) {
    std::size_t count = 0;
    for (const char* sub : {"cur", "new"})
        for (const auto& entry : fs::directory_iterator(fs::path(maildir) / sub))
            count += entry.is_regular_file() ? 1 : 0;
    return count;
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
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
    const std::string bodies = Program() + kProfile + "/Mail.dat";
    int killedHalfway = 0;
    // Kills that found the text of a filed mail in "Mail.dat" while its
    // record was not in the saved index yet: before its group's save.
    int killedBeforeGroupSave = 0;
    const auto killWhen = [&](const std::function<bool()>& due) {
        CheckProcess check(Program(), account.Name);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!due() && !check.Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100us);
        if (check.Ended()) {
            EXPECT_TRUE(WIFEXITED(check.status()) && WEXITSTATUS(check.status()) == 0) << "the check failed";
            return false;
        }
        check.Kill();
        const long long stored = FileSize(bodies);
        Open();
        const auto filed = Filed(account.Name);
        std::int64_t indexedEnd = 0;
        for (const auto& [id, records] : filed)
            for (const TMailFile& record : records)
                indexedEnd = std::max(indexedEnd, record.EndPos);
        if (stored > indexedEnd) ++killedBeforeGroupSave;
        test::CloseProfile();
        if (!filed.empty() && filed.size() < static_cast<std::size_t>(Mails)) ++killedHalfway;
        const std::set<std::string> onServer = MessageIdsIn(test::MaildirMessages(user.maildir));
        for (int n = 1; n <= Mails; ++n)
            if (!onServer.contains(MessageId(tag, n))) {
                EXPECT_TRUE(filed.contains(MessageId(tag, n))) << "mail " << n << " deleted, not filed";
            }
        return true;
    };

    // Kills a growing while after the check stored a further message body:
    // filing is then under way, the index saved or not.
    int kills = 0;
    for (const auto pause : {0ms, 3ms, 10ms, 25ms, 50ms, 100ms}) {
        const long long size = FileSize(bodies);
        const auto due = [&, grownAt = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
            if (!grownAt && FileSize(bodies) != size) grownAt = std::chrono::steady_clock::now();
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

    CheckProcess last(Program(), account.Name);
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
