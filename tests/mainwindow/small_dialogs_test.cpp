// The scrolling text panel, the ticker's mouse and place, the donation
// dialog and its reminder.

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "mainwindow/ui/donation_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/text_panel.h"
#include "mainwindow/ui/ticker_window.h"
#include "store/store_chores.h"
#include "store/store_globals.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

// One scroll object carries its position from row to row, so a row's expected values depend on the
// rows before it. A tick lowers PixelOffset by the step. When the offset reaches a whole line
// height, that height is added back and TopItem goes up by one, wrapping at the item count. With
// height 3, row five starts at item 1, offset -1: step 2 gives -3, which becomes offset 0 at item
// 0.
TEST(TextScrollTest, TickIsAStateMachineOverLinesAndItems) {
    struct Step {
        int step, lineHeight, items;
        int topItem, pixelOffset; // after the tick
    };
    // Starting at (0, 0): up one pixel a tick, a whole line makes the next
    // item the top one, the items wrap.
    TextScroll s;
    // A step may be larger than a line: 5 over height 3 passes one line and keeps the rest, so the
    // offset is -5 + 3 = -2 on item 1. The last row has no items and must fall back to (0, 0)
    // instead of taking a remainder by zero.
    const Step steps[] = {{1, 3, 2, 0, -1}, {1, 3, 2, 0, -2}, {1, 3, 2, 1, 0}, {1, 3, 2, 1, -1},
                          {2, 3, 2, 0, 0},  {5, 3, 2, 1, -2}, {1, 3, 0, 0, 0}};
    for (const Step& st : steps) {
        s.Tick(st.step, st.lineHeight, st.items);
        EXPECT_EQ(s.TopItem, st.topItem);
        EXPECT_EQ(s.PixelOffset, st.pixelOffset);
    }
}

