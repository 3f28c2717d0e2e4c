/*
 * Shows the calendar for one chosen day and turns what the user does there into changes of
 * CalendarEntries. ShowCalendarDay refills the month grid, rebuilds shownDay_ and fills both lists
 * from it, so a list row doubles as an index into shownDay_. Click, menu and drop handlers work
 * out a title and a moment from that row or from the grid's items, then open Form19 or edit the
 * entries inside Changing. The constructor registers a refresh callback for later changes, and the
 * timer hands due reminders to Form27.
 */
#include "calendar/ui/calendar_window.h"

#include "calendar/calendar_entries.h"
#include "calendar/entry_search.h"
#include "calendar/reminders.h"
#include "calendar/ui/day_list.h"
#include "calendar/ui/due_reminders.h"
#include "calendar/ui/entry_editor.h"
#include "calendar/ui/entry_list.h"
#include "calendar/ui/language.h"
#include "calendar/ui/month_grid.h"
#include "calendar/ui/time_texts.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/radio_group.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

TForm18* Form18 = nullptr;

namespace {

// Milliseconds. Within a day TakeDueReminders covers the whole span since the previous check, so a
// late tick delays a reminder rather than losing it.
constexpr int kReminderInterval = 60000;

// Returns a reference to a function-local static, so SetCalendarHost can assign through it. The
// host is not owned here, and it is null until set, which the callers below test first.
CalendarHost*& Host() {
    static CalendarHost* host = nullptr;
    return host;
}

} // namespace

void SetCalendarHost(CalendarHost* host) {
    Host() = host;
}

void CentreOnMainWindow(QWidget& window) {
    QWidget* main = Host() != nullptr ? Host()->MainWindow() : nullptr;
    QRect around;
    if (main != nullptr)
        around = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    // Subtracts half the window's own size, so the size has to be settled before the call. On a
    // 1920 by 1080 area at the origin a 300 by 200 window goes to 959 - 149 = 810 and 539 - 99 =
    // 440.
    if (!around.isEmpty()) window.move(around.center() - window.rect().center());
}

