// The calendar from the main window: its buttons, mails dragged from the
// message list onto the calendar, and the reminder sound.

#include "calendar/reminders.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/day_list.h"
#include "calendar/ui/due_reminders.h"
#include "calendar/ui/entry_editor.h"
#include "calendar/ui/entry_list.h"
#include "core/day_count.h"
#include "core/ui/radio_group.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/list_window_fixture.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolButton>

namespace zora::test {
namespace {

// Pins the calendar clock to 09:00 on 29 December 2026, day 46385 of the day count, and creates
// four calendar windows behind their global pointers. TearDown deletes them and empties the shared
// entries and reminders, so that they do not reach the next test.
class CalendarButtonsTest : public ListWindowTest {
protected:
    void SetUp() override {
        ListWindowTest::SetUp();
        CalendarEntries.Clear();
        SetCalendarClock([] { return EncodeDayCount({2026, 12, 29, 9, 0}); });
        ReminderDate = 0;
        // The watch starts at the pinned time, so an entry at 09:01 still lies ahead of it.
        StartReminderWatch(EncodeDayCount({2026, 12, 29, 9, 0}));
        Form19 = new TForm19;
        Form20 = new TForm20;
        Form27 = new TForm27;
        Form18 = new TForm18;
    }
    void TearDown() override {
        delete Form18;
        Form18 = nullptr;
        delete Form19;
        Form19 = nullptr;
        delete Form20;
        Form20 = nullptr;
        delete Form27;
        Form27 = nullptr;
        SetCalendarClock({});
        CalendarEntries.Clear();
        PendingReminders.clear();
        ListWindowTest::TearDown();
    }
};

TEST_F(CalendarButtonsTest, TheToolButtonThePimMenuAndTheTrayMenuOpenTheCalendar) {
    form_->TntToolButton5->click();
    EXPECT_TRUE(Form18->isVisible());
    // Hidden between the steps, so that each visibility check proves its own command.
    Form18->hide();
    // Calendar1 could be triggered even if its menu were not in the bar, so the menu's place is
    // checked separately.
    ASSERT_TRUE(form_->menuBar()->actions().contains(form_->PIM1->menuAction()));
    form_->Calendar1->trigger();
    EXPECT_TRUE(Form18->isVisible());
    Form18->hide();
    ASSERT_TRUE(form_->PopupMenu4->actions().contains(form_->Calendar2));
    form_->Calendar2->trigger();
    EXPECT_TRUE(Form18->isVisible());
}

TEST_F(CalendarButtonsTest, TheEditorAndTheEntryListOpenCentredOnTheMainWindow) {
    form_->move(200, 100);
    Form19->ShowNewEntry(46385, 46385, true);
    // The centres may lie up to 8 pixels apart, horizontal and vertical distance added, which
    // leaves room for rounding and the window frame.
    EXPECT_LE((Form19->geometry().center() - form_->frameGeometry().center()).manhattanLength(), 8);
    Form18->TntEdit1->setText("nothing");
    Form18->SpeedButton1Click();
    EXPECT_LE((Form20->geometry().center() - form_->frameGeometry().center()).manhattanLength(), 8);
}

TEST_F(CalendarButtonsTest, ThreeMailsDraggedFromTheListOntoTwoPmBecomeThreeEntries) {
    form_->FillMessageList("\\Inbox\\", "", false);
    Select({4, 7, 9});
    const std::vector<MessageRowFields> rows = form_->SelectedRows();
    ASSERT_EQ(rows.size(), 3u);
    Form18->show();
    Form18->RadioGroup1->SetItemIndex(0);
    // The list needs its layout before visualItemRect can give the place of the 14:00 row.
    QCoreApplication::processEvents();
    DayList* list = Form18->ListBox1;
    QListWidgetItem* twoPm = list->findItems("14:00", Qt::MatchExactly).value(0);
    ASSERT_NE(twoPm, nullptr);
    const QPoint at = list->visualItemRect(twoPm).center();
    // What the message list itself hands to a drag.
    std::unique_ptr<QMimeData> data(
        form_->MessageList->mimeData(form_->ListView3->selectionModel()->selectedRows()));
    // The events go to the viewport, where an item view receives its drags, in the order of a real
    // drag: enter, move, drop.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list->viewport(), &move);
    // In a real drag a refused move would prevent the drop. Here the drop is sent by hand, so the
    // acceptance has to be checked first.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list->viewport(), &drop);

    // An entry takes six strings, so three entries make 18 and entry i starts at i * 6.
    ASSERT_EQ(CalendarEntries.Count(), 18u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Day 46385 plus 14 / 24 for two o'clock gives 46385.5833333333.
        EXPECT_EQ(CalendarEntries[i * 6], "46385.5833333333");
        EXPECT_EQ(CalendarEntries[i * 6 + 1], rows[i].From + ": " + rows[i].Subject);
        EXPECT_EQ(CalendarEntries[i * 6 + 5], "True");
    }
    // The drag offered a move as well as a copy, yet the rows must not leave the list.
    EXPECT_EQ(form_->MessageList->rowCount(), 60) << "the mails stay in their folder";
    EXPECT_EQ(profile_.read("Calendar.dat"), CalendarEntries.Text());
}

TEST_F(CalendarButtonsTest, ADueReminderPlaysTheNewMailSound) {
    test::TempDir folder;
    std::string wav = "RIFF";
    // Gives a number as four bytes, lowest first, as a WAV header needs it: 836 becomes 44 03 00
    // 00 in hex.
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // A silent tenth of a second: 800 one-byte samples at 8000 per second, each at the middle
    // value 0x80. The RIFF size is these 800 bytes plus 36 for the header fields that follow it.
    wav += le32(36 + 800) + "WAVEfmt " + le32(16) + std::string{1, 0, 1, 0} + le32(8000) + le32(8000) +
           std::string{1, 0, 8, 0} + "data" + le32(800) + std::string(800, char(0x80));
    folder.write("sound.wav", wav);
    form_->MediaPlayer1.FileName = QString::fromStdString(folder.file("sound.wav"));
    ASSERT_TRUE(form_->MediaPlayer1.Open());
    ChangeSettings([](Settings& s) {
        s.SoundLoaded = true;
        s.NotifyPlaySound = true;
    });
    // This time and the five strings added below make up one entry.
    CalendarEntries.Add(FormatDayCount(EncodeDayCount({2026, 12, 29, 9, 1})));
    for (const char* line : {"Dentist", "46385.4", "0", "", "True"})
        CalendarEntries.Add(line);
    // The clock jumps past 09:01 and the timer handler is called directly, so the entry falls due
    // without any waiting.
    SetCalendarClock([] { return EncodeDayCount({2026, 12, 29, 9, 1, 30}); });
    Form18->Timer1Timer();
    EXPECT_TRUE(Form27->isVisible());
    EXPECT_EQ(form_->MediaPlayer1.PlayedFile(), QString::fromStdString(folder.file("sound.wav")));
}

} // namespace
} // namespace zora::test
