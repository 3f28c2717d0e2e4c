// The server preview of a headers-first check against dovecot: the window
// lists every waiting mail with its marks while the check's thread reads the
// headers, and the marks decide what is filed and what is deleted.
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/main_window.h"
#include "platform/ui/url_text_view.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "tests/store/store_fixture.h"
#include "tests/support/peers.h"
#include "tests/support/scripted_pop3_peer.h"
#include "tests/tools/test_account.h"
#include "transfer/account_checks.h"
#include "transfer/check_run.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"
#include "transfer/ui/server_preview_window.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The tag goes into the sender, subject, id and body, so a row can be matched to its mail by
// subject alone. Padding is inserted as whole header lines and has to end with a line break,
// because the blank line before the body follows it directly.
std::string Mail(const std::string& tag, const std::string& padding = {}) {
    return "From: Sender " + tag + " <sender." + tag +
           "@example.org>\r\nTo: me@example.org\r\nSubject: " + tag +
           "\r\nDate: Mon, 21 Dec 2026 12:00:00 +0000\r\nMessage-ID: <" + tag + "@example.org>\r\n" +
           padding + "\r\nBody of " + tag + "\r\n";
}

// Each check runs for real while an answer function plays the user inside the modal preview.
// Afterwards the tests compare the mail index and the server's maildir with the marks that were
// set.
class ServerPreviewWindowTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        OpenStore();
        form_ = std::make_unique<TForm1>();
        preview_ = std::make_unique<TemPrw>();
        // The main window gets a plain pointer; the fixture keeps ownership, so the preview's rows
        // can still be read after the check has ended.
        form_->SetServerPreview(preview_.get());
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    // The check's thread ends first, then the viewers and editors opened from the preview go, then
    // the preview and the main window. The store's globals are cleared once no window is left.
    void TearDown() override {
        StopRequested = true;
        WaitForCheckEnd();
        DeleteOpenedWindows();
        preview_.reset();
        form_.reset();
        ClearMailHeadList();
        MailFileStream.Close();
        CheckWindowTest::TearDown();
    }

    // Builds the same kind of account for either protocol and stores it with its folders, so one
    // test body can run over both.
    TMailAccount Account(const std::string& name, const test::MailUser& user, bool imap) {
        TMailAccount a = imap ? test::DovecotImapAccount(name, user.name, user.password, false)
                              : test::DovecotPop3Account(name, user.name, user.password, false);
        a.PreviewHeaders = true;
        a.LeaveOnServer = false; // with the preview, only what it marks is deleted
        test::AddAccountWithFolders(a);
        return a;
    }
    // Runs the check of the account, the preview answered by `answer`.
    void RunCheck(const TMailAccount& account, AnsweredModalWindows::DialogAnswer answer) {
        // The answer has to be in place before the check starts, because the preview opens while
        // the wait below runs the event loop. Sixty seconds leave room for the waits inside an
        // answer, which take up to 30 seconds for the headers and 20 for a preview.
        Answers().AnswerDialog(std::move(answer));
        form_->Timer6->start();
        StartMailCheck(account.Name, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!CheckRunning, 60000);
        form_->Timer6->stop();
    }
    // A multiset keeps duplicates, so a mail filed twice would fail the comparison. Records marked
    // as deleted are left out.
    static std::multiset<std::string> Filed(const std::string& account) {
        std::multiset<std::string> subjects;
        for (const TMailFile& r : test::IndexRecords())
            if (r.Account == account && !r.Deleted) subjects.insert(r.Subject);
        return subjects;
    }
    // Takes the subjects from the raw messages on the server, again with duplicates kept. Every
    // message must have a "Subject: " line.
    static std::multiset<std::string> OnServer(const test::MailUser& user) {
        std::multiset<std::string> subjects;
        for (const std::string& bytes : test::MaildirMessages(user.maildir)) {
            const std::size_t at = bytes.find("Subject: ");
            subjects.insert(bytes.substr(at + 9, bytes.find('\r', at) - at - 9));
        }
        return subjects;
    }
    // Both conditions are needed: loading must be over and the list must have its full number of
    // rows. Waiting this way keeps the window's events running while the thread delivers headers.
    static void WaitForHeaders(TemPrw& p, std::size_t rows) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.Loading() && p.Rows().size() == rows; }, 30000));
    }

    std::unique_ptr<TemPrw> preview_;
};