TForm18::TForm18(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(Lang(772, "Calendar"));
    BuildControls();
    ShowToday();
    // Asks for the selected day when it runs, not now, so a refresh keeps the day the user has
    // moved to.
    SetCalendarRefresh([this] { ShowCalendarDay(SelectedDay()); });
    Timer1->start();
    resize(900, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm18::~TForm18() {
    // The callback captured this, so it is taken out before the window is gone.
    SetCalendarRefresh({});
}

// Creates the controls as children of the window, which Qt deletes with it. The grid stays visible
// and both lists start hidden, matching the month view. Signals are connected last, so setting up
// the controls runs no handler.
void TForm18::BuildControls() {
    MonthCalendar1 = Named(new QCalendarWidget(this), "MonthCalendar1");
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    MonthCalendar1->setFirstDayOfWeek(Qt::Monday);
    MonthCalendar1->setGridVisible(false);
    QTextCharFormat header;
    header.setForeground(Qt::black);
    header.setBackground(QColor(192, 192, 192));
    MonthCalendar1->setHeaderTextFormat(header);
    // The navigation bar has no public accessor and is found by Qt's internal object name. Where
    // that name is absent the search gives null and the bar keeps its standard look.
    if (auto* title = MonthCalendar1->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        title->setStyleSheet(QStringLiteral("background-color: silver; color: black;"));
    RadioGroup1 = Named(new RadioGroup(Lang(790, "View"), 2, this), "RadioGroup1");
    RadioGroup1->SetItems({Lang(792, "Day"), Lang(791, "Month")});
    TntEdit1 = Named(new QLineEdit(this), "TntEdit1");
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("?"));

    ZCCalendar1 = Named(new TZCCalendar(this), "ZCCalendar1");
    ZCCalendar1->Color = QColor(235, 235, 235);
    ZCCalendar1->TodayFontColor = QColor(18, 67, 194);
    ZCCalendar1->SundayFontColor = QColor(150, 10, 10);
    ZCCalendar1->GeneralFontColor = Qt::black;
    ZCCalendar1->TodayMarginColor = ZCCalendar1->SundayMarginColor = ZCCalendar1->WeekdayMaringColor =
        Qt::black;
    ZCCalendar1->DayBackgroundColor = QColor(248, 248, 248);
    ZCCalendar1->DayBackgroundColor2 = QColor(240, 251, 255);
    ZCCalendar1->ItemColor = QColor(255, 251, 240);
    ZCCalendar1->ItemMarginColor = QColor(96, 96, 96);
    QFont gridFont = font();
    gridFont.setPixelSize(11);
    ZCCalendar1->setFont(gridFont);
    ZCCalendar1->setMinimumSize(200, 200);

    ListBox2 = Named(new DayList(this), "ListBox2");
    ListBox2->setFixedHeight(48);
    ListBox2->hide();
    ListBox1 = Named(new DayList(this), "ListBox1");
    ListBox1->setItemDelegate(new DayLineDelegate(ListBox1));
    ListBox1->setAcceptDrops(true);
    ListBox1->setDragDropMode(QAbstractItemView::DropOnly);
    QFont listFont = ListBox1->font();
    listFont.setPixelSize(15);
    ListBox1->setFont(listFont);
    ListBox1->hide();

    TntPopupMenu1 = Named(new QMenu(this), "TntPopupMenu1");
    Delete1 = Named(TntPopupMenu1->addAction(Lang(770, "Delete")), "Delete1");
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    TntPopupMenu2 = Named(new QMenu(this), "TntPopupMenu2");
    DeleteItem1 = Named(TntPopupMenu2->addAction(Lang(770, "Delete")), "DeleteItem1");
    TntPopupMenu2->addSeparator();
    Deleteall1 = Named(TntPopupMenu2->addAction(Lang(156, "Delete all")), "Deleteall1");
    Timer1 = Timer("Timer1", kReminderInterval, this);

    auto* search = new QHBoxLayout;
    search->addWidget(TntEdit1, 1);
    search->addWidget(SpeedButton1);
    auto* side = new QVBoxLayout;
    side->addWidget(MonthCalendar1);
    side->addWidget(RadioGroup1);
    side->addLayout(search);
    side->addStretch();
    auto* views = new QVBoxLayout;
    views->addWidget(ZCCalendar1, 1);
    views->addWidget(ListBox2);
    views->addWidget(ListBox1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(views, 1);

    connect(RadioGroup1, &RadioGroup::Clicked, this, &TForm18::RadioGroup1Click);
    // Emitted for mouse clicks only, so setSelectedDate from code does not come back through
    // MonthCalendar1Click.
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TForm18::MonthCalendar1Click);
    connect(ListBox1, &DayList::DoubleClicked, this, &TForm18::ListBox1DblClick);
    connect(ListBox2, &DayList::DoubleClicked, this, &TForm18::ListBox2DblClick);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TntPopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });
    connect(Delete1, &QAction::triggered, this, &TForm18::Delete1Click);
    connect(ZCCalendar1, &TZCCalendar::OnCalendar, this, &TForm18::ZCCalendar1Calendar);
    connect(ZCCalendar1, &TZCCalendar::OnDblCalendar, this, &TForm18::ZCCalendar1DblCalendar);
    connect(ZCCalendar1, &TZCCalendar::MouseUp, this, &TForm18::ZCCalendar1MouseUp);
    connect(DeleteItem1, &QAction::triggered, this, &TForm18::DeleteItem1Click);
    connect(Deleteall1, &QAction::triggered, this, &TForm18::Deleteall1Click);
    connect(ListBox1, &DayList::MailsDropped, this, &TForm18::ListBox1DragDrop);
    connect(ZCCalendar1, &TZCCalendar::MailsDropped, this, &TForm18::ZCCalendar1DragDrop);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm18::SpeedButton1Click);
    connect(TntEdit1, &QLineEdit::returnPressed, this, &TForm18::SpeedButton1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm18::Timer1Timer);
}

double TForm18::SelectedDay() const {
    return DayOf(MonthCalendar1->selectedDate());
}

// Callers select `date` in MonthCalendar1 first, because the row handlers build their moments from
// SelectedDay(), not from this argument. The lists are filled in the order of shownDay_, without
// gaps, and must stay unsorted, or a row would name the wrong entry.
void TForm18::ShowCalendarDay(double date) {
    FillMonthGrid(date);
    shownDay_ = BuildDayView(CalendarEntries, date);
    ListBox2->clear();
    for (const DayEntry& e : shownDay_.WholeDay)
        ListBox2->addItem(QString::fromUtf8(e.TitleLine));
    ListBox1->clear();
    QListWidgetItem* eight = nullptr;
    for (std::size_t i = 0; i < shownDay_.Lines.size(); ++i) {
        const DayLine& line = shownDay_.Lines[i];
        const QString text = line.IsHour
                                 ? QString::fromStdString(HourLineText(line.Hour))
                                 : QStringLiteral("   ") + TimeText(line.Entry.Start) +
                                       QStringLiteral(" - ") + QString::fromUtf8(line.Entry.TitleLine);
        auto* item = new QListWidgetItem(text, ListBox1);
        item->setData(kHourLineRole, line.IsHour);
        item->setData(kDayLineRole, static_cast<int>(i));
        // Remembers the 08:00 line, so that the day opens at the morning with the earlier hours
        // above it. Every refill scrolls back there.
        if (line.IsHour && line.Hour == 8) eight = item;
    }
    if (eight != nullptr) ListBox1->scrollToItem(eight, QAbstractItemView::PositionAtTop);
    ListBox2->setVisible(RadioGroup1->ItemIndex() == 0 && ListBox2->count() > 0);
}

