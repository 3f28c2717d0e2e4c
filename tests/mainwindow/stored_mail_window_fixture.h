#pragma once
// The main window over a profile whose mails are really stored: each mail
// text is parsed, listed and filed as a downloaded one is, so the preview
// reads it back from "Mail.dat". Modal windows are answered by the test.

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "tests/mainwindow/filed_mail.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/mainwindow/window_fixture.h"

#include <filesystem>

#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zora::test {

class StoredMailWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartEmptyIndex(profile_);
        std::filesystem::create_directory(profile_.file("temp"));
        OpenMailFileStream();
        {
            LockGuard lock(UnreadLock);
            FolderSettingsList.Clear();
        }
        for (const char* folder : {"Inbox\\", "Archive\\"})
            ASSERT_TRUE(AddFolderSettings(folder));
        TrustedAddresses = StringList();
        WarnExtensions = StringList();
        ChangeSettings([](Settings& s) {
            s.CloseToTray = false;
            s.LoadFirstMessage = false;
            s.CurrentFolder.clear();
            s.MarkUnreadDelay = "0";
        });
        SortColumn = list_column::Subject;
        LastSortColumn = -1;
        SortToggle = true;
        form_ = std::make_unique<TForm1>();
        form_->SetHost(&host_);
        form_->resize(900, 700);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        WindowTest::TearDown();
        HandleReceiptRequest = {};
        PrintPending = false;
        MailFileStream.Close();
        TrustedAddresses = StringList();
        WarnExtensions = StringList();
    }

    // Files a mail text into the folder, as a mail check files what it downloads.
    TMailFile File(const std::string& text, const std::string& folder = "Inbox\\") {
        return FileMailText(text, folder);
    }
    // Lists the folder and shows its row of the Id in the preview.
    int ShowInPreview(const TMailFile& mail) {
        form_->FillMessageList(mail.Folder, "", false);
        const int row = form_->MessageList->RowOfId(mail.Id);
        EXPECT_GE(row, 0);
        form_->ShowRowInPreview(row, false, -1);
        return row;
    }

    TempDir profile_;
    Host host_;
};

} // namespace zora::test
