/*
 * Exercises the new-mail ticker through the main form's own methods. Entries go into the shared
 * TickerItems list under TickerItemsLock, ShowNewMailTicker puts them into the labels of the
 * global MInfo window, and the tests call Timer5Timer by hand so that the marquee steps without
 * waiting for real time. Timer5 drives the marquee and Timer7 the automatic close. The list, the
 * tick counter, the window pointer and the settings are globals, so the fixture sets them up anew
 * for each test.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "tests/mainwindow/window_fixture.h"

#include <atomic>
#include <thread>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

// An entry is three consecutive strings: address, text, sender. The lock is held over all three
// Adds, so a reader that takes it cannot meet half an entry.
void AddEntry(const std::string& text, const std::string& sender) {
    LockGuard guard(TickerItemsLock);
    TickerItems.Add("to@example.org");
    TickerItems.Add(text);
    TickerItems.Add(sender);
}

class NewMailTickerTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        PublishSettings(Settings{});
        // The marquee moves on every ninth tick, so a count left over from an earlier test would
        // shift the step these tests expect.
        TickerTick = 0;
        form_ = std::make_unique<TForm1>();
        MInfo = new TMInfo;
    }
    void TearDown() override {
        delete MInfo;
        MInfo = nullptr;
        WindowTest::TearDown();
        CreateGlobalLists();
    }
};

TEST_F(NewMailTickerTest, ShownWithTheFirstEntryAndStepsOnEveryNinthTick) {
    AddEntry("Lunch", "Bob");
    AddEntry("Minutes", "Amy");
    form_->ShowNewMailTicker();
    EXPECT_TRUE(MInfo->isVisible());
    EXPECT_EQ(MInfo->Label4->text(), QStringLiteral("From: Bob"));
    // With several entries each text is followed by " -- ", the last one too, so the end joins
    // onto the start when the line rotates.
    EXPECT_EQ(MInfo->Label3->text(), QStringLiteral("Lunch -- Minutes -- "));
    EXPECT_TRUE(form_->Timer5->isActive());
    EXPECT_FALSE(form_->Timer7->isActive()); // TickerAutoClose is off

    // Eight ticks must change nothing; the ninth moves the first character to the end, "Lunch..."
    // becoming "unch...L".
    for (int tick = 0; tick < 8; ++tick)
        form_->Timer5Timer();
    EXPECT_EQ(MInfo->Label3->text(), QStringLiteral("Lunch -- Minutes -- "));
    form_->Timer5Timer();
    EXPECT_EQ(MInfo->Label3->text(), QStringLiteral("unch -- Minutes -- L"));
}

TEST_F(NewMailTickerTest, ASingleShortEntryStopsTheMarquee) {
    AddEntry("Lunch", "Bob");
    form_->ShowNewMailTicker();
    EXPECT_EQ(MInfo->Label3->text(), QStringLiteral("Lunch"));
    EXPECT_FALSE(form_->Timer5->isActive());
}

TEST_F(NewMailTickerTest, LongSubjectsKeepTheTickerItsSizeAtTheLowerRight) {
    const QSize before = MInfo->size();
    for (int i = 0; i < 20; ++i)
        AddEntry("A rather long subject line number " + std::to_string(i), "Someone with a long name");
    form_->ShowNewMailTicker();
    // Lets pending layout and resize events run first, as a label growing with its text would
    // widen the window only then.
    QCoreApplication::processEvents();
    EXPECT_EQ(MInfo->size(), before);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(MInfo->frameGeometry())) << MInfo->x() << "," << MInfo->y();
}

TEST_F(NewMailTickerTest, AutoCloseHidesTheTickerAndEmptiesItsEntries) {
    struct Case {
        const char* seconds;
        int interval;
    };
    // Whole seconds become milliseconds, text that is no whole number falls back to 10 seconds,
    // and 9999999 s would be 9999999000 ms, beyond a 32-bit int, so it is capped at 2147483 s.
    const Case cases[] = {
        {"1", 1000},
        {"abc", 10000},
        {"2.5", 10000},
        {"9999999", 2147483000}, // longer than a timer waits: as long as one can
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ChangeSettings([&c](Settings& s) {
            s.TickerAutoClose = true;
            s.TickerCloseSeconds = c.seconds;
        });
        AddEntry("Lunch", "Bob");
        form_->ShowNewMailTicker();
        EXPECT_TRUE(form_->Timer7->isActive());
        EXPECT_EQ(form_->Timer7->interval(), c.interval);
        form_->Timer7->setInterval(10); // the close itself, without waiting the seconds
        QTRY_VERIFY_WITH_TIMEOUT(!MInfo->isVisible(), 2000);
        EXPECT_FALSE(form_->Timer7->isActive());
        // The guard lasts to the end of the loop body and is released before the next round's
        // AddEntry takes the same lock.
        LockGuard guard(TickerItemsLock);
        EXPECT_TRUE(TickerItems.Empty());
    }
}

TEST_F(NewMailTickerTest, ATickerThatIsToStayVisibleIsNotHidden) {
    for (const bool always : {true, false}) {
        ChangeSettings([always](Settings& s) { s.TickerAlwaysVisible = always; });
        AddEntry("A subject long enough to keep on scrolling", "Bob");
        form_->ShowNewMailTicker();
        form_->HideNewMailTicker();
        EXPECT_EQ(MInfo->isVisible(), always) << always;
        EXPECT_EQ(form_->Timer5->isActive(), always) << always;
    }
}

TEST_F(NewMailTickerTest, TheMarqueeReadsTheEntriesWhileSaversAppendThem) {
    // Atomic because the saver thread sets it while the GUI thread polls it.
    std::atomic<bool> done{false};
    std::thread saver([&done] {
        for (int i = 0; i < 3000; ++i)
            AddEntry("Subject " + std::to_string(i), "sender");
        done = true;
    });
    form_->ShowNewMailTicker();
    while (!done)
        for (int tick = 0; tick < 9; ++tick)
            form_->Timer5Timer();
    saver.join();
    // A saver done before the first tick leaves the lines to the next step.
    for (int tick = 0; tick < 9; ++tick)
        form_->Timer5Timer();
    EXPECT_TRUE(MInfo->Label4->text().startsWith(QStringLiteral("From: ")));
}

} // namespace
} // namespace zora
