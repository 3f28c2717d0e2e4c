/*
 * Drives the main window through closing, hiding, minimising, logging out and serving a hand-over.
 * A Host counts the calls the window makes to the program, which is how the tests tell a window
 * that only hid from one that shut down. Settings, modal windows and WindowsEnding are shared by
 * the whole process, so the fixture sets them back after each test. The window is shown in SetUp
 * and destroyed first in TearDown, before that state changes under it.
 */
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/form1.h"
#include "platform/single_instance.h"
#include "store/store_globals.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <future>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

// Records what the main window asks of the program.
class Host : public StartupHost {
public:
    int logouts = 0;
    int shutDowns = 0;
    void RunStartupAgain() override { ++logouts; }
    void ShutDown() override { ++shutDowns; }
};

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        // Has to be set before the window is made, because creating TForm1 loads the language
        // texts.
        ProgramFolder = test::SourceDir() + "/resources/";
        WindowsEnding = false;
        form_ = std::make_unique<TForm1>();
        form_->SetHost(&host_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        form_.reset();
        SetModalWindows(std::move(previous_));
        PublishSettings(Settings{});
        WindowsEnding = false;
    }
    static void Set(bool closeToTray, bool minimizeToTray) {
        ChangeSettings([&](Settings& s) {
            s.CloseToTray = closeToTray;
            s.MinimizeToTray = minimizeToTray;
        });
    }

    std::unique_ptr<ModalWindows> previous_;
    // The window is given a plain pointer to this host, so the host is declared first and outlives
    // it.
    Host host_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, CreationLoadsTheEnglishTexts) {
    EXPECT_EQ(LanguageTexts[kQuestionCaptionEntry], "Zora-Mail");
    EXPECT_EQ(form_->ListView3->columnCount(), 10);
}

TEST_F(Form1Test, CloseToTrayOnlyHidesUntilExitIsChosen) {
    Set(true, true);
    // close() returns false because the window refuses the close event, even though it hides.
    // Exit1 later shuts down with the same settings still in force.
    EXPECT_FALSE(form_->close());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.shutDowns, 0);
    form_->Show1->trigger();
    EXPECT_TRUE(form_->isVisible());
    form_->Exit1->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.shutDowns, 1);
    EXPECT_FALSE(form_->Timer6->isActive());
}

TEST_F(Form1Test, APlainCloseShutsDown) {
    Set(false, true);
    // Started by hand, so that finding it inactive below shows that the close stopped it.
    form_->Timer6->start();
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(host_.shutDowns, 1);
    EXPECT_FALSE(form_->Timer6->isActive());
}

TEST_F(Form1Test, NoCloseWhileTheMessageIndexIsBeingReplaced) {
    Set(false, true);
    // While this flag is false the close is refused and the host hears nothing. Setting it back
    // lets the same window close, and also leaves the global as other tests expect it.
    MailHeadSaved = false;
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(host_.shutDowns, 0);
    MailHeadSaved = true;
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(host_.shutDowns, 1);
}

TEST_F(Form1Test, MinimiseHidesOnlyWithMinimizeToTray) {
    for (const bool toTray : {false, true}) {
        Set(false, toTray);
        form_->showNormal();
        form_->setWindowState(Qt::WindowMinimized);
        // Gives the window time to handle the state change. For Qt a minimised window still counts
        // as visible, so isVisible turns false only if the window was hidden.
        QTest::qWait(20);
        EXPECT_EQ(form_->isVisible(), !toTray) << toTray;
    }
}

TEST_F(Form1Test, LogoutAsksTheHostToStartAgain) {
    form_->Logout1->trigger();
    EXPECT_EQ(host_.logouts, 1);
}

TEST_F(Form1Test, HandOversAreServedWhileTheWindowRuns) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    auto server = std::make_unique<HandOverServer>();
    // Read before the server is moved into the window, as the pointer is empty afterwards.
    const std::string path = server->Path();
    form_->ListenForHandOver(std::move(server));
    // Sent from a second thread, because the window can serve it only while this thread runs its
    // event loop. qWaitFor does that, and wait_for(0ms) merely looks whether the result is there.
    auto sent = std::async(std::launch::async, [&] { return SendHandOver(path, "prog|mailto:a@b|", 5s); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.wait_for(0ms) == std::future_status::ready; }, 5000));
    EXPECT_TRUE(sent.get());
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace zora
