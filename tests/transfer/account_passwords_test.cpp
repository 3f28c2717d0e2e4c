/*
 * Tests how worker threads get passwords that have to be typed in on the main thread.
 * GetAccountPassword answers from PasswordCache if it can; otherwise it posts a request and waits
 * until ServePasswordRequest answers it from the prompt or CancelPasswordRequest ends it. The test
 * thread plays the main thread, so it has to keep serving while a worker waits. The cache and the
 * request are global state shared by the threads, and a prompted password stays in the cache only
 * when the answer says to keep it.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_passwords.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The prompt as the main thread shows it: answers "pw-" and the account's
// name, and notes whom it was shown for.
class FakePrompt : public PasswordPrompt {
public:
    bool IsShowing() const override { return showing; }
    PasswordAnswer Ask(const std::string& accountName) override {
        asked.push_back(accountName);
        if (whileShowing) whileShowing();
        return {"pw-" + accountName, keep};
    }

    // Stands for the session box: true lets the answer go into the cache.
    bool keep = false;
    bool showing = false;
    // Runs inside Ask before the answer is returned, which lets a test act while the prompt is
    // open.
    std::function<void()> whileShowing;
    std::vector<std::string> asked;
};

class PasswordTest : public test::AccountTest {
protected:
    // Worker threads look the passwords up while this thread serves the
    // requests as the main window's poll does.
    std::vector<std::string> FromWorkers(const std::vector<std::string>& accounts) {
        // std::launch::async forces a real thread. A deferred call would never be reported as
        // ready by wait_for, and the loop below would not end.
        std::vector<std::future<std::string>> workers;
        for (const auto& account : accounts)
            workers.push_back(std::async(std::launch::async, GetAccountPassword, account));
        std::vector<std::string> passwords;
        // Waiting for the first worker also serves the others, since a poll answers whichever
        // request is pending. Taking the results in the order of the workers keeps each password
        // at its account's position.
        for (auto& worker : workers) {
            while (worker.wait_for(10ms) != std::future_status::ready)
                ServePasswordRequest(prompt_);
            passwords.push_back(worker.get());
        }
        return passwords;
    }

    std::string FromWorker(const std::string& account) { return FromWorkers({account}).front(); }

    // A test that starts a worker by hand waits here first, as it could otherwise serve or cancel
    // before there is a request.
    static void WaitForRequest() {
        while (!PasswordPromptWanted)
            std::this_thread::sleep_for(5ms);
    }

    static std::vector<std::string> Cache() {
        LockGuard guard(PasswordCacheLock);
        return PasswordCache.Lines();
    }

    FakePrompt prompt_;
};

TEST_F(PasswordTest, WithTheSessionBoxTickedEachAccountIsAskedOnce) {
    prompt_.keep = true;
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    EXPECT_EQ(FromWorker("Home"), "pw-Home");
    EXPECT_EQ(AskAccountPassword("Home", prompt_), "pw-Home");
    EXPECT_THAT(prompt_.asked, ElementsAre("Work", "Home"));
    // An account takes two lines in the cache, its name and then its password.
    EXPECT_THAT(Cache(), ElementsAre("Work", "pw-Work", "Home", "pw-Home"));
    EXPECT_FALSE(PasswordPromptWanted);
    EXPECT_EQ(PromptedPassword, "") << "no password stays behind in the request";
}

TEST_F(PasswordTest, WithoutTheSessionBoxEveryLookUpAsks) {
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    EXPECT_EQ(AskAccountPassword("Work", prompt_), "pw-Work");
    EXPECT_THAT(prompt_.asked, ElementsAre("Work", "Work", "Work"));
    EXPECT_TRUE(Cache().empty());
}

TEST_F(PasswordTest, AWrongPasswordIsForgottenAndAskedForAgain) {
    prompt_.keep = true;
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    ForgetAccountPassword("Work");
    EXPECT_TRUE(Cache().empty());
    EXPECT_EQ(FromWorker("Work"), "pw-Work");
    EXPECT_THAT(prompt_.asked, ElementsAre("Work", "Work"));
}

TEST_F(PasswordTest, TheLaterOfTwoCachedPasswordsCountsAndIsTheOneForgotten) {
    {
        // The guard's block ends before the look-ups, which need the cache themselves.
        LockGuard guard(PasswordCacheLock);
        for (const char* line : {"Work", "older", "Home", "home", "Work", "newer"})
            PasswordCache.Add(line);
    }
    // This can run on the test thread only because the cache has the answer; if it had to post a
    // request, nobody would be left to serve it.
    EXPECT_EQ(GetAccountPassword("Work"), "newer");
    EXPECT_EQ(AskAccountPassword("Work", prompt_), "newer");
    ForgetAccountPassword("Work");
    EXPECT_EQ(GetAccountPassword("Work"), "older");
    EXPECT_THAT(Cache(), ElementsAre("Work", "older", "Home", "home"));
    ForgetAccountPassword("work"); // names match exactly
    EXPECT_EQ(Cache().size(), 4u);
    EXPECT_TRUE(prompt_.asked.empty());
}

TEST_F(PasswordTest, WorkersAskingAtOnceEachGetTheirOwnAccountsPassword) {
    const std::vector<std::string> accounts = {"A", "B", "C", "D"};
    EXPECT_EQ(FromWorkers(accounts), (std::vector<std::string>{"pw-A", "pw-B", "pw-C", "pw-D"}));
    // The threads post their requests in no fixed order, so the results can be compared in order
    // but the prompts cannot.
    EXPECT_THAT(prompt_.asked, UnorderedElementsAre("A", "B", "C", "D"));
}

TEST_F(PasswordTest, WorkersOfOneAccountShareOnePromptWhenItIsKept) {
    prompt_.keep = true;
    // The two workers that do not get the prompt have to take the kept answer from the cache
    // instead of asking again.
    EXPECT_EQ(FromWorkers({"A", "A", "A"}), (std::vector<std::string>{"pw-A", "pw-A", "pw-A"}));
    EXPECT_THAT(prompt_.asked, ElementsAre("A"));
}

TEST_F(PasswordTest, ACancelledRequestGivesAnEmptyPassword) {
    auto worker = std::async(std::launch::async, GetAccountPassword, std::string("Work"));
    WaitForRequest();
    {
        LockGuard guard(RequestFlagsLock);
        EXPECT_EQ(PasswordRequestAccount, "Work");
    }
    CancelPasswordRequest();
    EXPECT_EQ(worker.get(), "");
    EXPECT_FALSE(ServePasswordRequest(prompt_));
    EXPECT_TRUE(prompt_.asked.empty());
}

TEST_F(PasswordTest, WhatIsTypedAfterACancelReachesNoWorker) {
    // The cancel comes from within Ask, while ServePasswordRequest is still running, so the
    // "pw-Work" returned afterwards has to be thrown away.
    prompt_.whileShowing = [] { CancelPasswordRequest(); }; // the check stops while the prompt shows
    EXPECT_EQ(FromWorker("Work"), "");
    EXPECT_EQ(PromptedPassword, "");
    prompt_.whileShowing = nullptr;
    EXPECT_EQ(FromWorker("Home"), "pw-Home");
}

TEST_F(PasswordTest, NoSecondPromptWhileOneShows) {
    prompt_.showing = true;
    // A future from std::async waits for its thread when it is destroyed, so the request has to be
    // answered before the test ends.
    auto worker = std::async(std::launch::async, GetAccountPassword, std::string("Work"));
    WaitForRequest();
    EXPECT_FALSE(ServePasswordRequest(prompt_));
    EXPECT_EQ(AskAccountPassword("Home", prompt_), "");
    EXPECT_TRUE(prompt_.asked.empty());
    EXPECT_TRUE(PasswordPromptWanted) << "the request waits for the next poll";
    prompt_.showing = false;
    EXPECT_TRUE(ServePasswordRequest(prompt_));
    EXPECT_EQ(worker.get(), "pw-Work");
}

} // namespace
} // namespace zora