TEST_F(ServerPreviewWindowTest, TheMarksChooseExactlyWhatIsFiledAndDeleted) {
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        const test::MailUser user = test::NewMailUser(imap ? "imap-prw" : "pop3-prw");
        for (const char* tag : {"one", "two", "three", "four", "five"})
            test::DeliverMessage(user.maildir, Mail(tag));
        const TMailAccount account = Account(imap ? "ImapPrw" : "PopPrw", user, imap);
        // Set inside the answer and asserted later; otherwise a preview that never opened would
        // skip all the checks in it unnoticed.
        bool shown = false;
        RunCheck(account, [&](QDialog& d) {
            auto& p = static_cast<TemPrw&>(d);
            WaitForHeaders(p, 5);
            shown = true;
            EXPECT_FALSE(p.BitBtn1->isHidden());
            EXPECT_TRUE(p.BitBtn1->isEnabled());
            EXPECT_TRUE(p.windowTitle().endsWith(QStringLiteral("(5)"))) << p.windowTitle().toStdString();
            std::set<std::string> subjects;
            // The order of the mails is not assumed. Each row is checked against its own subject,
            // and the set of subjects then shows that all five are there.
            for (int i = 0; i < 5; ++i) {
                const ServerHeaderRow& row = p.Rows()[static_cast<std::size_t>(i)];
                EXPECT_FALSE(row.Failed);
                EXPECT_TRUE(row.Download); // every mail comes marked for download,
                EXPECT_FALSE(row.Delete);  // none for deletion
                EXPECT_FALSE(row.Known);
                // The name was sent without quotes, and the row shows it quoted.
                EXPECT_EQ(row.Sender,
                          "\"Sender " + row.Subject + "\" <sender." + row.Subject + "@example.org>");
                EXPECT_EQ(row.MessageId, "<" + row.Subject + "@example.org>");
                EXPECT_EQ(p.ListView2->topLevelItem(i)->text(TemPrw::Subject).toStdString(), row.Subject);
                subjects.insert(row.Subject);
            }
            EXPECT_EQ(subjects, (std::set<std::string>{"one", "two", "three", "four", "five"}));
            // Download rows 0 and 1; delete row 2 without it; skip the rest.
            for (const int r : {2, 3, 4})
                p.ToggleDownload(r);
            // The D key works on the list's item, so row 2 is made current before the key is sent.
            // Its download mark is already off, which leaves it to be deleted without being filed.
            p.ListView2->setCurrentItem(p.ListView2->topLevelItem(2));
            QTest::keyClick(p.ListView2, Qt::Key_D);
            EXPECT_TRUE(p.Rows()[2].Delete);
            p.BitBtn1->click();
        });
        ASSERT_TRUE(shown);
        EXPECT_FALSE(CheckFailed);
        // Rows 0 and 1 are filed but stay on the server, although LeaveOnServer is false; only row
        // 2 goes. Two mails are therefore filed and four of the five remain.
        std::multiset<std::string> wanted, left{"one", "two", "three", "four", "five"};
        for (const std::size_t r : {0u, 1u})
            wanted.insert(preview_->Rows()[r].Subject);
        left.erase(left.find(preview_->Rows()[2].Subject));
        EXPECT_EQ(Filed(account.Name), wanted);
        EXPECT_EQ(OnServer(user), left);
    }
}

// Both actions start from the preview window while the check is still waiting, and the final
// Cancel must leave the account untouched.
TEST_F(ServerPreviewWindowTest, PreviewShowsTheWholeMailInAViewerAndReplyAddressesItsSender) {
    const test::MailUser user = test::NewMailUser("pop3-prw-read");
    test::DeliverMessage(user.maildir, Mail("read"));
    test::DeliverMessage(user.maildir, Mail("other"));
    const TMailAccount account = Account("PrwRead", user, false);
    std::filesystem::create_directories(profile_.file("temp"));
    // The first file name is occupied, so the preview has to take the next number,
    // MailPreview1.eml, and not overwrite it.
    profile_.write("temp/MailPreview0.eml", "taken");
    RunCheck(account, [&](QDialog& d) {
        auto& p = static_cast<TemPrw&>(d);
        WaitForHeaders(p, 2);
        // With the selection cleared first, the actions apply to row 0 alone.
        p.ListView2->clearSelection();
        p.ListView2->topLevelItem(0)->setSelected(true);
        const std::string subject = p.Rows()[0].Subject;
        p.Preview1->trigger();
        // The whole mail is fetched after the trigger returns; a file name that is no longer empty
        // shows that it has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.LastPreviewFile().empty(); }, 20000));
        EXPECT_EQ(p.LastPreviewFile(), profile_.file("temp/MailPreview1.eml"));
        TZViewer* viewer = nullptr;
        // The list holds guarded pointers, which turn null when a window is destroyed, so each is
        // tested before use.
        for (const QPointer<TZViewer>& v : ViewerWindows)
            if (v != nullptr && v->isVisible()) viewer = v;
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->OutsideFileId, "ASDFASDF");
        EXPECT_EQ(viewer->ViewedMail.Subject, subject);
        EXPECT_TRUE(viewer->RichEdit1->isVisibleTo(viewer)); // plain text: the text view

        p.Replay1->trigger();
        TZEditor* editor = nullptr;
        for (const QPointer<TZEditor>& e : EditorWindows)
            if (e != nullptr && e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Edit4->text().toStdString(), "Re: " + subject);
        // The recipient is the bare address, without the sender's name.
        EXPECT_EQ(editor->ComboBox2->currentText().toStdString(), "sender." + subject + "@example.org");
        editor->CloseConfirmed = true;
        editor->close();
        p.BitBtn2->click(); // Cancel: this account is left as it is
    });
    EXPECT_TRUE(Filed(account.Name).empty());
    EXPECT_EQ(OnServer(user).size(), 2u);
}

