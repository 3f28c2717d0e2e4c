// An account made in the accounts dialog checks dovecot from its menu entry;
// renamed, it keeps its mail known, so the next check finds nothing new.
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/main_input_box.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/support/peers.h"
#include "tests/support/scoped_env.h"
#include "transfer/account_checks.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_list_boxes.h"
#include "transfer/ui/account_wizard.h"

#include <set>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Opens the store, the main window and the dialogs behind the global form pointers, then runs real
// checks against the test server. The globals outlive a test, so TearDown has to put back what
// SetUp and the test changed.
class AccountCheckWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        OpenStore();
        form_ = std::make_unique<TForm1>();
        Form28 = new TForm28;
        Form29 = new TForm29;
        Form30 = new TForm30;
        FillAccountList();
        form_->show();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a setup that stopped halfway.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->Timer6->start();
    }
    void TearDown() override {
        // A test that failed early may leave a check running. It is told to stop and waited for
        // before the windows and the mail file it may be using go away.
        StopRequested = true;
        WaitForCheckEnd();
        for (QWidget* w : std::initializer_list<QWidget*>{Form28, Form29, Form30})
            delete w;
        Form28 = nullptr;
        Form29 = nullptr;
        Form30 = nullptr;
        form_.reset();
        ClearMailHeadList();
        MailFileStream.Close();
        CheckWindowTest::TearDown();
    }

    // Account name and folder of every stored mail, by subject.
    static std::map<std::string, std::pair<std::string, std::string>> StoredMails() {
        // Held for the whole walk, so that the record numbers stay valid while each header is
        // read.
        LockGuard lock(MailHeadLock);
        std::map<std::string, std::pair<std::string, std::string>> mails;
        for (const std::size_t r : MailHeadList.Records()) {
            TMailFile m;
            ReadMailHeadRecord(m, r);
            // A repeated subject replaces the earlier entry, so every message a test delivers
            // needs a subject of its own.
            mails[m.Subject] = {m.Account, m.Folder};
        }
        return mails;
    }
    // The entry of the "Account" menu for the account, triggered, and the check waited for.
    void CheckFromMenu(const QString& name) {
        // Found by its data, which holds the plain account name, since a caption doubles any
        // ampersand in the name.
        QAction* entry = nullptr;
        for (QAction* a : form_->CheckRun->Account1->actions())
            if (a->data().toString() == name) entry = a;
        ASSERT_NE(entry, nullptr) << name.toStdString();
        // Both flags are global and would otherwise still hold the result of an earlier check.
        ConnectFailed = false;
        CheckFailed = false;
        entry->trigger();
        // The check has to be running as soon as trigger() returns; if it were not, the wait below
        // would end at once without having waited for anything.
        ASSERT_TRUE(CheckRunning);
        // The wait keeps the event loop turning and gives up after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 30000);
        EXPECT_FALSE(ConnectFailed);
        EXPECT_FALSE(CheckFailed);
    }
};

TEST_F(AccountCheckWindowTest, ADialogAccountChecksDovecotAndARenameDownloadsNothingAgain) {
    // Set before the first connection, so that the certificate authority of the test servers is
    // known when TLS is negotiated. It has to stay in scope for all three checks.
    const test::ScopedEnv trust("SSL_CERT_FILE", test::PeerValue("CA_FILE").c_str());
    const test::MailUser user = test::NewMailUser("dialog-account");
    for (const char* subject : {"one", "two", "three"})
        test::DeliverMessage(user.maildir, std::string("From: <a@example.org>\r\nSubject: ") + subject +
                                               "\r\nMessage-ID: <" + subject +
                                               "@example.org>\r\n\r\nText\r\n");

    // As a user would: a new account of the dialog keeps its defaults
    // (STARTTLS, mail left on the server) and gets host, port and login.
    form_->Accounts1->trigger();
    TForm28& d = *Form28;
    d.Edit5->setText(QStringLiteral("Dovecot"));
    d.Edit2->setText(QString::fromStdString(user.name + "@example.org"));
    d.Edit6->setText(QString::fromStdString(test::PeerValue("TLS_HOST")));
    d.Edit8->setText(QString::number(test::PeerPort("POP3_PORT")));
    d.Edit3->setText(QString::fromStdString(user.name));
    d.Edit4->setText(QString::fromStdString(user.password));
    // The name typed here becomes the account's folder, stored with a closing backslash.
    d.ComboBox14->setEditText(QStringLiteral("Dovecot"));
    d.BitBtn1->click();
    ASSERT_TRUE(Answers().Requests().empty());

    CheckFromMenu(QStringLiteral("Dovecot"));
    using Stored = std::pair<std::string, std::string>;
    const Stored inDovecot{"Dovecot", "Dovecot\\"};
    EXPECT_EQ(StoredMails(),
              (std::map<std::string, Stored>{{"one", inDovecot}, {"two", inDovecot}, {"three", inDovecot}}));
    // The messages are still on the server, so the check after the rename meets the same three
    // again and has to recognise them.
    ASSERT_EQ(test::MaildirMessages(user.maildir).size(), 3u);

    // Renamed in the dialog, the account's mail goes with it.
    const auto found = d.ListBox1->findItems(QStringLiteral("Dovecot"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    d.ListBox1->setCurrentItem(found.front());
    // Selecting an item from code does not emit itemClicked, so the signal a user's click would
    // send is emitted by hand.
    emit d.ListBox1->itemClicked(found.front());
    d.Edit5->setText(QStringLiteral("Renamed"));
    d.BitBtn1->click();
    ASSERT_TRUE(Answers().Requests().empty());
    // -1 means that no account has the old name any more.
    ASSERT_EQ(FindAccountBlock("Dovecot"), -1);

    CheckFromMenu(QStringLiteral("Renamed"));
    // The stored mails take the new account name, but the folder keeps its old one: a rename moves
    // no mail.
    const Stored renamed{"Renamed", "Dovecot\\"};
    EXPECT_EQ(StoredMails(),
              (std::map<std::string, Stored>{{"one", renamed}, {"two", renamed}, {"three", renamed}}));
    EXPECT_EQ(test::MaildirMessages(user.maildir).size(), 3u);

    // A mail that arrives now is the only one the next check brings.
    test::DeliverMessage(user.maildir, "From: <a@example.org>\r\nSubject: four\r\nMessage-ID: "
                                       "<four@example.org>\r\n\r\nText\r\n");
    CheckFromMenu(QStringLiteral("Renamed"));
    EXPECT_EQ(StoredMails().size(), 4u);
    EXPECT_EQ(StoredMails()["four"], renamed);
}

} // namespace
} // namespace zora
