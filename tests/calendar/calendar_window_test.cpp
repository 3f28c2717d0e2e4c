/*
 * Drives the calendar windows as a user would, by filling fields, calling handlers and sending
 * mouse and drag events, then checks the windows, the list and Calendar.dat. Entries a test starts
 * from are put in CalendarEntries before OpenWindows; Show follows where real positions are
 * needed, with view 0 for the day list and 1 for the month grid. The editor Form19 saves into
 * CalendarEntries, Form27 shows due reminders once the test moves now_ and runs the timer handler,
 * and Form20 lists search hits.
 */
#include "calendar/calendar_entries.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/day_list.h"
#include "calendar/ui/month_grid.h"
#include "core/ui/radio_group.h"
#include "store/ui/folder_tree_view.h"
#include "tests/calendar/calendar_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace zora::test {
namespace {

class CalendarWindow : public CalendarWindowTest {
protected:
    void SetUp() override { CalendarWindowTest::SetUp(); }
    // Layout needs an exposed window and a round of events before positions can be relied on. A
    // failed ASSERT in here leaves only this helper, not the test that called it.
    void Show(int view) {
        Form18->resize(1000, 700);
        Form18->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form18));
        Form18->RadioGroup1->SetItemIndex(view);
        QCoreApplication::processEvents(); // the layout of the view now shown
    }
    // The role tells hour lines from entry lines, whose titles may look like an hour. Hour 9 is
    // looked up as "09:00"; -1 means no such line.
    int RowOfHour(int hour) const {
        for (int r = 0; r < Form18->ListBox1->count(); ++r)
            if (Form18->ListBox1->item(r)->data(kHourLineRole).toBool() &&
                Form18->ListBox1->item(r)->text() == QString::asprintf("%02d:00", hour))
                return r;
        return -1;
    }
    std::vector<QString> DayLines() const {
        std::vector<QString> lines;
        for (int r = 0; r < Form18->ListBox1->count(); ++r)
            if (!Form18->ListBox1->item(r)->data(kHourLineRole).toBool())
                lines.push_back(Form18->ListBox1->item(r)->text());
        return lines;
    }
    // The middle of item n (1, 2, ...) of the day in the month grid.
    QPoint ItemPoint(double day, int n) const {
        for (const GridCell& cell : Form18->ZCCalendar1->Layout().Cells)
            if (cell.Day == day) {
                const GridRect box = ItemBox(cell, n, Form18->ZCCalendar1->ItemHeightInUse());
                return {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
            }
        return {-1, -1};
    }
    // Dragged over the point and let go there; false when the target refused it on the way.
    bool Drop(QWidget* target, QPoint at, QMimeData* dragged) {
        // Takes ownership of dragged, so each call needs a new object, and keeps it alive until
        // the last event is handled. The events come in Qt's own order: enter, move, drop.
        std::unique_ptr<QMimeData> data(dragged);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        return true;
    }
    std::string Start(std::size_t entry) const { return CalendarEntries[entry * 6]; }
};

TEST_F(CalendarWindow, OpensOnTodayInTheMonthViewWithItsTimerRunning) {
    OpenWindows();
    EXPECT_EQ(Form18->SelectedDay(), At(2026, 12, 29));
    EXPECT_EQ(Form18->RadioGroup1->ItemIndex(), -1);
    // The window is not shown yet, so isVisible would be false for both views; isHidden already
    // tells which one is chosen.
    EXPECT_FALSE(Form18->ZCCalendar1->isHidden());
    EXPECT_TRUE(Form18->ListBox1->isHidden());
    EXPECT_TRUE(Form18->Timer1->isActive());
    EXPECT_EQ(Form18->Timer1->interval(), 60000);
    EXPECT_EQ(Form18->ListBox1->count(), 24);
}

