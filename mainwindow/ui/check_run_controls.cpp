/*
 * Builds the main window's controls for checking mail and serves as the window that a check run
 * reports to. User actions go out through StartMailCheck and CheckButtonClick; progress, timer,
 * log and list updates come back through the methods here, because the constructor registers the
 * object with SetCheckRunWindow. ShowImage keeps the tool button and the menus in step with the
 * idle or busy state.
 */
#include "mainwindow/ui/check_run_controls.h"

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/log_window.h"
#include "mainwindow/ui/main_window.h"
#include "store/folder_tree.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace zora {

namespace {

QMenu* NamedMenu(const QString& title, const char* name, QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

// The form must already have CheckMail2, PopupMenu4, Exit1, ToolButton1 and StatusBar. As the
// QObject parent it also deletes this object.
CheckRunControls::CheckRunControls(TForm1* form) : QObject(form), form_(form) {
    CheckMail2 = form->CheckMail2;
    Account1 = NamedMenu(QStringLiteral("Account"), "Account1", CheckMail2);
    Accountwithheader1 = NamedMenu(QStringLiteral("Account (with header)"), "Accountwithheader1", CheckMail2);
    CheckMail2->addMenu(Account1);
    CheckMail2->addMenu(Accountwithheader1);
    Checkallaccounts1 = CheckMail2->addAction(QStringLiteral("Check all accounts"));
    Checkallaccounts1->setObjectName(QStringLiteral("Checkallaccounts1"));
    connect(Checkallaccounts1, &QAction::triggered, this,
            [] { StartMailCheck(CheckAllCommand, false, true); });
    // One connection for each submenu: an entry carries only its account, so the submenu it sits
    // in decides the second argument of StartMailCheck.
    connect(Account1, &QMenu::triggered, this, &CheckRunControls::OnChkMail);
    connect(Accountwithheader1, &QMenu::triggered, this, &CheckRunControls::OnChkMail2);

    CheckMail1 = NamedMenu(QStringLiteral("Check-Mail"), "CheckMail1", form->PopupMenu4);
    form->PopupMenu4->insertMenu(form->Exit1, CheckMail1);
    connect(CheckMail1, &QMenu::triggered, this, &CheckRunControls::OnChkMail);
    PopupMenu5 = NamedMenu(QString(), "PopupMenu5", form->ToolButton1);
    connect(PopupMenu5, &QMenu::triggered, this, &CheckRunControls::OnChkMail);

    connect(form->ToolButton1, &QToolButton::clicked, this, [] { CheckButtonClick(); });
    auto* ctrlE = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), form);
    connect(ctrlE, &QShortcut::activated, this, [] { StartMailCheck("", false, false); });

    ProgressBar1 = new QProgressBar(form->StatusBar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    form->StatusBar->addPermanentWidget(ProgressBar1);

    // Not started here. It repeats every 2 seconds from StartStopTimer until StopStopTimer.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(2000);
    connect(Timer, &QTimer::timeout, this, [] { CheckStopTimerFired(); });

    // Comes after the menus are made, since ShowImage uses PopupMenu5, CheckMail1 and CheckMail2.
    // Registering is last, so that no call can reach a half-built object.
    ShowImage(kIdleImage);
    SetCheckRunWindow(this);
}

// Without this the check run would keep a pointer to a destroyed object.
CheckRunControls::~CheckRunControls() {
    SetCheckRunWindow(nullptr);
}

void CheckRunControls::OnChkMail(QAction* item) {
    // An entry without data names no account and starts nothing.
    if (item->data().isValid()) StartMailCheck(item->data().toString().toStdString(), false, false);
}

void CheckRunControls::OnChkMail2(QAction* item) {
    if (item->data().isValid()) StartMailCheck(item->data().toString().toStdString(), true, false);
}

void CheckRunControls::ShowImage(int image) {
    image_ = image;
    form_->ToolButton1->setIcon(QIcon(form_->ImageList2.value(image)));
    // Every image other than kIdleImage counts as busy. The button then loses its menu and both
    // check menus are disabled, but the button itself stays clickable and still calls
    // CheckButtonClick.
    const bool idle = image == kIdleImage;
    // The button does not own its menu, so passing null only detaches PopupMenu5, and it can be
    // set again later.
    form_->ToolButton1->setMenu(idle ? PopupMenu5 : nullptr);
    form_->ToolButton1->setPopupMode(idle ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    CheckMail1->setEnabled(idle);
    CheckMail2->setEnabled(idle);
}

void CheckRunControls::ShowCheckBusy() {
    ShowImage(kBusyImage);
}

void CheckRunControls::ShowCheckIdle() {
    ShowImage(kIdleImage);
}

void CheckRunControls::StartStopTimer() {
    // Starting a timer that already runs begins its 2 seconds anew.
    Timer->start();
}

void CheckRunControls::StopStopTimer() {
    Timer->stop();
}

void CheckRunControls::SetCheckProgress(int position) {
    // The maximum has to grow first, because a progress bar ignores a value outside its range:
    // with a maximum of 10, position 12 would leave the bar where it was; here the maximum becomes
    // 12 and the bar is full.
    if (position > ProgressBar1->maximum()) ProgressBar1->setMaximum(position);
    ProgressBar1->setValue(position);
}

void CheckRunControls::SetCheckProgressMaximum(int maximum) {
    // The minimum stays at 0, so a maximum of 0 turns the bar into a busy indicator.
    ProgressBar1->setMaximum(maximum);
}

// The zora:: prefix is needed, as the bare name would make the method call itself.
void CheckRunControls::AddLogLine(const std::string& text) {
    // Any thread: the session log's sink hands the text to the status bar on the main thread.
    zora::AddLogLine(text);
}

void CheckRunControls::TakeSessionLog() {
    // Without the log window the lines wait in the session log.
    if (Form26 != nullptr) Form26->TakeSessionLog();
}

void CheckRunControls::RebuildFolderTree() {
    // A failed rebuild is shown to the user and goes no further, so the caller carries on. Here
    // too zora:: picks the free function over this method.
    try {
        zora::RebuildFolderTree();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
    }
}

void CheckRunControls::RefillMessageList() {
    // The folder is read at the time of the call, so the list follows a folder change made during
    // the check.
    form_->FillMessageList(CurrentSettings()->CurrentFolder, "", false);
}

void CheckRunControls::PlayNewMailSound() {
    form_->MediaPlayer1.Play();
}

void CheckRunControls::ShowNewMailTicker() {
    form_->ShowNewMailTicker();
}

} // namespace zora
