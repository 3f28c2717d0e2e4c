/*
 * Checks how the answer to a question raised during a download changes the list of messages to
 * delete, and how the asking, answering and saving threads wait for one another. An answer applies
 * to the message number in DownloadQuestionMsgNo. That number and the flags are shared by the
 * whole program, so the tests set the number before they answer and TearDown lowers the flags
 * again.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/check_questions.h"

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class CheckQuestionTest : public test::AccountTest {
protected:
    // The cancel cases leave StopRequested set, which would stop whatever the next test in this
    // process starts.
    void TearDown() override {
        StopRequested = false;
        DownloadErrorQuestion = false;
        AccountTest::TearDown();
    }
};

struct AnswerCase {
    const char* name;
    QuestionAnswer answer;
    int msgNo;
    std::vector<std::string> after;
    bool stopped;
};

TEST_F(CheckQuestionTest, AnswersChangeTheDeleteList) {
    // Yes adds a number that is missing (7 goes to the end) but does not queue 3 again. No takes
    // out both 3s and leaves 5. Cancel leaves the list as it was and only sets StopRequested.
    const std::vector<AnswerCase> cases = {
        {"yes, already queued", QuestionAnswer::Yes, 3, {"3", "5", "3"}, false},
        {"yes, new", QuestionAnswer::Yes, 7, {"3", "5", "3", "7"}, false},
        {"no removes every occurrence", QuestionAnswer::No, 3, {"5"}, false},
        {"cancel stops the run", QuestionAnswer::Cancel, 5, {"3", "5", "3"}, true},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        StopRequested = false;
        StringList deleteList(std::vector<std::string>{"3", "5", "3"});
        DownloadQuestionMsgNo = c.msgNo;
        ApplyDownloadQuestionAnswer(c.answer, deleteList);
        EXPECT_THAT(deleteList.Lines(), ElementsAreArray(c.after));
        EXPECT_EQ(StopRequested.load(), c.stopped);
    }
}

TEST_F(CheckQuestionTest, AnAnswerWaitsWhileASaveThreadQueuesItsMail) {
    StringList deleteList;
    DownloadQuestionMsgNo = 9;
    std::promise<void> held;
    std::promise<void> release;
    std::thread saver([&] { // the save threads of the account go on while the question is open
        const LockGuard counting(SaveCountLock);
        held.set_value();
        release.get_future().wait();
        deleteList.Add("2");
    });
    held.get_future().wait();
    auto answered =
        std::async(std::launch::async, [&] { ApplyDownloadQuestionAnswer(QuestionAnswer::Yes, deleteList); });
    // The saver already holds SaveCountLock here, so an answer that is still pending after 100 ms
    // is waiting for that lock.
    EXPECT_EQ(answered.wait_for(100ms), std::future_status::timeout);
    release.set_value();
    answered.get();
    saver.join();
    EXPECT_THAT(deleteList.Lines(), ElementsAre("2", "9"));
}

TEST_F(CheckQuestionTest, TheQuestionCarriesTheWorkersOwnErrorAndNoneFollowsACancel) {
    std::thread worker([] {
        AskDownloadQuestion(DownloadErrorQuestion, 4, "", "Connection reset by peer");
        AskDownloadQuestion(DownloadErrorQuestion, 5, "", "again"); // after Cancel: not asked
    });
    while (!DownloadErrorQuestion)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(DownloadQuestionMessage(),
              "Could not download the Message. Should I delete it? (: Connection reset by peer)");
    StringList deleteList;
    ApplyDownloadQuestionAnswer(QuestionAnswer::Cancel, deleteList);
    // Lowering the flag lets the worker go on. The cancel has to come first, or the worker could
    // raise the question for message 5.
    DownloadErrorQuestion = false;
    worker.join();
    EXPECT_EQ(DownloadQuestionMsgNo, 4);
    EXPECT_FALSE(DownloadErrorQuestion);
}

} // namespace
} // namespace zora
