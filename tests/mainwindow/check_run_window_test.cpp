#include "core/core_globals.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/form1.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

class CheckRunWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        ProgramFolder = test::SourceDir() + "/resources/";
        CreateGlobalLists();
        UserFolder = profile_.path() + "/";
        PublishSettings(Settings{});
        StopRequested = false;
        ProgramClosing = false;
        TMailAccount a;
        a.Name = "R&D";
        a.AutoCheck = true;
        StoreAccount(a);
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        controls_ = form_->CheckRun;
    }
    void TearDown() override {
        release_.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning && RunningWorkerCount() == 0, 10000);
        CheckSteps() = {};
        form_.reset();
        SetModalWindows(std::move(previous_));
        CreateGlobalLists();
        UserFolder.clear();
    }

    // The POP3 step: moves the progress bar, logs, and waits to be released.
    void BlockingStep() {
        CheckSteps().Pop3 = [this](ChkMThread&) {
            {
                std::lock_guard guard(mutex_);
                stepThread_ = std::this_thread::get_id();
                checked_ = CurrentCheckAccount.Name;
            }
            CheckProgress(40);
            CheckLog("checking " + CurrentCheckAccount.Name);
            released_.wait();
            NewMailArrived = true;
        };
    }

    test::TempDir profile_;
    std::unique_ptr<ModalWindows> previous_;
    std::unique_ptr<TForm1> form_;
    CheckRunControls* controls_ = nullptr;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::mutex mutex_;
    std::thread::id stepThread_;
    std::string checked_;
};

TEST_F(CheckRunWindowTest, TheCheckButtonRunsACheckOnItsWorker) {
    BlockingStep();
    form_->ToolButton1->click();
    EXPECT_EQ(controls_->CheckButtonImage(), 22);
    EXPECT_FALSE(controls_->CheckMail2->isEnabled());
    EXPECT_FALSE(controls_->CheckMail1->isEnabled());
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

TEST_F(CheckRunWindowTest, ThePressedButtonStopsAndIsIdleAfterTwoSecondsWhileTheThreadStillWaits) {
    BlockingStep();
    form_->ToolButton1->click();
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    form_->ToolButton1->click(); // busy: a stop request
    EXPECT_TRUE(StopRequested);
    EXPECT_TRUE(controls_->Timer->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(controls_->CheckButtonImage(), 13, 4000);
    EXPECT_TRUE(CheckRunning);   // the thread still waits in its step
    form_->ToolButton1->click(); // idle again, but the run lives: no second run
    EXPECT_TRUE(CheckRunning);
    EXPECT_EQ(RunningWorkerCount(), 1u);
}

TEST_F(CheckRunWindowTest, AnAccountMenuEntryCarriesTheNameInItsData) {
    BlockingStep();
    QAction* entry = controls_->Account1->addAction(QStringLiteral("R&&D"));
    entry->setData(QStringLiteral("R&D"));
    entry->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(controls_->ProgressBar1->value(), 40, 5000);
    std::lock_guard guard(mutex_);
    EXPECT_EQ(checked_, "R&D");
}

} // namespace
} // namespace zora