TEST_F(CalendarWindow, AnHourLineCreatesATimedEntryInTheUsersTimeFormat) {
    OpenWindows();
    Show(0);
    Form18->ListBox1->setCurrentRow(RowOfHour(14));
    Form18->ListBox1DblClick();
    ASSERT_TRUE(Form19->isVisible());
    EXPECT_EQ(Form19->Edit3->text(), "14:00:00");
    EXPECT_EQ(Form19->DateTimePicker1->date(), QDate(2026, 12, 29));
    EXPECT_FALSE(Form19->TntCheckBox1->isChecked());
    Form19->Edit1->setText(QString::fromUtf8("Zahnärzt"));
    Form19->Edit4->setText("15:30:00");
    Form19->BitBtn1Click();
    EXPECT_FALSE(Form19->isVisible());
    // 14:00 is 14/24 = 0.5833333333 of day 46385, and 15:30 is 0.6458333333. The title is stored
    // as UTF-8.
    EXPECT_EQ(CalendarEntries.Lines(), (std::vector<std::string>{"46385.5833333333", "Zahn\xC3\xA4rzt",
                                                                 "46385.6458333333", "0", "", "True"}));
    EXPECT_EQ(dir_.read("Calendar.dat"), CalendarEntries.Text());
    EXPECT_EQ(DayLines(), (std::vector<QString>{QString::fromUtf8("   14:00:00 - Zahnärzt")}));
}

TEST_F(CalendarWindow, EditingReplacesTheEntryUnlessTitleOrStartChanged) {
    CalendarEntries = Entries({{At(2026, 12, 29, 14), "Dentist", "", "0", "bring card"}});
    OpenWindows();
    ASSERT_TRUE(OpenEntryInEditor("Dentist", At(2026, 12, 29, 14)));
    EXPECT_EQ(Form19->Edit2->text(), "bring card");
    EXPECT_EQ(Form19->Edit4->text(), "15:00:00");
    // Saving replaces an entry with the same title and start, so a new note takes the place of the
    // old one. A new title matches nothing, and the old entry stays.
    Form19->Edit2->setText("bring the card");
    Form19->BitBtn1Click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Dentist"}));
    EXPECT_EQ(CalendarEntries[4], "bring the card");

    ASSERT_TRUE(OpenEntryInEditor("Dentist", At(2026, 12, 29, 14)));
    Form19->Edit1->setText("Dentist (moved)");
    Form19->BitBtn1Click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Dentist", "Dentist (moved)"}))
        << "a changed title adds an entry beside the old one";
    EXPECT_FALSE(OpenEntryInEditor("Nobody", At(2026, 12, 29, 14)));
}

TEST_F(CalendarWindow, AWholeDayEntryIsCreatedOpenedAndSavedAgainInPlace) {
    OpenWindows();
    Show(0);
    Form18->ListBox2DblClick(); // no line: a new whole-day entry
    ASSERT_TRUE(Form19->isVisible());
    EXPECT_TRUE(Form19->TntCheckBox1->isChecked());
    EXPECT_EQ(Form19->Edit3->text(), "00:00:00");
    Form19->Edit1->setText("Holiday");
    Form19->Edit3->setText("not a time"); // ignored for a whole day
    Form19->BitBtn1Click();
    EXPECT_EQ(CalendarEntries.Lines(), (std::vector<std::string>{"46385", "Holiday", "-1", "0", "", "True"}));
    EXPECT_TRUE(Form18->ListBox2->isVisible());
    ASSERT_EQ(Form18->ListBox2->count(), 1);

    Form18->ListBox2->setCurrentRow(0);
    Form18->ListBox2DblClick();
    // The end "-1" brings back the whole-day mark and is shown as 00:00:00. Saving must write the
    // start 46385 again, or the old entry would not match and there would be 12 lines.
    EXPECT_TRUE(Form19->TntCheckBox1->isChecked());
    EXPECT_EQ(Form19->Edit3->text(), "00:00:00");
    EXPECT_EQ(Form19->Edit4->text(), "00:00:00");
    Form19->BitBtn1Click();
    EXPECT_EQ(CalendarEntries.Count(), 6u);
}

