// The folder tree's menu and the search window on the main window, with a
// real POP3 check filing mail meanwhile.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/message_tables.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/main_input_box.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/account_folders.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/folder_dialog.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/search_window.h"
#include "store/unread_list.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/store/store_fixture.h"
#include "tests/support/peers.h"
#include "transfer/account_checks.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Each test gets an open store, a shown main window and five folders. Form30, Form7 and Form10 are
// globals that the window's commands use, so they are created before the window and deleted after
// it.
class FolderSearchWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        BuildMessageTable();
        OpenStore();
        Form30 = new TForm30;
        Form7 = new TForm7;
        Form10 = new TForm10;
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        for (const char* folder : {"Inbox\\", "Inbox\\Work\\", "Deleted\\", "Spam\\", "Sent\\"})
            ASSERT_TRUE(AddFolderSettings(folder));
    }
    void TearDown() override {
        // Set before the wait, so that a check left running by a failed assertion is told to end.
        // The window goes only when no worker runs, and the index and mail stream are emptied and
        // closed before the base class clears UserFolder.
        StopRequested = true;
        WaitForCheckEnd();
        form_.reset();
        for (QWidget* w : std::initializer_list<QWidget*>{Form30, Form7, Form10})
            delete w;
        // The globals outlive the test, so they must not keep pointing at deleted windows.
        Form30 = nullptr;
        Form7 = nullptr;
        Form10 = nullptr;
        ClearMailHeadList();
        MailFileStream.Close();
        FolderTreeNodes.Clear();
        CheckWindowTest::TearDown();
    }
    // Rebuilds the tree first, so that a folder added or renamed since the last call has a node to
    // find. A failed ASSERT here leaves only this helper, not the calling test.
    void Select(const std::string& folder) {
        RebuildFolderTree();
        QTreeWidgetItem* item = form_->TreeView1->ItemOf(FindFolderNode(folder));
        ASSERT_NE(item, nullptr) << folder;
        form_->TreeView1->clearSelection();
        item->setSelected(true);
        form_->TreeView1->setCurrentItem(item);
    }
    // The answering windows are installed at the first call. SetModalWindows takes ownership of
    // them, while answers_ stays a plain pointer for queueing answers and reading what was asked;
    // previous_ keeps what was installed before.
    AnsweredModalWindows& Answers() {
        if (answers_ == nullptr) {
            answers_ = new AnsweredModalWindows;
            previous_ = SetModalWindows(std::unique_ptr<ModalWindows>(answers_));
        }
        return *answers_;
    }
    std::unique_ptr<TForm1> form_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
};