// The proxy breaks the connection in the middle of the third header. The two rows read before must
// stay good, the others must fail, and four failures must still give only one message box.
TEST_F(ServerPreviewWindowTest, AConnectionCutDuringTheHeadersGivesOneMessageAndDeletesNothing) {
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap ? "IMAP" : "POP3");
        const test::MailUser user = test::NewMailUser(imap ? "imap-prw-cut" : "pop3-prw-cut");
        // Headers much larger than everything the server says before them
        // (greeting, capabilities, login, the listing or the mailbox's state).
        const std::string padding = "X-Padding: " + std::string(8000, 'p') + "\r\n";
        constexpr int Mails = 6;
        for (int n = 1; n <= Mails; ++n)
            test::DeliverMessage(user.maildir, Mail("cut" + std::to_string(n), padding));
        // Header size without the short body, about 8160 bytes here. The 20 only roughly covers
        // the blank line and the body, which is exact enough for the cut below.
        const long long header = static_cast<long long>(Mail("cut1", padding).size()) - 20;
        const long long before = imap ? 1500 : 600, around = imap ? 250 : 60;
        test::CutOptions cut;
        // For POP3 this gives 600 + 2 * (8160 + 60) + 4080 = 21120 bytes, and 22400 for IMAP. The
        // third header starts near 17040 in the POP3 case, so the estimates may be wrong by about
        // 4000 bytes either way and the cut still falls inside it. Smaller padding would shrink
        // that margin.
        cut.cutServer = before + 2 * (header + around) + header / 2; // inside the third header
        cut.cutSessions = 1;
        test::CutProxy proxy(test::PeerPort(imap ? "IMAP_PORT" : "POP3_PORT"), cut);
        TMailAccount account = Account(imap ? "ImapPrwCut" : "PopPrwCut", user, imap);
        // Account() has already stored the account with the server's own port, so it is stored
        // again once the proxy's port is set.
        account.IncomingPort = proxy.port();
        test::AddAccountWithFolders(account);
        std::size_t messagesBefore = 0;
        bool shown = false;
        RunCheck(account, [&](QDialog& d) {
            auto& p = static_cast<TemPrw&>(d);
            // Taken when the window is open, so that only requests made from here on are counted.
            messagesBefore = Answers().Requests().size();
            WaitForHeaders(p, Mails);
            shown = true;
            EXPECT_FALSE(p.Rows()[0].Failed);
            EXPECT_FALSE(p.Rows()[1].Failed);
            // Row 2 was cut halfway and rows 3 to 5 were never sent; all four show the same
            // failure.
            for (int n = 2; n < Mails; ++n) {
                EXPECT_TRUE(p.Rows()[static_cast<std::size_t>(n)].Failed) << n;
                EXPECT_EQ(p.ListView2->topLevelItem(n)->text(TemPrw::Subject), QStringLiteral("Failure!"));
            }
            EXPECT_FALSE(p.BitBtn1->isEnabled()); // nothing can be fetched any more
            p.ToggleDelete(0);
            // A click on a disabled button does nothing in Qt, so the window stays open and the
            // delete mark just set is not carried out.
            p.BitBtn1->click();
            EXPECT_TRUE(p.isVisible());
        });
        ASSERT_TRUE(shown);
        int boxes = 0;
        for (std::size_t i = messagesBefore; i < Answers().Requests().size(); ++i) {
            // Dialogs are recorded in the same list as message boxes, so they are passed over.
            if (Answers().Requests()[i].kind != ModalRequest::Kind::Message) continue;
            ++boxes;
            EXPECT_TRUE(
                Answers().Requests()[i].text.startsWith(QStringLiteral("Failure by downloading message")))
                << Answers().Requests()[i].text.toStdString();
        }
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(Filed(account.Name).empty());
        EXPECT_EQ(test::MaildirMessages(user.maildir).size(), static_cast<std::size_t>(Mails));
    }
}