TEST_F(CalendarWindow, DeletingATimedEntryFromTheDayListAndAWholeDayOneFromTheGrid) {
    CalendarEntries = Entries({{At(2026, 12, 29, 10, 15), "Call at 10:00"},
                               {At(2026, 12, 29, 10, 15), "Stays"},
                               {At(2026, 12, 29), "Holiday", "-1"}});
    OpenWindows();
    Show(0);
    // The title ends like an hour line; the line is still an entry line.
    const std::vector<QString> lines = DayLines();
    ASSERT_EQ(lines.size(), 2u);
    // Both entries start at 10:15, so the rows run: hour 10, Stays, Call at 10:00. The editor
    // confirms which entry the row stands for; with equal starts, only the title tells them apart
    // when deleting.
    const int row = RowOfHour(10) + 2; // later file entries come first
    EXPECT_FALSE(Form18->ListBox1->item(row)->data(kHourLineRole).toBool());
    Form18->ListBox1->setCurrentRow(row);
    Form18->ListBox1DblClick();
    EXPECT_EQ(Form19->Edit1->text(), "Call at 10:00");
    Form19->hide();
    Form18->Delete1Click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Stays", "Holiday"}));

    Form18->ListBox1->setCurrentRow(RowOfHour(10)); // "Delete" on an hour line deletes nothing
    Form18->Delete1Click();
    EXPECT_EQ(Titles().size(), 2u);
    EXPECT_TRUE(Answers().Requests().empty());

    Show(1);
    // Whole-day entries count as minute 0: the first item of the day.
    const QPoint item = ItemPoint(At(2026, 12, 29), 1);
    QTest::mouseClick(Form18->ZCCalendar1, Qt::RightButton, {}, item);
    EXPECT_EQ(Form18->GridPopupItem, 0);
    EXPECT_TRUE(Form18->TntPopupMenu2->isVisible());
    Form18->TntPopupMenu2->hide();
    Form18->DeleteItem1->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Stays"}));
    EXPECT_EQ(dir_.read("Calendar.dat"), CalendarEntries.Text());
}

TEST_F(CalendarWindow, DeleteAllDeletesTheDayClickedNotTheDayTheSeriesStarted) {
    CalendarEntries = Entries({{At(2026, 12, 1, 9), "Weekly", "", "1"},
                               {At(2026, 12, 1, 12), "First Tuesday"},
                               {At(2026, 12, 29, 12), "Last Tuesday"}});
    OpenWindows();
    Show(1);
    // Item 1 is Weekly at 09:00, ahead of Last Tuesday at 12:00. Weekly began on 1 December:
    // taking the day from its start would delete First Tuesday and keep Last Tuesday.
    QTest::mouseClick(Form18->ZCCalendar1, Qt::RightButton, {}, ItemPoint(At(2026, 12, 29), 1));
    ASSERT_NE(Form18->GridPopupItem, -1);
    EXPECT_EQ(Form18->ZCCalendar1->Items()[static_cast<std::size_t>(Form18->GridPopupItem) + 1], "Weekly");
    Form18->TntPopupMenu2->hide();
    Form18->Deleteall1->trigger();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"First Tuesday"}));
}

TEST_F(CalendarWindow, GridDoubleClicksOpenTheItemOrANewEntryAndEmptySpaceNothing) {
    CalendarEntries = Entries({{At(2026, 12, 1, 9), "Weekly", "", "1"}});
    OpenWindows();
    Show(0);
    Form18->RadioGroup1->SetItemIndex(1);
    QTest::mouseDClick(Form18->ZCCalendar1, Qt::LeftButton, {}, ItemPoint(At(2026, 12, 15), 1));
    ASSERT_TRUE(Form19->isVisible());
    EXPECT_EQ(Form19->Edit1->text(), "Weekly");
    EXPECT_EQ(Form19->DateTimePicker1->date(), QDate(2026, 12, 1)) << "the entry's own start";
    Form19->hide();

    QTest::mouseDClick(Form18->ZCCalendar1, Qt::LeftButton, {}, QPoint(1, 1)); // the frame: no day
    EXPECT_FALSE(Form19->isVisible()) << "an empty spot must not report the previous hit again";

    // 16 December is a Wednesday without entries, so item 3 is free space inside a day and opens a
    // new entry for that date.
    QTest::mouseDClick(Form18->ZCCalendar1, Qt::LeftButton, {}, ItemPoint(At(2026, 12, 16), 3));
    ASSERT_TRUE(Form19->isVisible());
    EXPECT_EQ(Form19->Edit1->text(), "");
    EXPECT_EQ(Form19->DateTimePicker1->date(), QDate(2026, 12, 16));
    EXPECT_EQ(Form19->Edit3->text(), "00:00:00");
    EXPECT_EQ(Form18->RadioGroup1->ItemIndex(), 1);
}