void TForm18::ShowToday() {
    MonthCalendar1->setSelectedDate(DateOf(CalendarNow()));
    ShowCalendarDay(SelectedDay());
}

// Form27 is cleared before it is hidden, as its lines would otherwise be there again the next time
// it opens.
void HideCalendarWindows() {
    if (Form19 != nullptr) Form19->hide();
    if (Form20 != nullptr) Form20->HideResults();
    if (Form27 != nullptr) {
        Form27->Button1Click();
        Form27->hide();
    }
    if (Form18 != nullptr) Form18->hide();
}

void TForm18::FillMonthGrid(double date) {
    ZCCalendar1->DateStyle = CurrentSettings()->DateFormatIndex;
    ZCCalendar1->SetMonth(date);
    ZCCalendar1->SetItems(BuildMonthItems(CalendarEntries, date));
}

// Only switches visibility: ShowCalendarDay has already filled the grid and both lists, whichever
// view was on.
void TForm18::RadioGroup1Click(int index) {
    ZCCalendar1->setVisible(index == 1);
    ListBox1->setVisible(index == 0);
    ListBox2->setVisible(index == 0 && ListBox2->count() > 0);
}

void TForm18::MonthCalendar1Click() {
    ShowCalendarDay(SelectedDay());
}

// With no line selected the new entry starts at the present moment, today, whatever day is shown,
// and nullopt leaves the editor's whole-day box as it was. Current row and selection are separate
// in Qt, so both are tested.
void TForm18::ListBox1DblClick() {
    const int row = ListBox1->currentRow();
    if (row < 0 || ListBox1->selectedItems().isEmpty()) {
        const double now = CalendarNow();
        if (Form19 != nullptr) Form19->ShowNewEntry(now, now, std::nullopt);
        return;
    }
    const DayLine& line = shownDay_.Lines[static_cast<std::size_t>(row)];
    if (line.IsHour) {
        const double at = AtTime(SelectedDay(), QTime(line.Hour, 0));
        if (Form19 != nullptr) Form19->ShowNewEntry(at, at, false);
        return;
    }
    // An entry's Start may lie on another date than the one shown, as with a weekly entry, so only
    // its time of day is used. A Start of 3 March 14:30 seen on 10 March becomes 10 March 14:30,
    // the moment OccursAt is asked about.
    const CalendarTime t = DecodeDayCount(line.Entry.Start);
    OpenEntryInEditor(line.Entry.TitleLine, AtTime(SelectedDay(), QTime(t.Hour, t.Minute, t.Second)));
}

void TForm18::ListBox2DblClick() {
    const int row = ListBox2->currentRow();
    if (row >= 0 && !ListBox2->selectedItems().isEmpty()) {
        OpenEntryInEditor(shownDay_.WholeDay[static_cast<std::size_t>(row)].TitleLine, SelectedDay());
        return;
    }
    if (Form19 != nullptr) Form19->ShowNewEntry(SelectedDay(), SelectedDay(), true);
}