// The account files into "Inbox\Work\" and has "Deleted\" as its deleted folder, so both renames
// below touch a path stored in the account.
TEST_F(FolderSearchWindowTest, RenameTakesTheAccountsAlongAndDeleteKeepsTheMails) {
    const test::MailUser user = test::NewMailUser("folder-menu");
    StoreAccount(Pop3Account(user, "Inbox\\Work\\"));
    FillAccountDerivedLists();

    // Rename "Work" to "Jobs": the typed "(" and "\" are dropped.
    Select("Inbox\\Work\\");
    // The answer is queued before the command, because the dialog opens inside Rename1Click. The
    // typed text is Jo(b\s) and the folder becomes "Jobs", so the ")" is dropped as well.
    Answers().AnswerDialog([](QDialog&) {
        Form30->TntEdit1->setText("Jo(b\\s)");
        Form30->TntBitBtn1->click();
    });
    form_->Rename1Click();
    // FindFolderSettings gives the position of a folder's settings, or a negative number when
    // there are none. The old path has to be gone, not just joined by the new one.
    EXPECT_GE(FindFolderSettings("Inbox\\Jobs\\"), 0);
    EXPECT_LT(FindFolderSettings("Inbox\\Work\\"), 0);
    // The check goes by the new path at once.
    TMailAccount account;
    GetAccountByName("Dovecot", account);
    EXPECT_EQ(account.IncomingFolder, "Inbox\\Jobs\\");
    // The lists derived from the accounts follow a rename at once.
    Select("Deleted\\");
    Answers().AnswerDialog([](QDialog&) {
        Form30->TntEdit1->setText("Trash");
        Form30->TntBitBtn1->click();
    });
    form_->Rename1Click();
    EXPECT_TRUE(IsDeletedItemsFolder("Trash\\"));
    EXPECT_FALSE(IsDeletedItemsFolder("Deleted\\"));

    // A mail check fills the renamed folder.
    test::DeliverMessage(user.maildir, "From: <a@example.org>\r\nSubject: after rename\r\n"
                                       "Message-ID: <r1@example.org>\r\n\r\nText\r\n");
    form_->Timer6->start();
    form_->ToolButton1->click();
    // The macro keeps running the event loop while it waits, so the window's timers go on. Both
    // conditions are needed for the end: the flag cleared and no worker left.
    QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning && RunningWorkerCount() == 0, 30000);
    // The index was empty before the check, so entry 0 is the mail just delivered. It lies in
    // "Jobs" although the account was stored with "Work".
    EXPECT_EQ(test::RecordWithId(test::IndexRecords().at(0).Id).Folder, "Inbox\\Jobs\\");

    // Delete the folder: asked, its mails stay in the index.
    Select("Inbox\\Jobs\\");
    Answers().AnswerQuestion(true);
    form_->DeleteFolder1Click();
    EXPECT_LT(FindFolderSettings("Inbox\\Jobs\\"), 0);
    EXPECT_EQ(test::IndexRecords().size(), 1u);
    // The last request is the question just answered. Only a part of its text is compared, since
    // the box may say more than the language entry does.
    EXPECT_NE(Answers().Requests().back().text.toStdString().find(MessageTexts[27]), std::string::npos);
}

TEST_F(FolderSearchWindowTest, NewFolderAndPropertiesOpenTheFolderDialog) {
    Select("Inbox\\");
    // Unlike the rename dialog, Form7 is still open when the command returns, so no answer is
    // queued and the test works its fields directly.
    form_->NewFolder1Click();
    ASSERT_TRUE(Form7->isVisible());
    EXPECT_EQ(Form7->ComboBox1->currentText(), "Inbox\\");
    Form7->Edit1->setText("Fresh");
    Form7->BitBtn1Click();
    // The path is the parent in the combo box, the typed name and a closing backslash: "Inbox\"
    // and "Fresh" give "Inbox\Fresh\".
    EXPECT_GE(FindFolderSettings("Inbox\\Fresh\\"), 0);
    EXPECT_NE(FindFolderNode("Inbox\\Fresh\\"), nullptr) << "the tree was rebuilt";
    Select("Inbox\\Fresh\\");
    form_->Properties1Click();
    EXPECT_EQ(Form7->Edit1->text(), "Fresh");
    // In the properties of an existing folder the name is shown but cannot be edited.
    EXPECT_FALSE(Form7->Edit1->isEnabled());
    Form7->close();
}

TEST_F(FolderSearchWindowTest, SearchWhileACheckFilesMailFollowsWithoutStalling) {
    const test::MailUser user = test::NewMailUser("search-check");
    constexpr int Mails = 40;
    for (int i = 0; i < Mails; ++i)
        test::DeliverMessage(user.maildir, "From: <a@example.org>\r\nSubject: report " + std::to_string(i) +
                                               "\r\nMessage-ID: <s" + std::to_string(i) +
                                               "@example.org>\r\n\r\nquarterly figures\r\n");
    StoreAccount(Pop3Account(user, "Inbox\\Work\\"));
    FillAccountDerivedLists();
    form_->Timer6->start();
    form_->Search3->trigger();
    ASSERT_TRUE(Form10->isVisible());
    // The upper-case word stands in the mails as "figures", and only in their bodies, as the
    // subjects are "report 0" to "report 39". A hit therefore needs a search that ignores case and
    // reads the texts.
    Form10->Edit1->setText("FIGURES");
    Form10->CheckBox1->setChecked(false); // in the texts too
    form_->ToolButton1->click();
    int searches = 0, last = 0;
    // Searches again and again while the check files mails. The number found may stay or grow but
    // not fall, and the short wait lets the window handle its events. At 20 ms a round, 3000
    // searches give the check at least a minute before the test gives up.
    while (CheckRunning || RunningWorkerCount() > 0) {
        Form10->Button1Click();
        const int found = Form10->ListView2->topLevelItemCount();
        EXPECT_GE(found, last) << "a search lost mails filed before it";
        last = found;
        ++searches;
        QTest::qWait(20);
        ASSERT_LT(searches, 3000) << "the check did not end";
    }
    // The loop's last search may have run before the last mail was filed, so only a search after
    // the end has to find all 40.
    Form10->Button1Click();
    EXPECT_EQ(Form10->ListView2->topLevelItemCount(), Mails);
    EXPECT_TRUE(Form10->StatusBar1->text().startsWith(QString::number(Mails)));
}

