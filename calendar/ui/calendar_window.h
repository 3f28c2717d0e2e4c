#pragma once
// TForm18, the calendar window: the side calendar, the month grid and the
// day lists, the commands on entries, mails dropped from the main window's
// list, and the reminder timer, which runs whether the window shows or not.
// Esc closes it.

#include "calendar/day_view.h"

#include <string>
#include <vector>

#include <QDialog>

class QAction;
class QCalendarWidget;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace zora {

class DayList;
class RadioGroup;
class TZCCalendar;

struct DroppedMail {
    std::string From;    // the message list's From column, UTF-8
    std::string Subject; // UTF-8
};

// What the calendar asks of the main window.
class CalendarHost {
public:
    virtual ~CalendarHost() = default;
    // The selected rows of the message list, in list order.
    virtual std::vector<DroppedMail> SelectedMails() = 0;
    // The new-mail sound; the calendar checks the options first.
    virtual void PlayNotificationSound() = 0;
    virtual void RepaintMainWindow() = 0;
    // What the editor and the entry list open centred on.
    virtual QWidget* MainWindow() = 0;
};

void SetCalendarHost(CalendarHost* host);
// Moves the window to the middle of the main window (without a host: of the screen).
void CentreOnMainWindow(QWidget& window);

class TForm18 : public QDialog {
public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    QCalendarWidget* MonthCalendar1;
    RadioGroup* RadioGroup1; // 0 day view, 1 month view
    QLineEdit* TntEdit1;
    QToolButton* SpeedButton1;
    TZCCalendar* ZCCalendar1;
    DayList* ListBox2; // whole-day entries
    DayList* ListBox1; // hour and entry lines
    QMenu* TntPopupMenu1;
    QAction* Delete1;
    QMenu* TntPopupMenu2;
    QAction* DeleteItem1;
    QAction* Deleteall1;
    QTimer* Timer1;
    long GridPopupItem = -1;

    // The side calendar's date (midnight).
    double SelectedDay() const;
    void ShowCalendarDay(double date);
    // The side calendar on today, and today shown.
    void ShowToday();
    void FillMonthGrid(double date);
    const DayView& ShownDay() const { return shownDay_; }

    void RadioGroup1Click(int index);
    void MonthCalendar1Click();
    void ListBox1DblClick();
    void ListBox2DblClick();
    void Delete1Click();
    void ZCCalendar1Calendar(bool item, double day, long index);
    void ZCCalendar1DblCalendar(bool item, double day, long index);
    void ZCCalendar1MouseUp(Qt::MouseButton button, QPoint at);
    void DeleteItem1Click();
    void Deleteall1Click();
    void ListBox1DragDrop(int row);
    void ZCCalendar1DragDrop(double day);
    void SpeedButton1Click();
    void Timer1Timer();

private:
    void BuildControls();
    void AddDroppedMails(double at);
    // Runs a change of the calendar; a failed save is shown, the change stays.
    template <typename Change>
    void Changing(Change change);

    DayView shownDay_;
};

extern TForm18* Form18;

// At logout: the calendar windows go, and with them what they showed of the profile.
void HideCalendarWindows();

} // namespace zora
