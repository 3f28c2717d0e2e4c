// "Upload on imap-server" from the main window, on mails a real check of
// dovecot filed: its menu entries run it, it ends with the mails on the
// server and the auto-check countdown as it was, tells what failed, and is
// refused while a check runs.
#include "core/language_texts.h"
#include "core/running_workers.h"
#include "mainwindow/ui/main_window.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/support/peers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_peer.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/imap_server.h"
#include "transfer/account_checks.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"
#include "transfer/ui/account_list_boxes.h"

#include <optional>
#include <set>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Leaves each test with three mails filed from the server's INBOX and selected in the list, ready
// to be uploaded through the menu.
class ImapUploadWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        // OpenSSL looks for trusted certificates in the file this variable names, so it is set
        // before the first TLS connection and taken back only when no worker runs.
        trust_.emplace("SSL_CERT_FILE", test::PeerValue("CA_FILE").c_str());
        OpenStore();
        form_ = std::make_unique<TForm1>();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        form_->Timer6->start();

        user_ = test::NewMailUser("upload-window");
        for (const char* subject : {"one", "two", "three"})
            test::DeliverMessage(user_.maildir, std::string("From: <a@example.org>\r\nSubject: ") + subject +
                                                    "\r\nMessage-ID: <" + subject +
                                                    "@example.org>\r\n\r\n.dotted\r\nText\r\n");
        // Only "Archive" is created on the server. "Nowhere" is in the account's folder list, so
        // it gets a menu entry, but an upload to it has to fail.
        test::ImapServer(user_).Create("Archive");
        TMailAccount account = test::DovecotImapAccount("Dovecot", user_.name, user_.password, false);
        account.IncomingHost = test::PeerValue("TLS_HOST");
        account.IncomingSslMode = 6;
        account.ImapFolders = {"INBOX", "Archive", "Nowhere"};
        test::AddAccountWithFolders(account);
        AccountListChanged();
        Check("Dovecot");
        form_->FillMessageList("Dovecot\\INBOX\\", "", false);
        ASSERT_EQ(form_->MessageList->rowCount(), 3);
        Select({0, 1, 2});
        // Drops the messages shown so far, so that a test sees only its own.
        NewMessages(); // the check's, if any
    }
    void TearDown() override {
        StopRequested = true;
        WaitForCheckEnd();
        form_.reset();
        ClearMailHeadList();
        MailFileStream.Close();
        trust_.reset();
        CheckWindowTest::TearDown();
    }

    void Check(const std::string& account) {
        StartMailCheck(account, false, false);
        // The flag is already set when StartMailCheck returns. Without this check, a run that
        // never began would pass the wait below at once.
        ASSERT_TRUE(CheckRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 30000);
    }
    // The mailbox entry under the account's entry of the upload menu.
    QAction* UploadEntry(const QString& account, const QString& mailbox) const {
        for (QAction* a : form_->Uploadonimapserver1->actions())
            if (a->menu() != nullptr && a->text() == account)
                for (QAction* m : a->menu()->actions())
                    if (m->text() == mailbox) return m;
        return nullptr;
    }
    // Triggers the entry and waits until the upload's worker ended.
    void Upload(const QString& mailbox) {
        QAction* entry = UploadEntry(QStringLiteral("Dovecot"), mailbox);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(RunningWorkerCount() == 0, 30000);
    }
    // The texts of the message boxes shown since the last call.
    std::vector<QString> NewMessages() {
        std::vector<QString> texts;
        const auto& requests = Answers().Requests();
        // seen_ lives on between calls and counts the requests already handed out, so each one is
        // returned once.
        for (; seen_ < requests.size(); ++seen_)
            texts.push_back(requests[seen_].text);
        return texts;
    }

    std::optional<test::ScopedEnv> trust_;
    test::MailUser user_;
    std::size_t seen_ = 0;
};

TEST_F(ImapUploadWindowTest, TheSelectedMailsGoToTheMailboxAndTheCountdownGoesOn) {
    form_->Timer3->start();
    ASSERT_NO_FATAL_FAILURE(Upload(QStringLiteral("Archive")));
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_TRUE(form_->Timer3->isActive());

    test::ImapServer server(user_);
    std::set<std::string> subjects;
    for (const auto& [uid, message] : server.Messages("Archive", true)) {
        // A text still stuffed would have the line "..dotted", and there the line end is not
        // followed directly by ".dotted", so the search would fail.
        EXPECT_NE(message.Bytes.find("\r\n.dotted\r\n"), std::string::npos)
            << "sent without the store's stuffing";
        // Skips the 9 characters of "Subject: " and takes the next 3, which is why "three" appears
        // as "thr" below. The set makes the order on the server irrelevant.
        subjects.insert(message.Bytes.substr(message.Bytes.find("Subject: ") + 9, 3));
    }
    EXPECT_EQ(subjects, (std::set<std::string>{"one", "two", "thr"}));

    // The other half of the rule: an upload, even one that fails, must not start a countdown that
    // was not running.
    form_->Timer3->stop();
    ASSERT_NO_FATAL_FAILURE(Upload(QStringLiteral("Nowhere")));
    EXPECT_EQ(NewMessages(), std::vector<QString>{QStringLiteral("Could not open folder")});
    EXPECT_FALSE(form_->Timer3->isActive()) << "a stopped countdown stays stopped";
}

TEST_F(ImapUploadWindowTest, AnUploadIsRefusedWhileACheckRunsAndTheCountdownIsLeftAsItWas) {
    // This peer keeps the check of "Hung" waiting, so the check is sure to be still running when
    // the upload is tried.
    const test::SilentPeer silent;
    TMailAccount hung = test::DovecotImapAccount("Hung", user_.name, user_.password, false);
    hung.IncomingHost = "127.0.0.1";
    hung.IncomingPort = silent.Port();
    hung.IncomingSslMode = 0;
    test::AddAccountWithFolders(hung);
    AccountListChanged();
    Select({0, 1, 2});
    NewMessages();
    form_->Timer3->start();
    StartMailCheck("Hung", false, false);
    ASSERT_TRUE(CheckRunning);

    QAction* entry = UploadEntry(QStringLiteral("Dovecot"), QStringLiteral("Archive"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(NewMessages(), std::vector<QString>{QString::fromStdString(MessageTexts[34])});
    // If the text had not been loaded, the comparison above would accept an empty message box.
    EXPECT_FALSE(MessageTexts[34].empty());
    EXPECT_TRUE(form_->Timer3->isActive());
    EXPECT_EQ(RunningWorkerCount(), 1u) << "only the check's";

    // While a check runs, the same button call ends it. The server is looked at only after that
    // end, which shows that the refused upload was not merely put off.
    CheckButtonClick(); // stop
    WaitForCheckEnd();
    EXPECT_TRUE(test::ImapServer(user_).Messages("Archive").empty());
}

} // namespace
} // namespace zora
