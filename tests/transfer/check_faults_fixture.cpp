/*
 * Makes numbered mails for tests of a mail check that gets interrupted, runs the check as a child
 * process that can be killed, and reads back what was filed. The functions that build a mail's ID
 * and body also give the expected values when the profile's index is gone through, so a lost,
 * doubled or shortened mail shows up. Reopen closes and opens the profile, so that the next
 * reading starts from a fresh opening.
 */
#include "tests/transfer/check_faults_fixture.h"

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zora::test {

namespace {
namespace fs = std::filesystem;
constexpr int kBodyLines = 400;
} // namespace

// Eight of the 400 numbered lines start with a dot, at 7, 57 and so on up to 357, and ".." follows
// them, because mail protocols such as POP3 treat a leading dot specially. The closing line
// carries the mail's number and shows that the end arrived.
std::vector<std::string> FaultMailBodyLines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < kBodyLines; ++i)
        lines.push_back(i % 50 == 7 ? ".line " + std::to_string(i)
                                    : "line " + std::to_string(n) + "." + std::to_string(i) + " of the body");
    lines.push_back("..");
    lines.push_back("end of mail " + std::to_string(n));
    return lines;
}

// ExpectEachFiledOnce looks for IDs with the account name as the tag, so mails meant for it must
// be built with that tag.
std::string FaultMailMessageId(const std::string& tag, int n) {
    return "<mail" + std::to_string(n) + "." + tag + "@example.org>";
}

std::string FaultMailBytes(const std::string& tag, int n) {
    std::string bytes = "From: sender" + std::to_string(n) +
                        "@example.org\r\nTo: me@localhost\r\nSubject: mail " + std::to_string(n) +
                        "\r\nMessage-ID: " + FaultMailMessageId(tag, n) +
                        "\r\nDate: Mon, 21 Dec 2026 10:00:00 +0000\r\n\r\n";
    for (const std::string& line : FaultMailBodyLines(n))
        bytes += line + "\r\n";
    return bytes;
}

void CheckFaultsTest::SetUp() {
    fs::create_directories(Program() + FaultsProfile);
    Open();
}

void CheckFaultsTest::TearDown() {
    CloseProfile();
    // Settings and UserFolder are global and would otherwise carry over into the next test.
    PublishSettings(Settings{});
    UserFolder.clear();
}

void CheckFaultsTest::Open() {
    OpenProfile(Program(), FaultsProfile);
}

void CheckFaultsTest::Reopen() {
    CloseProfile();
    Open();
}

std::map<std::string, std::vector<TMailFile>> CheckFaultsTest::Filed(const std::string& account) {
    std::map<std::string, std::vector<TMailFile>> filed;
    for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos; r = MailHeadList.NextRecord(r)) {
        TMailFile m;
        ReadMailHeadRecord(m, r);
        if (m.Account != account || m.Deleted) continue;
        // The ID comes from the stored mail itself. Records that share one are gathered under it,
        // so a mail filed twice gives a list of two.
        TIdMessage stored;
        ParseStoredMessage(m, stored);
        filed[stored.MsgId()].push_back(m);
    }
    return filed;
}

void CheckFaultsTest::ExpectEachFiledOnce(const std::string& account, const std::string& folder, int count) {
    const auto filed = Filed(account);
    // Catches mails that should not be there, as the loop below only asks for numbers 1 to count.
    EXPECT_EQ(filed.size(), static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("mail " + std::to_string(n));
        const auto at = filed.find(FaultMailMessageId(account, n));
        if (at == filed.end()) {
            ADD_FAILURE() << "lost";
            continue;
        }
        ASSERT_EQ(at->second.size(), 1u) << "filed more than once";
        const TMailFile& m = at->second.front();
        EXPECT_EQ(m.Folder, folder);
        TIdMessage stored;
        ParseStoredMessage(m, stored);
        EXPECT_EQ(std::vector<std::string>(stored.Body.begin(), stored.Body.end()), FaultMailBodyLines(n))
            << "filed cut short or changed";
    }
}

std::string CheckFaultsTest::Describe(const HeadlessCheckResult& result) {
    std::string text;
    for (const std::string& line : result.log)
        text += line + "\n";
    return text;
}

CheckProcess::CheckProcess(const std::string& program, const std::string& account) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(CHECK_ACCOUNT), const_cast<char*>(program.c_str()),
                            const_cast<char*>(FaultsProfile), const_cast<char*>(account.c_str()), nullptr};
    // posix_spawn returns its error code instead of setting errno. The file actions are destroyed
    // before the code is looked at, so they are released on failure too.
    const int rc = ::posix_spawn(&pid_, CHECK_ACCOUNT, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start check-account");
}

CheckProcess::~CheckProcess() {
    // pid_ is -1 once the child has been reaped, and kill with -1 would signal every process this
    // user may signal.
    if (pid_ > 0) Kill();
}

bool CheckProcess::Ended() {
    if (pid_ <= 0) return true;
    // WNOHANG makes waitpid return 0 while the child runs. An ended child can be reaped only once,
    // so pid_ is then set to -1 and later calls answer from that.
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

// SIGKILL cannot be caught, so the child stops wherever it is and tidies nothing up. The wait
// makes sure it is gone before this returns.
void CheckProcess::Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
}

std::set<std::string> MessageIdsIn(const std::vector<std::string>& mails) {
    std::set<std::string> ids;
    for (const std::string& mail : mails) {
        const std::size_t at = mail.find("Message-ID: ");
        if (at != std::string::npos) ids.insert(mail.substr(at + 12, mail.find('\r', at) - at - 12));
    }
    return ids;
}

// A missing file counts as 0 bytes, the same as an empty one.
long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

} // namespace zora::test