// Here the server refuses each header but stays connected, unlike the cut above: the rows fail,
// yet the download button remains usable.
TEST_F(ServerPreviewWindowTest, RefusedHeadersFailRowByRowWithOneMessage) {
    // Atomic because the peer's callback counts while the test is reading the numbers.
    std::atomic<int> tops{0}, noops{0};
    // CAPA is refused too, so the login has to work without a list of capabilities. STAT and UIDL
    // agree on three mails.
    test::ScriptedPop3Peer server({{"CAPA", "-ERR\r\n"},
                                   {"USER", "+OK\r\n"},
                                   {"PASS", "+OK\r\n"},
                                   {"STAT", "+OK 3 3000\r\n"},
                                   {"UIDL", "+OK\r\n1 r-1\r\n2 r-2\r\n3 r-3\r\n.\r\n"},
                                   {"TOP", "-ERR not now\r\n"},
                                   {"NOOP", "+OK\r\n"}},
                                  [&](const std::string& command) {
                                      tops += command == "TOP";
                                      noops += command == "NOOP";
                                  });
    TMailAccount account = test::DovecotPop3Account("Refusing", "u", "p", false);
    account.IncomingHost = "127.0.0.1";
    account.IncomingPort = server.Port();
    account.PreviewHeaders = true;
    test::AddAccountWithFolders(account);
    std::size_t messagesBefore = 0;
    bool shown = false;
    RunCheck(account, [&](QDialog& d) {
        auto& p = static_cast<TemPrw&>(d);
        messagesBefore = Answers().Requests().size();
        WaitForHeaders(p, 3);
        shown = true;
        for (const ServerHeaderRow& row : p.Rows())
            EXPECT_TRUE(row.Failed);
        EXPECT_TRUE(p.BitBtn1->isEnabled()); // the server is still there
        // While the window waits, the check's thread keeps the connection alive.
        EXPECT_TRUE(p.Timer1->isActive());
        // A short interval saves waiting for the normal one. Asking for two NOOPs shows that the
        // keep-alive repeats.
        p.Timer1->setInterval(20);
        EXPECT_TRUE(QTest::qWaitFor([&] { return noops >= 2; }, 5000));
        p.BitBtn2->click();
    });
    ASSERT_TRUE(shown);
    // Three requests for three mails: one refusal does not stop the rest, and none is tried again.
    EXPECT_EQ(tops, 3) << "each header asked for";
    // Closing the window must also end the keep-alive.
    EXPECT_FALSE(preview_->Timer1->isActive());
    int boxes = 0;
    for (std::size_t i = messagesBefore; i < Answers().Requests().size(); ++i)
        boxes += Answers().Requests()[i].kind == ModalRequest::Kind::Message;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(Filed(account.Name).empty());
}

// Calls LoadServerHeaders directly, with no check running behind it.
TEST_F(ServerPreviewWindowTest, NothingWaitingShowsNoWindowAndNoServerReadsNothing) {
    TMailAccount account;
    account.Name = "Nobody";
    // Filled beforehand, so that finding the list empty afterwards proves the call cleared it.
    StringList skip({"true"});
    preview_->LoadServerHeaders(0, account, skip);
    EXPECT_TRUE(skip.Empty());
    EXPECT_TRUE(Answers().Requests().empty()) << "no window for an empty mailbox";

    // Without a check that waits with its connection, every row fails and
    // the account is left alone.
    SkipAccountDownload = false;
    bool shown = false;
    Answers().AnswerDialog([&](QDialog& d) {
        auto& p = static_cast<TemPrw&>(d);
        shown = true;
        // With no connection to read from, loading is already over when the window opens, so no
        // wait is needed.
        EXPECT_FALSE(p.Loading());
        ASSERT_EQ(p.Rows().size(), 3u);
        for (const ServerHeaderRow& row : p.Rows())
            EXPECT_TRUE(row.Failed);
        EXPECT_FALSE(p.BitBtn1->isEnabled());
    });
    // The call returns after the window has closed, which is why the results can be tested
    // straight away.
    preview_->LoadServerHeaders(3, account, skip);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(SkipAccountDownload);
    EXPECT_TRUE(skip.Empty());
    int boxes = 0;
    for (const ModalRequest& r : Answers().Requests())
        boxes += r.kind == ModalRequest::Kind::Message;
    EXPECT_EQ(boxes, 1);
    // This flag is global, so it is reset for the tests that follow.
    SkipAccountDownload = false;
}

} // namespace
} // namespace zora