TEST_F(CalendarWindow, MailsDroppedOnTheDayListBecomeEntriesAtTheHourAbove) {
    CalendarEntries = Entries({{At(2026, 12, 29, 14, 20), "Existing"}});
    // The drag is made without naming any mails; the drop gets them from the host. A title is
    // sender, colon and subject, with a blank for each line break character, hence two in "lunch
    // tomorrow".
    host_.mails = {{"Ann", "Offer"}, {"Bob", "Re: lunch\r\ntomorrow"}, {"Cy", ""}};
    OpenWindows();
    Show(0);
    const int entryRow = RowOfHour(14) + 1;
    ASSERT_FALSE(Form18->ListBox1->item(entryRow)->data(kHourLineRole).toBool());
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // list. The row hit is the entry of 14:20, yet the new ones start at 14:00.
    const QPoint at = Form18->ListBox1->visualItemRect(Form18->ListBox1->item(entryRow)).center();
    ASSERT_TRUE(Drop(Form18->ListBox1->viewport(), at, NewMailRowsDrag()));
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"Existing", "Ann: Offer", "Bob: Re: lunch  tomorrow", "Cy: "}));
    for (std::size_t e = 1; e < 4; ++e) {
        EXPECT_EQ(Start(e), "46385.5833333333");
        EXPECT_EQ(CalendarEntries[e * 6 + 2], "46385.5833333333");
        EXPECT_EQ(CalendarEntries[e * 6 + 5], "True");
    }
    EXPECT_EQ(host_.repaints, 1);

    auto* other = new QMimeData;
    other->setText("not mails");
    EXPECT_FALSE(Drop(Form18->ListBox1->viewport(), at, other));
    EXPECT_EQ(CalendarEntries.Count(), 24u);

    Show(1);
    EXPECT_FALSE(Drop(Form18->ZCCalendar1, QPoint(1, 1), NewMailRowsDrag())) << "no day under the frame";
    ASSERT_TRUE(Drop(Form18->ZCCalendar1, ItemPoint(At(2026, 12, 30), 5), NewMailRowsDrag()));
    // Three more mails make seven entries, 7 * 6 = 42 lines, and the first new one is entry 4.
    ASSERT_EQ(CalendarEntries.Count(), 42u);
    EXPECT_EQ(Start(4), "46386");
    EXPECT_EQ(CalendarEntries[4 * 6 + 2], "46386") << "a timed entry at midnight, not a whole-day one";
}

TEST_F(CalendarWindow, ADueReminderShowsItsLineAndPlaysTheSoundAlsoAfterALateTick) {
    CalendarEntries = Entries(
        {{At(2026, 12, 29, 10, 30), "Dentist"}, {At(2026, 12, 29, 10, 30), "Quiet", "", "0", "", "False"}});
    OpenWindows();
    ChangeSettings([](Settings& s) {
        s.SoundLoaded = true;
        s.NotifyPlaySound = true;
    });
    now_ = At(2026, 12, 29, 9, 1);
    Form18->Timer1Timer();
    EXPECT_FALSE(Form27->isVisible());
    now_ = At(2026, 12, 29, 10, 47); // the machine slept through 10:30
    // This tick must cover the whole time since the one at 09:01, not just its own minute, or
    // 10:30 would be missed. Quiet starts then too, but its reminder flag is off.
    Form18->Timer1Timer();
    ASSERT_TRUE(Form27->isVisible());
    ASSERT_EQ(Form27->ListBox1->count(), 1);
    EXPECT_EQ(Form27->ListBox1->item(0)->text(), "10:30:00 - Dentist");
    EXPECT_EQ(host_.sounds, 1);
    now_ = At(2026, 12, 29, 10, 48);
    // The reminder has been shown once and must not come again, although its time is still past.
    Form18->Timer1Timer();
    EXPECT_EQ(Form27->ListBox1->count(), 1);
    EXPECT_EQ(host_.sounds, 1);
    Form27->Button1Click();
    EXPECT_EQ(Form27->ListBox1->count(), 0);
}

