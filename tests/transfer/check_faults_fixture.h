#pragma once
// For the fault tests of the checks: a program folder of the test's own whose
// profile is opened as the program opens it, mails whose bodies the
// transfer's dot-stuffing changes, and a check run in a process of its own
// that can be killed at any moment.

#include "store/mail_records.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/headless_check.h"

#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

namespace zora::test {

inline constexpr const char* FaultsProfile = "tester";

// The body of mail n: lines of its own, with the lines that the transfer's
// dot-stuffing changes; big enough that a cut placed in the middle of a
// message cannot slip into its neighbours whatever the protocol lines around
// them weigh.
std::vector<std::string> FaultMailBodyLines(int n);
std::string FaultMailMessageId(const std::string& tag, int n);
// Mail n of the tag, CR LF lines.
std::string FaultMailBytes(const std::string& tag, int n);

class CheckFaultsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Program() const { return program_.path() + "/"; }
    void Open();
    void Reopen();

    // Every mail of the account in the index, by Message-ID.
    static std::map<std::string, std::vector<TMailFile>> Filed(const std::string& account);
    // Mails 1 to count of the account's tag are filed once each, whole, in
    // the folder; nothing else is.
    static void ExpectEachFiledOnce(const std::string& account, const std::string& folder, int count);
    static std::string Describe(const HeadlessCheckResult& result);

    TempDir program_;
};

// The program checking one account of the faults profile, started as a
// process of its own (check-account).
class CheckProcess {
public:
    CheckProcess(const std::string& program, const std::string& account);
    CheckProcess(const CheckProcess&) = delete;
    CheckProcess& operator=(const CheckProcess&) = delete;
    ~CheckProcess();
    // True when it ended by itself; its exit status then in status().
    bool Ended();
    void Kill();
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// The Message-IDs of the mails (their "Message-ID: " lines).
std::set<std::string> MessageIdsIn(const std::vector<std::string>& mails);
long long FileSize(const std::string& path);

} // namespace zora::test