StringList Lines(std::initializer_list<const char*> lines) {
    StringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

// The rows of the frame that hold dark pixels, as runs [first, last].
std::vector<std::pair<int, int>> InkRows(const QImage& image) {
    std::vector<std::pair<int, int>> runs;
    // The two outer rows and four outer columns are left out, so anything drawn along the panel's
    // edge is not counted as text.
    for (int y = 2; y < image.height() - 2; ++y) {
        bool ink = false;
        // The scan of a row stops at its first dark pixel, since one is enough to mark the row as
        // inked.
        for (int x = 4; x < image.width() - 4 && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink) continue;
        // Neighbouring rows join the run before them, a gap starts a new one: ink in rows 5, 6 and
        // 9 gives [5, 6] and [9, 9].
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// Renders the panel without showing it and reads the layout from the pixels. The two items are
// chosen so that their ink tells which one is on a line: a row of capitals starts high in its
// line, a full stop sits near the bottom.
TEST(TextPanelTest, FirstFrameShowsItemOneAtTheTopAndRepeatsTheList) {
    TTextPanel panel;
    // With the timer off nothing scrolls, so the frame shows the starting position.
    panel.SetEnableTimer(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    panel.SetTextFont(font);
    QPalette colours = panel.palette();
    // Black on white keeps the text well below and the ground well above the grey level of 128
    // that InkRows splits at, whatever colours the desktop theme has.
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    panel.setPalette(colours);
    // The height comes from the same font the panel draws with, so the row checks below hold
    // whatever face the system really supplies.
    const int line = QFontMetrics(font).height();
    panel.resize(200, line * 5);
    // item 0 is a long line of "W", item 1 a single "." : the first line drawn is item 1
    panel.SetItems(Lines({"WWWWWWWWWWWW", "."}));
    const QImage frame = panel.Frame().toImage();
    const auto runs = InkRows(frame);
    ASSERT_FALSE(runs.empty());
    // the dot sits low in the first line; the Ws fill the second line
    EXPECT_GE(runs.front().first, line / 2);
    // The dot's run must also end inside the first line; a run reaching into the second would mean
    // that the lines overlap or are placed lower.
    EXPECT_LT(runs.front().second, line);
    // five lines visible and one more: the two items alternate, so ink in every line
    EXPECT_GE(runs.size(), 5u);
    // TopItem is 0 although item 1 is drawn first: it marks the scroll position and is not the
    // index of the uppermost line drawn.
    EXPECT_EQ(panel.Scroll().TopItem, 0);
}

// Separates two conditions: a hidden panel ignores a tick, while a disabled timer merely stops
// ticks from arriving. TimerTick is called by hand to tell them apart.
TEST(TextPanelTest, AHiddenOrStoppedPanelDoesNotAdvance) {
    TTextPanel panel;
    panel.SetItems(Lines({"a", "b"}));
    EXPECT_TRUE(panel.EnableTimer());
    EXPECT_EQ(panel.Interval(), 30);
    panel.TimerTick(); // not shown
    EXPECT_EQ(panel.Scroll().PixelOffset, 0);
    panel.resize(100, 60);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.SetEnableTimer(false);
    // The panel is visible now, so a tick by hand moves it one pixel even though its timer is
    // disabled.
    panel.TimerTick();
    EXPECT_EQ(panel.Scroll().PixelOffset, -1);
    // 100 ms is more than three intervals of 30 ms, time enough for a timer still running to show
    // itself.
    QTest::qWait(100);
    EXPECT_EQ(panel.Scroll().PixelOffset, -1); // the timer is off
    panel.SetEnableTimer(true);
    // Any change of the offset will do, since the number of ticks that pass before the check is
    // not fixed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.Scroll().PixelOffset != -1; }, 2000));
}

TEST(TickerPlaceTest, KeptInsideOnTheRightAndAtTheBottomOnly) {
    // The window is 284 by 55, so the furthest place that keeps it inside is x = 1280 - 284 = 996
    // and y = 770 - 55 = 715. Larger values are pulled back to these, each axis on its own;
    // smaller ones, negative ones included, pass unchanged.
    const QRect area(0, 0, 1280, 770);
    const QSize size(284, 55);
    struct Case {
        QPoint at, kept;
    } cases[] = {
        {{996, 715}, {996, 715}}, // the corner itself
        {{500, 300}, {500, 300}}, // dragged to the middle: stays
        {{1200, 300}, {996, 300}}, {{500, 760}, {500, 715}},
        {{-50, -20}, {-50, -20}}, // left and top are the user's
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptInWorkArea(c.at, size, area), c.kept) << c.at.x() << "," << c.at.y();
}

void Mouse(QWidget& w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The global position is worked out when the event is made, so it takes in any move of the
    // window caused by the events before it. The first button is the one that changed, the second
    // argument holds those down afterwards.
    QMouseEvent event(type, QPointF(local), QPointF(w.mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// Puts a ticker window next to a main window that serves it. MInfo is a global raw pointer which
// the fixture owns: it is created after the form, handed to ServeTicker, and deleted and set to
// null before the base class tears down.
class TickerMouseTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        PublishSettings(Settings{});
        form_ = std::make_unique<TForm1>();
        MInfo = new TMInfo;
        form_->ServeTicker(*MInfo);
    }
    void TearDown() override {
        delete MInfo;
        MInfo = nullptr;
        WindowTest::TearDown();
        CreateGlobalLists();
    }
    // Plays a whole left-button gesture, one pixel to the right per move. A move event names no
    // changed button but reports the left one as held; the release names it and reports none held.
    void PressMoveRelease(int moves) {
        Mouse(*MInfo, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= moves; ++i)
            Mouse(*MInfo, QEvent::MouseMove, {10 + i, 10}, Qt::NoButton, Qt::LeftButton);
        Mouse(*MInfo, QEvent::MouseButtonRelease, {10 + moves, 10}, Qt::LeftButton, Qt::NoButton);
    }
    // One ticker entry is three strings in a row: address, subject and sender. They are added
    // under one lock, so a reader that takes the lock cannot see half an entry.
    void AddEntry() {
        LockGuard guard(TickerItemsLock);
        for (const char* line : {"to@x", "Subject", "Sender"})
            TickerItems.Add(line);
    }
};

// The tenth move event still leaves the gesture a click, which hides the ticker; the eleventh
// turns it into a drag, which moves the window and leaves it open.
TEST_F(TickerMouseTest, TenMovesAreAClickElevenADrag) {
    struct Case {
        int moves;
        bool hidden;
    } cases[] = {{0, true}, {10, true}, {11, false}, {30, false}};
    for (const Case& c : cases) {
        // Every round brings an entry of its own, so it does not depend on what an earlier click
        // left in the list.
        AddEntry();
        form_->ShowNewMailTicker();
        ASSERT_TRUE(MInfo->isVisible());
        const QPoint before = MInfo->pos();
        PressMoveRelease(c.moves);
        EXPECT_EQ(!MInfo->isVisible(), c.hidden) << c.moves;
        if (!c.hidden) {
            EXPECT_NE(MInfo->pos(), before) << "a drag moves the window";
            // After a drag the window is still open; hiding it lets the next round begin from a
            // hidden ticker, as the others do.
            form_->HideNewMailTicker();
        }
    }
}

// With TickerAlwaysVisible a click dismisses the news but not the window: the label and the shared
// list are emptied and the ticker stays.
TEST_F(TickerMouseTest, AlwaysVisibleClickEmptiesAndTheTimerBringsItBack) {
    ChangeSettings([](Settings& s) { s.TickerAlwaysVisible = true; });
    AddEntry();
    form_->ShowNewMailTicker();
    PressMoveRelease(0);
    EXPECT_TRUE(MInfo->isVisible());
    EXPECT_TRUE(MInfo->Label3->text().isEmpty());
    {
        // The lock sits in a block of its own and is released before the timer's handler is called
        // below.
        LockGuard guard(TickerItemsLock);
        EXPECT_TRUE(TickerItems.Empty());
    }
    MInfo->hide();
    EXPECT_EQ(MInfo->Timer1->interval(), 3000);
    // The handler is called directly, which spares the test the three seconds; the interval is
    // checked separately above.
    MInfo->Timer1Tick(); // what Timer1 runs every 3 s
    EXPECT_TRUE(MInfo->isVisible());
}

TEST(DonationDialogTest, TextWithTheMakersContactAddress) {
    const StringList text = DonationText("help@maker.test");
    ASSERT_EQ(text.Count(), 13u);
    EXPECT_EQ(text[0], "I hope you like Zora-Mail.");
    EXPECT_NE(text[2].find("develop Zora-Mail  and keep"), std::string::npos);
    EXPECT_EQ(text[4], "If Zora-Mail is useful to you please donate an amount  you think is justified.");
    EXPECT_EQ(text[6], "To never show this popup again, you have to make a donation.");
    EXPECT_EQ(text[9], "help@maker.test");
    EXPECT_EQ(text[11], "Thank you for using Zora-Mail,");
}

// The start's run counter and the dialog made after it, in a program folder
// and profile of their own.
class DonationReminderTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        PublishSettings(Settings{});
        // Both folder globals are kept aside and put back in TearDown, so later tests do not look
        // into the temporary folder. The new value includes the closing slash.
        program_ = ProgramFolder;
        user_ = UserFolder;
        ProgramFolder = UserFolder = folder_.path() + "/";
        // This is where the dialog gets the contact address that the tests look for in its memo.
        folder_.write("VersionCheck.ini", "ContactAddress=help@maker.test\r\n");
    }
    void TearDown() override {
        // Form14 may still point to a dialog on the finished test's stack, so it is cleared first.
        // The due flag is global too and would otherwise carry over into the next test.
        Form14 = nullptr;
        DonationReminderDue = false;
        ProgramFolder = program_;
        UserFolder = user_;
        WindowTest::TearDown();
        CreateGlobalLists();
    }
    test::TempDir folder_;
    std::string program_, user_;
};

// On the 99th start the dialog shows itself 2 s later, unless a donation was
// made, also one made meanwhile.
TEST_F(DonationReminderTest, ShownAtItsCount) {
    // The file holds the starts counted so far, and CountProgramStart adds the present one: 97
    // makes this the 98th, which is too early, and 98 makes it the 99th. A donation known at the
    // start keeps the timer from being armed; one made during the wait lets it run but keeps the
    // dialog hidden.
    struct Case {
        const char* counter;
        bool donated, donatedMeanwhile, shown;
    } cases[] = {{"97", false, false, false},
                 {"98", false, false, true},
                 {"98", true, false, false},
                 {"98", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.counter) + (c.donated ? " donated" : "") +
                     (c.donatedMeanwhile ? " meanwhile" : ""));
        folder_.write("RunCounter.dat", std::string(c.counter) + "\r\n");
        // The file of an earlier round would count as a donation in this one.
        std::filesystem::remove(folder_.file("Donation.dat"));
        // An empty file is enough: its presence counts, not its content.
        if (c.donated) folder_.write("Donation.dat", "");
        // Must come before the dialog is made, because the dialog's timer is checked straight
        // after construction and depends on this count.
        CountProgramStart({});
        TForm14 dialog;
        EXPECT_EQ(dialog.Timer1->isActive(), c.shown || c.donatedMeanwhile);
        if (c.donatedMeanwhile) folder_.write("Donation.dat", "thanks");
        // Waits half a second beyond the interval; a timer that is not running needs no wait.
        if (dialog.Timer1->isActive()) QTest::qWait(dialog.Timer1->interval() + 500);
        EXPECT_EQ(dialog.isVisible(), c.shown);
        if (c.shown) {
            const QString text = dialog.Memo1->toPlainText();
            EXPECT_TRUE(text.startsWith(QStringLiteral("I hope you like Zora-Mail.\n\n")));
            EXPECT_TRUE(text.contains(QStringLiteral("\nhelp@maker.test\n")));
        }
    }
}

// No start is counted here, so no reminder is due and the menu command alone can make the dialog
// visible. The donation file, which silences the reminder, must not silence the command.
TEST_F(DonationReminderTest, TheMenuCommandShowsItAfterADonationToo) {
    folder_.write("Donation.dat", "");
    form_ = std::make_unique<TForm1>();
    TForm14 dialog;
    // The command reaches the dialog through this global, so it has to be set before the trigger;
    // TearDown clears it.
    Form14 = &dialog;
    form_->MakeaDonation1->trigger();
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace zora
