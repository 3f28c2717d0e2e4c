/*
 * Checks how a mail-checking worker hands its requests to the main window, which serves them from
 * the tick of Timer6 on the GUI thread. The worker's side raises a global flag; the tick shows the
 * preview or the question, puts the answer into the global lists and clears the flag. Some tests
 * run a real second thread with the timer started, others call the tick directly to see what a
 * single one does. Flags and lists are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/window_fixture.h"
#include "transfer/check_questions.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;

// A worker's side of the preview request: set under the lock, then wait.
void RequestPreview(int count) {
    {
        // Count and flag change under one lock, so a reader holding it never sees the request with
        // an old count. The block ends before the wait, as keeping the lock there would shut out a
        // poll that needs it to clear the flag.
        LockGuard guard(RequestFlagsLock);
        ServerMessageCount = count;
        PreviewRequest = true;
    }
    while (PreviewRequest)
        std::this_thread::sleep_for(5ms);
}

// Records what it is shown and marks the first message not to download.
class RecordingPreview : public ServerPreview {
public:
    explicit RecordingPreview(const QTimer& poll) : poll_(poll) {}
    // Leaves one flag for each message, in order: a count of 2 gives "true", "false". Whether the
    // poll timer is active is noted during the call, and the hook runs before it returns, so while
    // the window counts as open.
    void LoadServerHeaders(int count, const TMailAccount& account, StringList& skipFlags) override {
        shownCount = count;
        accountName = account.Name;
        pollRanMeanwhile = poll_.isActive();
        if (whileShown) whileShown();
        skipFlags.Clear();
        for (int n = 0; n < count; ++n)
            skipFlags.Add(n == 0 ? "true" : "false");
    }
    // The starting values are ones the test rejects, so a preview that is never called cannot
    // pass.
    int shownCount = -1;
    std::string accountName;
    bool pollRanMeanwhile = true;
    std::function<void()> whileShown;

private:
    const QTimer& poll_;
};

class MainPollTest : public test::WindowTest {
protected:
    // The globals are set before the window is created, so it starts with default settings and no
    // request to stop.
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        PublishSettings(Settings{});
        StopRequested = false;
        ProgramClosing = false;
        ServerDeleteList.Clear();
        HttpMailDeleteList.Clear();
        ServerSkipFlags.Clear();
        CurrentCheckAccount = TMailAccount{};
        CurrentCheckAccount.Name = "Home";
        form_ = std::make_unique<TForm1>();
    }
    void TearDown() override {
        WindowTest::TearDown();
        // Lists and flags outlive the fixture; a preview request left standing would be served in
        // the next test.
        CreateGlobalLists();
        StopRequested = false;
        PreviewRequest = false;
    }
    // Runs the poll until the worker's call returned.
    template <typename F>
    void ServeWhile(std::future<F>& worker) {
        // qWaitFor keeps the event loop of this thread running, which is what lets Timer6 fire.
        // Waiting on the future directly would block the very thread that has to serve the worker.
        // wait_for(0ms) only asks whether the worker is done, and five seconds is the limit.
        form_->Timer6->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker.wait_for(0ms) == std::future_status::ready; }, 5000));
    }
};

// One row: the flag to raise, the list that takes the message number, and that list before and
// after the answer.
struct QuestionCase {
    const char* name;
    std::atomic<bool>* flag;
    StringList* deleteList;
    QuestionChoice choice;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool stopped;
};

TEST_F(MainPollTest, EachQuestionIsShownWithTheWorkersErrorAndItsAnswerReachesTheWorker) {
    // The message asked about is number 7. Yes adds "7" unless it is there already, No removes
    // each "7", so {"7", "2", "7"} becomes {"2"}, and Cancel leaves the list alone but requests
    // the stop.
    const std::vector<QuestionCase> cases = {
        {"download, yes",
         &DownloadErrorQuestion,
         &ServerDeleteList,
         QuestionChoice::Yes,
         {"3"},
         {"3", "7"},
         false},
        {"store, yes when queued already",
         &StoreErrorQuestion,
         &ServerDeleteList,
         QuestionChoice::Yes,
         {"7"},
         {"7"},
         false},
        {"httpmail, no",
         &HttpMailFailQuestion,
         &HttpMailDeleteList,
         QuestionChoice::No,
         {"7", "2", "7"},
         {"2"},
         false},
        {"httpmail store, cancel",
         &HttpMailStoreFailQuestion,
         &HttpMailDeleteList,
         QuestionChoice::Cancel,
         {"4"},
         {"4"},
         true},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StopRequested = false;
        // Filled without a lock, which is possible because the worker starts only further down.
        c.deleteList->Lines() = c.before;
        Answers().AnswerQuestion(c.choice);
        std::atomic<bool>* flag = c.flag;
        auto worker = std::async(std::launch::async, [flag] {
            AskDownloadQuestion(*flag, 7, "Lunch", "Connection reset by peer");
        });
        ServeWhile(worker);
        EXPECT_FALSE(*c.flag);
        EXPECT_THAT(c.deleteList->Lines(), ElementsAreArray(c.after));
        EXPECT_EQ(StopRequested.load(), c.stopped);
        ASSERT_FALSE(Answers().Requests().empty());
        const ModalRequest& asked = Answers().Requests().back();
        EXPECT_TRUE(asked.answered);
        EXPECT_EQ(asked.caption, QString::fromStdString(QuestionCaption));
        EXPECT_EQ(asked.text, QStringLiteral("Could not download the Message. Should I delete it? "
                                             "(Lunch: Connection reset by peer)"));
        EXPECT_TRUE(form_->Timer6->isActive()); // the poll runs again after the answer
    }
    EXPECT_EQ(Answers().Waiting(), 0u);
}

TEST_F(MainPollTest, OneHandOverATickInTheirOrder) {
    // All three requests stand at once and without a worker thread, so each direct call shows what
    // one tick serves. Both questions share message number 5, which therefore ends up in both
    // delete lists.
    ServerMessageCount = 2;
    PreviewRequest = true;
    DownloadQuestionMsgNo = 5;
    HttpMailFailQuestion = true;
    DownloadErrorQuestion = true;
    Answers().AnswerQuestion(QuestionChoice::Yes);
    Answers().AnswerQuestion(QuestionChoice::Yes);

    // The preview comes first. No preview window is set, so the request is cleared without a box.
    form_->Timer6Timer();
    EXPECT_FALSE(PreviewRequest);
    EXPECT_TRUE(DownloadErrorQuestion);
    EXPECT_TRUE(Answers().Requests().empty());

    form_->Timer6Timer();
    EXPECT_FALSE(DownloadErrorQuestion);
    EXPECT_TRUE(HttpMailFailQuestion);
    EXPECT_THAT(ServerDeleteList.Lines(), ElementsAreArray({"5"}));
    // The answer went only into the list of its own question; the HTTP mail list waits for the
    // third tick.
    EXPECT_TRUE(HttpMailDeleteList.Empty());

    form_->Timer6Timer();
    EXPECT_FALSE(HttpMailFailQuestion);
    EXPECT_THAT(HttpMailDeleteList.Lines(), ElementsAreArray({"5"}));
    EXPECT_EQ(Answers().Requests().size(), 2u);
}

TEST_F(MainPollTest, APendingPasswordRequestHoldsTheLaterHandOversBack) {
    PasswordPromptWanted = true;
    DownloadErrorQuestion = true;
    form_->Timer6Timer(); // no prompt window: nothing is shown, nothing else served
    EXPECT_TRUE(DownloadErrorQuestion);
    EXPECT_TRUE(Answers().Requests().empty());
    // Lowered by hand, since TearDown does not reset these two flags.
    PasswordPromptWanted = false;
    DownloadErrorQuestion = false;
}

TEST_F(MainPollTest, WithoutAPreviewWindowEveryMessageIsDownloaded) {
    ServerSkipFlags.Lines() = {"true"}; // of the account before
    // The three messages must leave an empty list, not three "false" entries; the old "true" would
    // otherwise apply to the first message of this account.
    auto worker = std::async(std::launch::async, [] { RequestPreview(3); });
    ServeWhile(worker);
    EXPECT_TRUE(ServerSkipFlags.Empty()); // nothing skipped
    EXPECT_TRUE(Answers().Requests().empty());
}

TEST_F(MainPollTest, ThePreviewWindowIsShownForTheCheckedAccountWhileThePollWaits) {
    RecordingPreview preview(*form_->Timer6);
    form_->SetServerPreview(&preview);
    // Starts as true, so the test also fails if the hook never runs.
    bool askedMeanwhile = true;
    preview.whileShown = [&] { // a tick from elsewhere while the window is open
        // Raises a question that the nested tick must leave alone while the preview is open. The
        // flag is lowered again before the hook returns, so the polls that follow find nothing to
        // ask.
        DownloadErrorQuestion = true;
        form_->Timer6Timer();
        askedMeanwhile = !Answers().Requests().empty();
        DownloadErrorQuestion = false;
    };
    auto worker = std::async(std::launch::async, [] { RequestPreview(2); });
    ServeWhile(worker);
    EXPECT_EQ(preview.shownCount, 2);
    EXPECT_EQ(preview.accountName, "Home");
    EXPECT_FALSE(preview.pollRanMeanwhile);
    EXPECT_FALSE(askedMeanwhile);
    EXPECT_THAT(ServerSkipFlags.Lines(), ElementsAreArray({"true", "false"}));
    EXPECT_TRUE(form_->Timer6->isActive());
}

} // namespace
} // namespace zora