TEST_F(CalendarWindow, NoSoundWhenTheOptionIsOffOrNoSoundWasLoaded) {
    // The sound needs both settings, and each round turns on just one of them. The reminder window
    // must come up all the same.
    for (const auto& [loaded, play] : {std::pair{true, false}, std::pair{false, true}}) {
        CalendarEntries = Entries({{At(2026, 12, 29, 9, 30), "Dentist"}});
        OpenWindows();
        // C++17 does not let a lambda capture structured bindings directly, hence the named copies
        // in the capture list.
        ChangeSettings([loaded = loaded, play = play](Settings& s) {
            s.SoundLoaded = loaded;
            s.NotifyPlaySound = play;
        });
        now_ = At(2026, 12, 29, 9, 30, 30);
        Form18->Timer1Timer();
        EXPECT_TRUE(Form27->isVisible());
        EXPECT_EQ(host_.sounds, 0);
        CloseWindows();
        // The next round needs the same reminder to fall due again, so the watch goes back to
        // 09:00.
        ReminderDate = 0;
        StartReminderWatch(At(2026, 12, 29, 9, 0));
    }
}

TEST_F(CalendarWindow, TimesAreTypedAndShownInTheUsersLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenWindows();
    Form19->ShowNewEntry(At(2026, 12, 29, 15, 25), At(2026, 12, 29, 16), false);
    EXPECT_EQ(Form19->Edit3->text(), "3:25:00 PM");
    Form19->Edit1->setText("Twelve hours");
    Form19->Edit4->setText("4:05 PM"); // the short form is taken too
    Form19->BitBtn1Click();
    EXPECT_EQ(CalendarEntries[0], "46385.6423611111") << "stored the same whatever the locale";
    EXPECT_EQ(CalendarEntries[2], FormatDayCount(At(2026, 12, 29, 16, 5)));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The window was created under the American locale; the times follow the locale in force when
    // the editor is filled.
    Form19->ShowNewEntry(At(2026, 12, 30, 15, 25), At(2026, 12, 30, 16), false);
    EXPECT_EQ(Form19->Edit3->text(), "15:25:00");
    Form19->Edit1->setText("Vierundzwanzig");
    Form19->Edit3->setText("3:25:00 PM");
    Form19->BitBtn1Click();
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_TRUE(Answers().Requests()[0].text.contains("3:25:00 PM"));
    EXPECT_TRUE(Form19->isVisible()) << "nothing saved, the editor stays open";
    EXPECT_EQ(CalendarEntries.Count(), 6u);
    Form19->Edit3->setText("15:25");
    Form19->BitBtn1Click();
    EXPECT_EQ(CalendarEntries[6], FormatDayCount(At(2026, 12, 30, 15, 25)));
}

TEST_F(CalendarWindow, TheSearchListsSortsAndDeletesEveryCopy) {
    const EntryLines dentist{At(2026, 12, 29, 14), "Dentist", "", "2", "card"};
    // Review is found by its note and "dentist check" despite the small letter. The two equal
    // Dentist entries share one row, so four entries give three rows.
    CalendarEntries = Entries({dentist,
                               {At(2026, 11, 3, 9), "dentist check"},
                               {At(2026, 10, 1), "Review", "-1", "0", "Dentist bill"},
                               dentist});
    OpenWindows();
    Form18->TntEdit1->setText("Dentist");
    Form18->SpeedButton1Click();
    ASSERT_TRUE(Form20->isVisible());
    QTreeWidget* list = Form20->TntListView1;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Review"); // by start
    EXPECT_EQ(list->topLevelItem(0)->text(2), "12.29.1899");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "12.29.2026");
    // A click on the column already in use turns the order round; a click on another column starts
    // ascending again.
    Form20->TntListView1ColumnClick(1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Dentist");
    EXPECT_FALSE(Form20->EntrySortAscending);
    Form20->TntListView1ColumnClick(0);
    EXPECT_TRUE(Form20->EntrySortAscending);

    // By title, Dentist comes first. Its row stands for both copies, so deleting it takes two
    // entries from the calendar but one row from the list.
    list->topLevelItem(0)->setSelected(true);
    Form20->Delete1Click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"dentist check", "Review"}));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(dir_.read("Calendar.dat"), CalendarEntries.Text());

    // Three blanks find nothing, and the old rows go. With an empty field the button must not open
    // the window at all, which is why it is hidden by hand first.
    Form18->TntEdit1->setText("   ");
    Form18->SpeedButton1Click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    Form18->TntEdit1->clear();
    Form20->hide();
    Form18->SpeedButton1Click();
    EXPECT_FALSE(Form20->isVisible());
}

} // namespace
} // namespace zora::test
