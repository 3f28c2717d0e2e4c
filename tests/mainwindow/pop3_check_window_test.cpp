// The check button against dovecot: the new mails reach the open Inbox's
// list and its folder counters.
#include "core/core_globals.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/window_files.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/support/peers.h"
#include "transfer/account_checks.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"

#include <set>

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Runs a real check against a POP3 account with the main window open, so that the worker's results
// have to travel through the event loop into the list and the tree.
class Pop3CheckWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        OpenStore();
        // Puts the two counts into the folder captions, as in "Inbox (0/0)", which the tests read
        // as text.
        ChangeSettings([](Settings& s) { s.ShowFolderCounts = true; });
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        for (const char* folder : {"Inbox\\", "Deleted\\", "Spam\\", "Sent\\", "Outbox\\"})
            ASSERT_TRUE(AddFolderSettings(folder));
    }
    // The order matters: a failed assertion can leave a check running, so it is told to stop and
    // waited for before the form, the mail list, the open mail file and the folder nodes it may
    // work on are taken away.
    void TearDown() override {
        StopRequested = true;
        WaitForCheckEnd();
        form_.reset();
        ClearMailHeadList();
        MailFileStream.Close();
        FolderTreeNodes.Clear();
        CheckWindowTest::TearDown();
    }

    // The Inbox as the main window's folder tree shows it.
    std::string InboxCaption() const {
        // A missing item becomes a readable text, so the comparison fails with a message instead
        // of dereferencing null.
        const QTreeWidgetItem* item = form_->TreeView1->ItemOf(FindFolderNode("Inbox\\"));
        return item ? item->text(0).toStdString() : "(no Inbox)";
    }
};

TEST_F(Pop3CheckWindowTest, TheCheckButtonFillsTheOpenInboxAndItsCounters) {
    const test::MailUser user = test::NewMailUser("pop3-window");
    for (const char* subject : {"one", "two", "three"})
        test::DeliverMessage(user.maildir, std::string("From: <a@example.org>\r\nSubject: ") + subject +
                                               "\r\nMessage-ID: <" + subject +
                                               "@example.org>\r\n\r\nText\r\n");
    TMailAccount account = Pop3Account(user);
    StoreAccount(account);
    FillAccountDerivedLists();
    RebuildFolderTree();
    form_->FillMessageList("Inbox\\", "", false);
    ASSERT_EQ(form_->MessageList->rowCount(), 0);
    ASSERT_EQ(InboxCaption(), "Inbox (0/0)");
    form_->Timer6->start();

    form_->ToolButton1->click();
    // Read straight after the click with no event loop in between, so the click itself has to set
    // the flag; otherwise the wait below would pass before the check began.
    ASSERT_TRUE(CheckRunning);
    QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 30000);
    // The rows get a wait of their own because the list may be filled only after the check has
    // ended.
    QTRY_COMPARE_WITH_TIMEOUT(form_->MessageList->rowCount(), 3, 5000);
    // A set makes the comparison independent of the order of arrival; duplicates would vanish in
    // it, but the row count of 3 above rules them out.
    std::set<std::string> subjects;
    for (const MessageRow& row : form_->MessageList->Rows())
        subjects.emplace(row.Subject());
    EXPECT_EQ(subjects, (std::set<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(form_->StatusText(0).startsWith(QStringLiteral("3"))) << form_->StatusText(0).toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(InboxCaption(), std::string("Inbox (3/3)"), 5000);
    // The counters kept up by the filing are those a rebuild counts.
    RebuildFolderTree();
    EXPECT_EQ(InboxCaption(), "Inbox (3/3)");
    EXPECT_EQ(form_->MessageList->rowCount(), 3);
}

TEST_F(Pop3CheckWindowTest, TheStartFolderOpensInATreeShowingTheSavedExpandedFolders) {
    // Gives the Inbox a child, so that there is something to expand, and has to come before the
    // rebuild that makes the nodes.
    ASSERT_TRUE(AddFolderSettings("Inbox\\Work\\"));
    RebuildFolderTree();
    SaveFolderState({"Inbox"});
    ChangeSettings([](Settings& s) { s.CurrentFolder = "Inbox\\"; });
    form_->OpenStartFolder();
    const QTreeWidgetItem* root = form_->TreeView1->ItemOf(FolderTreeNodes.TopNodes().front().get());
    const QTreeWidgetItem* inbox = form_->TreeView1->ItemOf(FindFolderNode("Inbox\\"));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(inbox, nullptr);
    // Only the Inbox was saved as expanded; the root must be open as well, or the Inbox would be
    // out of sight.
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(inbox->isExpanded());
}

} // namespace
} // namespace zora
