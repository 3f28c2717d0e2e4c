// "Delete from Server" of the message list's menu against dovecot: the mail
// marked is deleted on the server by the next check, the one unmarked again
// stays, and the lock checker of the debug build watches every step.
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/support/peers.h"
#include "transfer/account_checks.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"

#include <set>

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Works on the real main window and a real mail server: the tests press the window's own button
// and menu entry, then compare the list, ServerDelList and the maildir.
class ServerDeletionWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        OpenStore();
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        for (const char* folder : {"Inbox\\", "Deleted\\", "Spam\\"})
            ASSERT_TRUE(AddFolderSettings(folder));
    }
    // The check's thread has to end before the window and the global store lists it may use are
    // taken down, so the stop request and the wait come first.
    void TearDown() override {
        StopRequested = true;
        WaitForCheckEnd();
        form_.reset();
        ClearMailHeadList();
        MailFileStream.Close();
        FolderTreeNodes.Clear();
        CheckWindowTest::TearDown();
    }
    // The click must have set CheckRunning by the time it returns, or the wait below would end at
    // once and prove nothing. The list is then filled again from the store.
    void Check() {
        form_->ToolButton1->click();
        ASSERT_TRUE(CheckRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 30000);
        form_->FillMessageList("Inbox\\", "", false);
    }
    // Clearing first keeps an earlier selection out of the next menu action.
    void SelectSubject(const std::string& subject) const {
        auto* selection = form_->ListView3->selectionModel();
        selection->clearSelection();
        for (int r = 0; r < form_->MessageList->rowCount(); ++r)
            if (form_->MessageList->Row(r).Subject() == subject)
                selection->select(form_->MessageList->index(r, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Sending aboutToShow by hand lets the window set the caption for the current selection
    // without opening the menu, so select the mail first.
    std::string ToggleCaption() const {
        emit form_->PopupMenu2->aboutToShow();
        return form_->DeletefromServer1->text().toStdString();
    }
    // Reads the raw files, so it shows the server's state and not the client's view. Each message
    // needs a "Subject: " line; the 9 is that text's length.
    static std::set<std::string> SubjectsOnServer(const test::MailUser& user) {
        std::set<std::string> subjects;
        for (const std::string& message : test::MaildirMessages(user.maildir)) {
            const std::size_t at = message.find("Subject: ");
            subjects.insert(message.substr(at + 9, message.find("\r\n", at) - at - 9));
        }
        return subjects;
    }
};

TEST_F(ServerDeletionWindowTest, AMarkedMailIsGoneFromTheServerAfterTheNextCheck) {
    const test::MailUser user = test::NewMailUser("list-menu-server-delete");
    for (const char* subject : {"one", "two", "three"})
        test::DeliverMessage(user.maildir, std::string("From: <a@example.org>\r\nSubject: ") + subject +
                                               "\r\nMessage-ID: <" + subject +
                                               "@example.org>\r\n\r\nText\r\n");
    // The account is stored before the derived lists and the folder tree are built.
    TMailAccount account = Pop3Account(user);
    StoreAccount(account);
    FillAccountDerivedLists();
    RebuildFolderTree();
    form_->Timer6->start();
    Check();
    ASSERT_EQ(form_->MessageList->rowCount(), 3);

    SelectSubject("one");
    EXPECT_EQ(ToggleCaption(), LanguageTexts[151]);
    form_->DeletefromServer1->trigger();
    SelectSubject("two");
    form_->DeletefromServer1->trigger();
    // The marks are on disk as soon as they are set, before any check runs.
    EXPECT_FALSE(profile_.read("ServerDel.dat").empty());
    {
        // Two marked mails give four entries, two for each mail. The inner block frees UnreadLock
        // before the window works on the list again.
        LockGuard lock(UnreadLock);
        EXPECT_EQ(ServerDelList.Count(), 4u);
    }
    // The list shows the mark; opened on a marked mail the entry takes it back.
    SelectSubject("two");
    // Both sides are truth values: "one" and "two" must carry the image and "three" must not.
    for (const MessageRow& row : form_->MessageList->Rows())
        EXPECT_EQ(row.ServerDeleteImage == ServerDeleteImage, row.Subject() != "three") << row.Subject();
    EXPECT_EQ(ToggleCaption(), LanguageTexts[152]);
    form_->DeletefromServer1->trigger();
    {
        LockGuard lock(UnreadLock);
        EXPECT_EQ(ServerDelList.Count(), 2u);
    }

    // Only "one" is still marked, so this check deletes that mail alone.
    Check();
    EXPECT_EQ(SubjectsOnServer(user), (std::set<std::string>{"two", "three"}));
    EXPECT_EQ(form_->MessageList->rowCount(), 3); // the stored copies stay
    // Done on the server, the pair is no longer waiting.
    LockGuard lock(UnreadLock);
    EXPECT_EQ(ServerDelList.Count(), 0u);
}

} // namespace
} // namespace zora