TEST_F(FolderSearchWindowTest, MarkAllReadTakesOnlyTheFoldersMarks) {
    // 300 unread in "Work", one unread in "Inbox".
    std::vector<TMailFile> mails;
    // Mails 1 to 300 go to "Work" and number 301 to "Inbox", so the one mark that must survive is
    // the last one appended.
    for (int n = 1; n <= 301; ++n)
        mails.push_back(test::FolderMail(n == 301 ? "Inbox\\" : "Inbox\\Work\\", n));
    test::FileMails(mails);
    for (const TMailFile& m : mails)
        AppendUnreadMark(m);
    // Writes all 301 marks to "UnRead.dat", so that the file has something to lose when it is read
    // again below.
    SaveUnreadList();
    Select("Inbox\\Work\\");
    form_->MarkalleMailsasread2Click();
    {
        // The list is shared and guarded by UnreadLock; the block releases the lock before the
        // test goes on. A mark takes UnreadGroupLines lines, so a count of just that many means
        // one mark is left, and its first line names mail 301.
        LockGuard lock(UnreadLock);
        ASSERT_EQ(UnreadList.Count(), UnreadGroupLines);
        EXPECT_EQ(UnreadList[0], "Mail 301");
    }
    // The line end belongs to the searched text, so that "Mail 1" does not match the start of
    // "Mail 10" or "Mail 100".
    EXPECT_EQ(ReadFileToString(UserFolder + "UnRead.dat").find("Mail 1\r\n"), std::string::npos);
    EXPECT_NE(ReadFileToString(UserFolder + "UnRead.dat").find("Mail 301\r\n"), std::string::npos);
    EXPECT_EQ(CurrentSettings()->CurrentFolder, "Inbox\\Work\\");
    // Marking as read removes marks, not mails, so all 300 rows are still listed.
    EXPECT_EQ(form_->MessageList->rowCount(), 300);
}

TEST_F(FolderSearchWindowTest, TheSearchWindowShowsInThePreviewAndCountsDragsWithTheMainWindow) {
    test::FileMails({test::FolderMail("Inbox\\", 1), test::FolderMail("Inbox\\", 2)});
    form_->Search3->trigger();
    Form10->Edit1->setText("mail");
    Form10->Button1Click();
    ASSERT_EQ(Form10->ListView2->topLevelItemCount(), 2);
    // A minute is far longer than the test takes, so the timer cannot run out by itself. If it is
    // inactive below, showing the search window's mail has stopped it.
    form_->Timer2->start(60000); // armed for a row of the main list
    Form10->ListView2->setFocus();
    // Starts on the second row so that the key press is a real change of row, up to the first one.
    Form10->ListView2->setCurrentItem(Form10->ListView2->topLevelItem(1));
    QTest::keyClick(Form10->ListView2, Qt::Key_Up);
    EXPECT_EQ(CurrentMail.Subject, Form10->ListView2->topLevelItem(0)->text(3).toStdString());
    EXPECT_FALSE(form_->Timer2->isActive()) << "the main list's row would be marked read";

    // The counter is a global shared with the main window, so it is zeroed before and after. The
    // dragged data is plain text, which shows that the drag need not carry mails to be counted.
    DragOverCount = 0;
    QMimeData data;
    data.setText(QStringLiteral("x"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Form10, &enter);
    EXPECT_EQ(DragOverCount, 1);
    DragOverCount = 0;
}

} // namespace
} // namespace zora
