// The main window's commands of its tool strip, menus and tray menu.

#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "core/user_templates.h"
#include "feeds/ui/nf_form.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "store/account_folders.h"
#include "store/mail_moves.h"
#include "store/ui/folder_tree_view.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QToolButton>

namespace zora {

void TForm1::Exit1Click() {
    // Set before close(), because the close event is handled inside that call and has to find the
    // flag already set.
    WindowsEnding = true;
    close();
}

void TForm1::Show1Click() {
    // Back in the state it went to the tray in: a maximized window stays maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Runs each time the tray menu is about to open, so its texts and check mark follow the current
// language table and settings.
void TForm1::PopupMenu4Popup() {
    const QList<QAction*> accounts = CheckRun->CheckMail1->actions();
    if (!accounts.isEmpty()) accounts.front()->setText(QString::fromStdString(LanguageTexts[295]));
    Showticker1->setChecked(CurrentSettings()->TickerAlwaysVisible);
}

void TForm1::News1Click() {
    if (NFForm == nullptr) return;
    NFForm->show();
    NFForm->raise();
    NFForm->activateWindow();
}

void TForm1::Showticker1Click() {
    ChangeSettings([](Settings& s) { s.TickerAlwaysVisible = !s.TickerAlwaysVisible; });
    // The check mark is read back from the setting, because a checkable action also flips itself
    // when triggered and the two could otherwise drift apart.
    Showticker1->setChecked(CurrentSettings()->TickerAlwaysVisible);
    SaveSettingsOrShowError();
    HideNewMailTicker(); // a ticker no longer kept visible goes at once
}

// Only permanent deletion can ask. With AskBeforeDeleting off it asks only if alwaysAsk is set;
// with permanent false it goes ahead without a question. A failure while deleting is shown as a
// message and goes no further.
void TForm1::DeleteListedMails(bool permanent, bool alwaysAsk) {
    if (permanent && (alwaysAsk || CurrentSettings()->AskBeforeDeleting) &&
        !Modal().Question(this, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(MessageTexts[28])))
        return;
    try {
        DeleteMailsFromList(permanent);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::ToolButton5Click() {
    // Deleting inside the deleted items folder is permanent; in other folders permanent is false.
    DeleteListedMails(IsDeletedItemsFolder(CurrentSettings()->CurrentFolder));
}

void TForm1::MonthCalendar1Click() {
    const QDate d = MonthCalendar1->selectedDate();
    ShowMailsOfDay(EncodeDayCount({d.year(), d.month(), d.day()}));
}

void TForm1::Selectall1Click() {
    ListView3->selectAll();
}

void TForm1::ToolButton2Click(const std::string& templateName) {
    // A new mail has no source message, so an empty one is passed.
    OpenAnswerEditor({}, AnswerMode::New, this, templateName);
}

void TForm1::ToolButton3Click(const std::string& templateName) {
    OpenAnswerEditors(AnswerMode::Reply, templateName);
}

void TForm1::ToolButton6Click() {
    OpenAnswerEditors(AnswerMode::ReplyAll);
}

void TForm1::ToolButton4Click() {
    OpenAnswerEditors(AnswerMode::Forward);
}

void TForm1::ToolButton9Click() {
    OpenAnswerEditors(AnswerMode::SendAgain);
}

// Opens one editor for each selected row, so three selected mails give three editors and an empty
// selection gives none. Reply, reply to all, forward and send again differ only in the mode passed
// here.
void TForm1::OpenAnswerEditors(AnswerMode mode, const std::string& templateName) {
    for (const MessageRowFields& row : SelectedRows())
        OpenAnswerEditor({row.Id, row.DateText, row.From, row.Subject, row.ToAddress}, mode, this,
                         templateName);
}

} // namespace zora
