// The main window's ways into the calendar: the PIM menu, the tray menu and
// the tool strip open the calendar window, and the calendar reads the
// dragged mails, plays the new-mail sound and repaints through this window.

#include "calendar/ui/calendar_window.h"
#include "calendar/ui/language.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/ui/main_window.h"
#include "store/store_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace zora {

namespace {

class MainWindowCalendarHost : public CalendarHost {
public:
    explicit MainWindowCalendarHost(TForm1& form) : form_(form) {}
    std::vector<DroppedMail> SelectedMails() override {
        std::vector<DroppedMail> mails;
        for (const MessageRowFields& row : form_.SelectedRows())
            mails.push_back({row.From, row.Subject});
        return mails;
    }
    void PlayNotificationSound() override { form_.MediaPlayer1.Play(); }
    void RepaintMainWindow() override { form_.update(); }
    QWidget* MainWindow() override { return &form_; }

private:
    TForm1& form_;
};

} // namespace

void TForm1::BuildCalendarCommands() {
    TntToolButton5->setText(Lang(772, "Calendar"));
    connect(TntToolButton5, &QToolButton::clicked, this, &TForm1::Calendar1Click);

    Calendar1 = Named(PIM1->addAction(Lang(772, "Calendar")), "Calendar1");
    connect(Calendar1, &QAction::triggered, this, &TForm1::Calendar1Click);
    Calendar2 = Named(new QAction(Lang(772, "Calendar"), PopupMenu4), "Calendar2");
    PopupMenu4->insertAction(Exit1, Calendar2);
    connect(Calendar2, &QAction::triggered, this, &TForm1::Calendar1Click);

    calendarHost_ = std::make_unique<MainWindowCalendarHost>(*this);
    SetCalendarHost(calendarHost_.get());
}

void TForm1::Calendar1Click() {
    if (Form18 == nullptr) return;
    Form18->show();
    Form18->raise();
    Form18->activateWindow();
}

} // namespace zora
