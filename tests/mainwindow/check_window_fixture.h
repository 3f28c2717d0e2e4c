#pragma once
// The main window over a profile folder of its own, for runs of the check.

#include "core/core_globals.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/temp_dir.h"
#include "transfer/check_run.h"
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
