#pragma once
// The main window over a profile folder of its own, for runs of the check.

#include "core/core_globals.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"
#include "transfer/account_checks.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"

#include <QTest>

namespace zora::test {

class CheckWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        UserFolder = profile_.path() + "/";
        PublishSettings(Settings{});
        StopRequested = false;
        ProgramClosing = false;
    }
    // The profile's store opened and the checks registered, as at a login.
    void OpenStore() {
        ChangeSettings([](Settings& s) { s.CloseToTray = false; });
        LoadMailHeadList();
        OpenMailFileStream();
        HandAccountFoldersToStore();
        RegisterAccountChecks();
    }
    // A POP3 account of the peer's user, its mail left on the server.
    static TMailAccount Pop3Account(const MailUser& user, const std::string& incomingFolder = "Inbox\\") {
        TMailAccount account;
        account.Name = "Dovecot";
        account.Address = user.name + "@example.org";
        account.Login = user.name;
        account.Password = user.password;
        account.SavePassword = true;
        account.IncomingHost = PeerValue("HOST");
        account.IncomingPort = PeerPort("POP3_PORT");
        account.LeaveOnServer = true;
        account.AutoCheck = true;
        account.IncomingFolder = incomingFolder;
        account.DeletedFolder = "Deleted\\";
        account.SpamFolder = "Spam\\";
        return account;
    }
    // Call once the run has been told to end, before the window goes.
    void WaitForCheckEnd() {
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning && RunningWorkerCount() == 0, 20000);
        CheckSteps() = {};
    }
    void TearDown() override {
        WindowTest::TearDown();
        CreateGlobalLists();
        UserFolder.clear();
    }

    TempDir profile_;
};

} // namespace zora::test
