// The main window's timers around the message list and the automatic check.

#include "core/core_globals.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/folder_counters.h"
#include "store/folder_tree.h"
#include "store/unread_list.h"
#include "transfer/account_passwords.h"
#include "transfer/auto_check_countdown.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <QTimer>

namespace zora {

void TForm1::Timer3Timer() {
    if (!CurrentSettings()->AutoCheckEnabled) return;
    AutoCheckCountdownTick(CheckRun->CheckButtonIdle());
}

void TForm1::Autocheckmail1Click() {
    const bool on = !CurrentSettings()->AutoCheckEnabled;
    ChangeSettings([on](Settings& s) { s.AutoCheckEnabled = on; });
    Autocheckmail1->setChecked(on);
    ResetAutoCheckSeconds();
    Timer3->start();
    SaveSettingsOrShowError();
}

int TForm1::SelectedMailRow() const {
    if (SelectedMailId.empty()) return -1;
    if (SelectedRowIndex >= 0 && SelectedRowIndex < MessageList->rowCount() &&
        MessageList->Row(SelectedRowIndex).Id() == SelectedMailId)
        return SelectedRowIndex;
    return MessageList->RowOfId(SelectedMailId);
}

void TForm1::Timer8Timer() {
    Timer8->stop();
    const int row = SelectedMailRow();
    if (row >= 0 && CurrentSettings()->AutoView && PreviewRow) PreviewRow(row);
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    if (SelectedMailId.empty()) return;
    const int r = SelectedMailRow();
    SelectedMailId.clear();
    if (r < 0) return;
    const MessageRow row = MessageList->Row(r);
    // The mail counts as read by the user now.
    if (HandleReceiptRequest) HandleReceiptRequest(row.Fields());
    if (!RemoveUnreadMark(std::string(row.Subject()), std::string(row.From()), std::string(row.DateText()),
                          std::string(row.Id())))
        return;
    MessageList->SetRowImage(r, ReadImage);
    // The new-mail counter drops unless the folder counts read mails as well.
    const std::string folder(row.Folder());
    UpdateFolderCaption(folder, -1, !CountsAsNew(folder, false), false);
    try {
        SaveUnreadList();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::Timer10Timer() {
    Timer10->stop();
    PreviewRestoreGuard = false;
}

void TForm1::RestartTimers() {
    Timer4->start();
    Timer6->start();
    if (autoCheckWasOn_) Timer3->start();
    if (tickerWasOn_) Timer5->start();
}

void TForm1::Timer9Timer() {
    if (RunningWorkerCount() > 0) {
        StopRequested = true;
        // A check blocked in a server call returns once its connection is cut.
        if (CheckRunning && !CheckRun->Timer->isActive()) CheckRun->StartStopTimer();
        // The user is leaving: a worker waiting for a password or for the
        // server preview gets its answer without a window (a question it
        // drops itself), so that it sees the stop and ends.
        CancelPasswordRequest();
        if (!pollWaitsForUser_) ServePreviewRequest(nullptr);
        return;
    }
    Timer9->stop();
    close();
}

} // namespace zora
