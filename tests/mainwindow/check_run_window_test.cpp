/*
 * Runs mail checks from the main window with the POP3 step replaced by a test function, and
 * follows them from the button or menu to the end handler. The step runs on a worker thread while
 * the test turns the event loop, so the two meet through the progress bar, global flags and a
 * mutex. A blocking step waits on a future, which lets a test look at the window, stop the run or
 * close the window in the middle of a check.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/log_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/check_questions.h"
#include "transfer/check_run.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Stores one account, "R&D", before the window is made. The "&" in its name shows whether menu
// text and account name are kept apart.
class CheckRunWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        TMailAccount a;
        a.Name = "R&D";
        a.AutoCheck = true;
        StoreAccount(a);
        {
            LockGuard guard(SessionLogLock);
            SessionLog.Clear();
        }
        form_ = std::make_unique<TForm1>();
        Form26 = new TForm26;
        MInfo = new TMInfo;
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        controls_ = form_->CheckRun;
    }
    void TearDown() override {
        // The release comes first, since a step still waiting would keep the check from ending.
        // set_value throws on a promise that already has its value, so a test that releases the
        // step itself must put a new promise into release_.
        release_.set_value();
        WaitForCheckEnd();
        delete MInfo;
        MInfo = nullptr;
        delete Form26;
        Form26 = nullptr;
        CheckWindowTest::TearDown();
    }

    // The POP3 step: moves the progress bar, logs, and waits to be released.
    void BlockingStep() {
        CheckSteps().Pop3 = [this](ChkMThread&) {
            {
                // The worker writes these fields and the test thread reads them, hence the mutex.
                std::lock_guard guard(mutex_);
                stepThread_ = std::this_thread::get_id();
                checked_ = CurrentCheckAccount.Name;
            }
            // Comes after the fields above are set, so a test that sees 40 on the bar can read
            // them.
            CheckProgress(40);
            CheckLog("checking " + CurrentCheckAccount.Name);
            // released_ belongs to the first promise, so putting a new one into release_ does not
            // hold a later step again.
            released_.wait();
            NewMailArrived = true;
        };
    }
    // Runs a check from the button to its end handler.
    void RunCheck() {
        form_->ToolButton1->click();
        // The wait keeps the event loop turning, which the window needs to handle the end of the
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 5000);
    }
    QStringList LoggedLines() const {
        QStringList lines = Form26->Memo1->toPlainText().split(QLatin1Char('\n'));
        // The cut goes up to the first ": ", so "\Inbox\: 2" survives behind its time, while a
        // line without ": " becomes empty.
        for (QString& line : lines)
            line = line.section(QStringLiteral(": "), 1); // without the time
        return lines;
    }

    CheckRunControls* controls_ = nullptr;
    std::promise<void> release_;
    // Declared after release_, because it takes its future from it when the fixture is built.
    std::shared_future<void> released_ = release_.get_future().share();
    std::mutex mutex_;
    std::thread::id stepThread_;
    std::string checked_;
};

TEST_F(CheckRunWindowTest, TheCheckButtonRunsACheckOnItsWorker) {
    BlockingStep();
    form_->ToolButton1->click();
    // 22 is the image of a running check and 13 the idle one.
    EXPECT_EQ(controls_->CheckButtonImage(), 22);
    EXPECT_FALSE(controls_->CheckMail2->isEnabled());
    EXPECT_FALSE(controls_->CheckMail1->isEnabled());
    // The button loses its menu for the length of the run and gets it back at the end.
    EXPECT_EQ(form_->ToolButton1->menu(), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form_->StatusText(3), QStringLiteral("checking R&D"), 5000);
    {
        std::lock_guard guard(mutex_);
        EXPECT_NE(stepThread_, std::this_thread::get_id());
        EXPECT_EQ(checked_, "R&D");
    }
    release_.set_value();
    release_ = {}; // TearDown releases a fresh promise
    QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 5000);
    EXPECT_EQ(controls_->CheckButtonImage(), 13);
    EXPECT_TRUE(controls_->CheckMail2->isEnabled());
    EXPECT_EQ(form_->ToolButton1->menu(), controls_->PopupMenu5);
    EXPECT_EQ(controls_->ProgressBar1->value(), 0);
}

// Every strip of the window holds other pictures; the check button's come
// from the toolbar strip, at start as after a run.
TEST_F(CheckRunWindowTest, TheCheckButtonShowsTheSameIdleImageBeforeAndAfterARun) {
    // Image i gets the hue offset + 11 * i. Image 13 then has hue 143 in one strip and 148 in the
    // other, so a picture from the wrong strip shows as another colour.
    const auto strip = [](int hueOffset) {
        QList<QPixmap> images;
        for (int i = 0; i < 30; ++i) {
            QPixmap image(24, 24);
            image.fill(QColor::fromHsv((hueOffset + i * 11) % 360, 255, 255));
            images.push_back(image);
        }
        return images;
    };
    form_->ImageList2 = strip(0);
    form_->ToolbarImages = strip(5);
    const auto shown = [&] { return form_->ToolButton1->icon().pixmap(24, 24).toImage().pixelColor(12, 12); };
    const QColor idle = form_->ImageList2[13].toImage().pixelColor(12, 12);
    // The images were swapped after the window was built, so the button has to be drawn again
    // before its colour is compared.
    controls_->ShowCheckIdle();
    EXPECT_EQ(shown(), idle);
    BlockingStep();
    form_->ToolButton1->click();
    EXPECT_EQ(shown(), form_->ImageList2[22].toImage().pixelColor(12, 12));
    release_.set_value();
    release_ = {};
    QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 5000);
    EXPECT_EQ(shown(), idle);
}

TEST_F(CheckRunWindowTest, TheEndHandlerMovesTheLogIntoTheLogWindowAndPlaysNoSoundWhenNoneIsSet) {
    CheckSteps().Pop3 = [](ChkMThread&) {
        CheckLog("checking " + CurrentCheckAccount.Name);
        // Counts come in pairs of folder and number; the end handler logs this pair as "\Inbox\:
        // 2".
        NewMailCounts.Add("\\Inbox\\");
        NewMailCounts.Add("2");
        NewMailArrived = true;
        LockGuard guard(TickerItemsLock);
        // Three strings make one ticker item, and the second is the one expected in Label3.
        TickerItems.Lines() = {"me@example.org", "Lunch", "Bob"};
    };
    ChangeSettings([](Settings& s) { s.AutoCheckInterval = "2"; });
    // The run replaces whatever was left of the countdown: an interval of 2 minutes gives 120
    // seconds.
    AutoCheckSeconds = 5;
    Form26->Memo1->setPlainText(QStringLiteral("an earlier line"));
    RunCheck();
    EXPECT_EQ(AutoCheckSeconds, 120);
    const QStringList lines = LoggedLines();
    // lines[0] is the earlier line, empty once its time is cut, so the lines of the run start at
    // 1.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(Form26->Memo1->toPlainText().startsWith(QStringLiteral("an earlier line\n")));
    EXPECT_EQ(lines[1], QStringLiteral("***** R&D *****"));
    EXPECT_EQ(lines[2], QStringLiteral("checking R&D"));
    EXPECT_TRUE(lines.contains(QStringLiteral("\\Inbox\\: 2")));
    {
        LockGuard guard(SessionLogLock);
        // The lines are moved, not copied; left here, they could be shown again after the next
        // run.
        EXPECT_TRUE(SessionLog.Empty());
    }
    EXPECT_TRUE(form_->MediaPlayer1.PlayedFile().isEmpty());
    form_->Log1->trigger();
    EXPECT_TRUE(Form26->isVisible());
    EXPECT_TRUE(MInfo->isVisible()); // NotifyShowIcon is on
    EXPECT_EQ(MInfo->Label3->text(), QStringLiteral("Lunch"));
}

TEST_F(CheckRunWindowTest, NewMailPlaysTheLoadedSoundEvenWithoutASoundDevice) {
    test::TempDir folder;
    // A tenth of a second of silence: 8 kHz, 8 bits, mono.
    std::string wav = "RIFF";
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    wav += le32(36 + 800) + "WAVEfmt " + le32(16) + std::string{1, 0, 1, 0} + le32(8000) + le32(8000) +
           std::string{1, 0, 8, 0} + "data" + le32(800) + std::string(800, char(0x80));
    folder.write("sound.wav", wav);
    form_->MediaPlayer1.FileName = QString::fromStdString(folder.file("sound.wav"));
    ASSERT_TRUE(form_->MediaPlayer1.Open());
    ChangeSettings([](Settings& s) {
        s.SoundLoaded = true;
        s.NotifyPlaySound = true;
    });
    // This flag is enough to have the sound played: the step counts and stores no mail.
    CheckSteps().Pop3 = [](ChkMThread&) { NewMailArrived = true; };
    RunCheck();
    EXPECT_EQ(form_->MediaPlayer1.PlayedFile(), QString::fromStdString(folder.file("sound.wav")));
    form_->HideNewMailTicker(); // stops the sound
}

TEST_F(CheckRunWindowTest, CancelAtADownloadQuestionStopsTheRunAndNothingMoreIsAsked) {
    AnsweredModalWindows* modal = &Answers();
    modal->AnswerQuestion(QuestionChoice::Cancel);
    // Atomic, because the worker writes it while the test thread is running.
    std::atomic<bool> cancelledAfter{false};
    CheckSteps().Pop3 = [&cancelledAfter](ChkMThread& run) {
        AskDownloadQuestion(DownloadErrorQuestion, 2, "", "Connection reset by peer");
        // The first answer cancels the run, so this call must return without a second request to
        // the user.
        AskDownloadQuestion(DownloadErrorQuestion, 3, "", "again");
        cancelledAfter = CheckCancelled(run);
    };
    // This timer polls for questions from the worker; without it the first one would stay waiting.
    form_->Timer6->start();
    RunCheck();
    EXPECT_TRUE(cancelledAfter);
    ASSERT_EQ(modal->Requests().size(), 1u);
    EXPECT_TRUE(modal->Requests()[0].text.endsWith(QStringLiteral("(: Connection reset by peer)")));
    EXPECT_EQ(controls_->CheckButtonImage(), 13);
}

TEST_F(CheckRunWindowTest, ACloseDuringACheckCutsItsConnectionsUntilItEnds) {
    // The flag is global, so it is cleared before the test and again after it.
    CloseDeferred = false;
    BlockingStep();
    form_->ToolButton1->click();
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    // The first close is refused: it asks the run to stop and leaves Timer9 running to carry the
    // close on.
    EXPECT_FALSE(form_->close());
    EXPECT_TRUE(form_->Timer9->isActive());
    EXPECT_TRUE(StopRequested);
    QTRY_VERIFY_WITH_TIMEOUT(controls_->Timer->isActive(), 4000); // the deferred close started it
    // The window can go only after the check has ended, and the held step needs this release to
    // end.
    release_.set_value();
    release_ = {};
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 6000);
    EXPECT_FALSE(CheckRunning);
    CloseDeferred = false;
}

TEST_F(CheckRunWindowTest, AQuestionWaitingAtACloseIsDroppedUnansweredAndTheCloseCompletes) {
    CloseDeferred = false;
    AnsweredModalWindows* modal = &Answers();
    // The Yes stands ready in case the question is shown after all; the empty request list below
    // proves that it was not.
    modal->AnswerQuestion(QuestionChoice::Yes);
    std::vector<std::string> queued;
    CheckSteps().Pop3 = [&queued](ChkMThread&) {
        AskDownloadQuestion(DownloadErrorQuestion, 6, "", "Connection reset by peer");
        // Copied once the question has returned, so it would hold a deletion that the answer had
        // led to.
        queued = ServerDeleteList.Lines();
    };
    form_->ToolButton1->click(); // the poll does not run: the question waits
    // The close has to arrive while the question is pending, so the test first waits for its flag.
    QTRY_VERIFY_WITH_TIMEOUT(DownloadErrorQuestion, 5000);
    EXPECT_FALSE(form_->close());
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 8000);
    // The user is leaving: nothing is asked, so nothing is deleted on the server.
    EXPECT_TRUE(modal->Requests().empty());
    EXPECT_TRUE(queued.empty());
    EXPECT_FALSE(DownloadErrorQuestion);
    CloseDeferred = false;
}

// Counts the times a password prompt or the server preview is shown.
class CountingWindows : public PasswordPrompt, public ServerPreview {
public:
    int shown = 0;
    bool IsShowing() const override { return false; }
    PasswordAnswer Ask(const std::string&) override {
        // A prompt that was shown would hand back "typed", so it would turn up in the password as
        // well as in the count.
        ++shown;
        return {"typed", false};
    }
    void LoadServerHeaders(int, const TMailAccount&, StringList&) override { ++shown; }
};

TEST_F(CheckRunWindowTest, APasswordAndAPreviewWaitingAtACloseAreAnsweredWithoutAWindow) {
    CloseDeferred = false;
    CountingWindows windows;
    form_->SetPasswordPrompt(&windows);
    form_->SetServerPreview(&windows);
    // Differs from the empty password that the close gives, so the check can tell that the request
    // was really answered.
    std::string password = "not answered";
    bool previewAnswered = false;
    CheckSteps().Pop3 = [&](ChkMThread&) {
        password = GetAccountPassword("R&D");
        {
            // Count and request are set under one lock, so a reader holding it sees both or
            // neither.
            LockGuard guard(RequestFlagsLock);
            ServerMessageCount = 2;
            PreviewRequest = true;
        }
        // The step stays here until the request is taken back. A close that left it standing would
        // keep the worker running.
        while (PreviewRequest)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        previewAnswered = true;
    };
    form_->ToolButton1->click(); // the poll does not run: the request waits
    QTRY_VERIFY_WITH_TIMEOUT(PasswordPromptWanted, 5000);
    EXPECT_FALSE(form_->close());
    QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), 10000);
    // The user is leaving: no window opens for the stopped check.
    EXPECT_EQ(windows.shown, 0);
    EXPECT_EQ(password, "");
    EXPECT_TRUE(previewAnswered);
    CloseDeferred = false;
}

TEST_F(CheckRunWindowTest, ThePressedButtonStopsAndIsIdleAfterTwoSecondsWhileTheThreadStillWaits) {
    BlockingStep();
    form_->ToolButton1->click();
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    form_->ToolButton1->click(); // busy: a stop request
    EXPECT_TRUE(StopRequested);
    EXPECT_TRUE(controls_->Timer->isActive());
    // The button alone goes back to idle; the worker cannot notice the stop while it is held in
    // its step.
    QTRY_COMPARE_WITH_TIMEOUT(controls_->CheckButtonImage(), 13, 4000);
    EXPECT_TRUE(CheckRunning);   // the thread still waits in its step
    form_->ToolButton1->click(); // idle again, but the run lives: no second run
    EXPECT_TRUE(CheckRunning);
    // CheckRunning would be true with two runs as well, so the workers are counted. TearDown
    // releases the one that is left.
    EXPECT_EQ(RunningWorkerCount(), 1u);
}

TEST_F(CheckRunWindowTest, AnAccountMenuEntryCarriesTheNameInItsData) {
    BlockingStep();
    // Menu text doubles the "&" to show it. The run has to take the name from the data, as no
    // account is called "R&&D".
    QAction* entry = controls_->Account1->addAction(QStringLiteral("R&&D"));
    entry->setData(QStringLiteral("R&D"));
    entry->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    // The guard ends with the test body, before TearDown lets the worker go on.
    std::lock_guard guard(mutex_);
    EXPECT_EQ(checked_, "R&D");
}

} // namespace
} // namespace zora