// Stops exceptions here, since they must not travel through Qt's signal delivery. What `change`
// did before the throw is not undone, its remaining steps are skipped, and the caller carries on
// after the call.
template <typename Change>
void TForm18::Changing(Change change) {
    try {
        change();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TForm18::Delete1Click() {
    const int row = ListBox1->currentRow();
    Changing([&] {
        if (row >= 0 && !ListBox1->selectedItems().isEmpty()) {
            const DayLine line = shownDay_.Lines[static_cast<std::size_t>(row)];
            if (!line.IsHour) {
                const CalendarTime t = DecodeDayCount(line.Entry.Start);
                DeleteEntriesAtFrom(CalendarEntries, line.Entry.TitleLine,
                                    AtTime(SelectedDay(), QTime(t.Hour, t.Minute, t.Second)));
            }
        }
        CalendarChanged();
    });
}

void TForm18::ZCCalendar1Calendar(bool, double day, long) {
    MonthCalendar1->setSelectedDate(DateOf(day));
    ShowCalendarDay(day);
}

void TForm18::ZCCalendar1DblCalendar(bool item, double day, long index) {
    const StringList& items = ZCCalendar1->Items();
    if (item) {
        // An item is a run of lines in Items(), with `index` at the first: day, title at +1, start
        // at +2. Index 6 therefore needs at least 9 lines. Negative values are turned away before
        // the cast, because -1 becomes the largest size_t and adding 2 wraps it to 1, which could
        // pass the range test.
        if (index >= 0 && static_cast<std::size_t>(index) + 2 < items.Count())
            if (const std::optional<double> start =
                    ParseDateTimeNumber(items[static_cast<std::size_t>(index) + 2]))
                OpenEntryInEditor(items[static_cast<std::size_t>(index) + 1], *start);
    } else if (Form19 != nullptr) {
        Form19->ShowNewEntry(day, day, false);
    }
    RadioGroup1->SetItemIndex(1);
}

void TForm18::ZCCalendar1MouseUp(Qt::MouseButton button, QPoint at) {
    if (button != Qt::RightButton) return;
    // Kept in a member because popup returns at once and the chosen command arrives later as its
    // own signal.
    GridPopupItem = ZCCalendar1->GetItemAtPos(at.x(), at.y());
    if (GridPopupItem != -1) TntPopupMenu2->popup(ZCCalendar1->mapToGlobal(at));
}

void TForm18::DeleteItem1Click() {
    const StringList& items = ZCCalendar1->Items();
    if (GridPopupItem < 0 || static_cast<std::size_t>(GridPopupItem) + 2 >= items.Count()) return;
    const auto first = static_cast<std::size_t>(GridPopupItem);
    const std::optional<double> start = ParseDateTimeNumber(items[first + 2]);
    if (!start) return;
    // Copied, because `items` refers to the grid's own list and SetItems replaces that when the
    // grid is refilled.
    const std::string title = items[first + 1];
    Changing([&] { DeleteCalendarEntry(title, *start); });
}

void TForm18::Deleteall1Click() {
    const StringList& items = ZCCalendar1->Items();
    if (GridPopupItem < 0 || static_cast<std::size_t>(GridPopupItem) >= items.Count()) return;
    // The day the item was shown on, the one the user clicked.
    const std::optional<double> day = ParseDateTimeNumber(items[static_cast<std::size_t>(GridPopupItem)]);
    if (!day) return;
    Changing([&] { DeleteEntriesOnDay(*day); });
}

// The drop brings only a position; the mails themselves are asked from the host as its current
// selection. Each becomes an entry titled like "sender: subject" whose start and end are both
// `at`. CalendarChanged runs once, after the last one.
void TForm18::AddDroppedMails(double at) {
    if (Host() == nullptr) return;
    const std::vector<DroppedMail> mails = Host()->SelectedMails();
    if (mails.empty()) return;
    Changing([&] {
        for (const DroppedMail& mail : mails)
            AddEntryTo(CalendarEntries, {mail.From + ": " + mail.Subject, 0, "", at, at, true, false});
        CalendarChanged();
    });
    Host()->RepaintMainWindow();
}

// A drop below the lines arrives as row -1 and adds nothing. A drop on an entry at 14:30 adds the
// mails at 14:00.
void TForm18::ListBox1DragDrop(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= shownDay_.Lines.size()) return;
    // An entry line counts as the hour line above it.
    const int hour = shownDay_.Lines[static_cast<std::size_t>(row)].Hour;
    AddDroppedMails(AtTime(SelectedDay(), QTime(hour, 0)));
}

void TForm18::ZCCalendar1DragDrop(double day) {
    AddDroppedMails(day);
    update();
}

void TForm18::SpeedButton1Click() {
    if (TntEdit1->text().isEmpty()) return;
    std::vector<EntryRow> rows;
    for (const std::size_t first :
         SearchEntries(CalendarEntries, SearchWords(TntEdit1->text().toStdString())))
        rows.push_back(RowOfEntry(CalendarEntries, first, CurrentSettings()->DateFormatIndex));
    if (Form20 != nullptr) Form20->ShowSearchResults(std::move(rows));
}

void TForm18::Timer1Timer() {
    // With the last check at 10:00:30 and this one at 10:01:30, a reminder for 10:01 is due now.
    // It leaves PendingReminders in this call, so the next one does not return it again.
    const std::vector<PendingReminder> due = TakeDueReminders(CalendarNow());
    if (due.empty() || Form27 == nullptr) return;
    for (const PendingReminder& r : due)
        Form27->AddReminderLine(TimeText(ParseDateTimeNumber(r.StartLine).value_or(0)) +
                                QStringLiteral(" - ") + QString::fromUtf8(r.TitleLine));
    Form27->show();
    Form27->raise();
    Form27->activateWindow();
    const auto settings = CurrentSettings();
    if (settings->SoundLoaded && settings->NotifyPlaySound && Host() != nullptr)
        Host()->PlayNotificationSound();
}

} // namespace zora
