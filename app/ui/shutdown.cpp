// The end of the process and the logout. Both wait for the worker threads
// to end before anything they use is released, and write back only the
// profile files that were read whole at this login.

#include "addressbook/address_file.h"
#include "addressbook/contact_file.h"
#include "app/ui/program.h"
#include "calendar/ui/calendar_window.h"
#include "core/core_globals.h"
#include "core/loaded_files.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/temp_files.h"
#include "core/ui/delay_with_messages.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "feeds/ui/nf_form.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/unread_list.h"

#include <QTimer>
#include <QTreeWidget>

namespace zora {

namespace {

// Lets the end handlers that workers queue for the main thread run meanwhile.
void WaitForWorkersToEnd() {
    WaitForWorkers([] { DelayWithMessages(20); });
}

// A check cut short by the end saved no addresses of its own.
void SaveCollectedAddresses() {
    try {
        SaveAddressList();
    } catch (const std::exception&) {
        // The old file stays; nothing else is lost.
    }
}

// Marks that the file does not hold yet, say of a check that a server's
// failure cut short.
void SaveUnreadMarks() {
    try {
        SaveUnreadListWhenChanged();
    } catch (const std::exception&) {
        // The old file stays; the marks of this session are lost, not the earlier ones.
    }
}

// The message index, the body file and the contact file of the profile.
void CloseStore() {
    ContactFile.Close();
    ClearMailHeadList();
    LockGuard guard(MailFileLock);
    MailFileStream.Close();
}

} // namespace

void Program::ShutDown() {
    if (NFForm != nullptr) NFForm->LeaveProfile();
    if (profileOpened_) {
        Form1->SaveSessionState();
        DeleteTempFiles(UserFolder);
    }
    try {
        StopRequested = true;
        ProgramClosing = true;
        Form1->RemoveTrayIcon();
        WaitForWorkersToEnd();
        SaveCollectedAddresses();
        SaveUnreadMarks();
        CloseStore();
        FreeGlobalLists();
    } catch (const std::exception&) {
        // The end goes on whatever failed.
    }
    Terminate();
}

void Program::EmptyProfileLists() {
    {
        LockGuard guard(UnreadLock);
        AddressList.Clear();
        FolderSettingsList.Clear();
    }
    {
        LockGuard guard(AccountListLock);
        AccountList.Clear();
    }
    TemplateList.Clear();
    {
        LockGuard guard(TickerItemsLock);
        TickerItems.Clear();
    }
    LockGuard guard(PasswordCacheLock);
    PasswordCache.Clear();
}

void Program::RunStartupAgain() {
    Form1->HoldHandOvers(true); // until the next profile is open
    MInfo->hide();
    if (NFForm != nullptr) NFForm->LeaveProfile();
    DeleteTempFiles(UserFolder);
    Form1->RemoveTrayIcon();
    StopRequested = true;
    ProgramClosing = true;
    if (FileLoaded("Setup.ini")) {
        Form1->SaveSessionState();
        SaveSettingsOrShowError();
    }
    Form1->Timer3->stop();
    Form1->Timer5->stop();
    WaitForWorkersToEnd();
    SaveCollectedAddresses();
    SaveUnreadMarks();
    CloseStore();
    EmptyProfileLists();
    Form1->ClearProfileView();
    // A profile without a window file starts from the design, not from the old profile's.
    CurrentWindowProperties = WindowProperties{};

    HideCalendarWindows();

    UserFolder = ProgramFolder;
    RunStage(&Program::StartupPart1);
    if (LoginPassword != ExitMarker) {
        RunStage(&Program::StartupPart2);
        if (Form18 != nullptr) Form18->ShowToday();
        Form1->HoldHandOvers(false);
    }
}

} // namespace zora
