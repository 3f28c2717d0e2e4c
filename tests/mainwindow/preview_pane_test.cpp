// The preview pane on stored mails: a real-world shaped newsletter whose
// remote parts a server on loopback serves, its links, the attachments of a
// mail, the receipt hook and printing.

#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "mainwindow/ui/attachment_question.h"
#include "mainwindow/ui/folder_chooser.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/url_text_view.h"
#include "store/mail_moves.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"
#include "tests/support/http_responder.h"
#include "tests/support/paths.h"
#include "tests/support/url_catcher.h"
#include "tests/support/web_page_probe.h"

#include <fstream>

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace zora {
namespace {

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Shows stored mails in the main window's preview and observes both ways out of it: requests for
// remote parts end at the loopback server, and links handed to the desktop end in desktop_.
class PreviewPaneTest : public test::StoredMailWindowTest {
protected:
    // The pictures differ in width (200, 600 and 1), so a natural width read from the page tells
    // which of them really loaded.
    PreviewPaneTest()
        : server_(std::map<std::string, test::HttpResponder::File>{
              {"/img/logo.png", {"image/png", test::PngBytes(200, 60)}},
              {"/img/tent.png", {"image/png", test::PngBytes(600, 300)}},
              {"/open.gif", {"image/png", test::PngBytes(1, 1)}},
              {"/css/newsletter.css", {"text/css", "h1 { color: #2a7 }"}},
              {"/css/import.css", {"text/css", "p { margin: 4px }"}},
              {"/frame.html", {"text/html", "<p>frame</p>"}}}) {}

    // Routes QDesktopServices::openUrl for these schemes into desktop_, so a test sees the address
    // and no outside program starts.
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "Open");
    }
    // The handlers are global to the process and point at a member of this fixture, so they must
    // be removed before it is destroyed.
    void TearDown() override {
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        StoredMailWindowTest::TearDown();
    }

    // Builds the newsletter with this test's server address in place of the @SERVER@ marks.
    // BaseUrl ends in a slash, which is dropped here because the paths after the marks bring their
    // own. The file is read as binary and then given the CRLF line ends of a mail.
    TMailFile Newsletter() {
        std::string base = server_.BaseUrl();
        base.pop_back();
        std::ifstream in(test::SourceDir() + "/tests/data/preview/newsletter.eml", std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return File(test::WithCrLf(ReplaceAll(raw, "@SERVER@", base)));
    }
    // Shows the mail and waits for its page.
    void ShowPage(const TMailFile& mail) {
        // The spy has to exist before the mail is shown, or a quick load could finish unseen and
        // the wait would time out. A failed ASSERT in this helper returns only from the helper;
        // the calling test goes on.
        QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
        ShowInPreview(mail);
        ASSERT_TRUE(form_->EmbeddedWB1->isVisibleTo(form_.get()));
        ASSERT_TRUE(loaded.wait(20000));
        QTest::qWait(400); // late sub-resources
    }
    // Compares only the start of the request line, so "/shop" also matches "GET
    // /shop?utm_source=newsletter".
    bool Asked(const std::string& path) const {
        for (const std::string& line : server_.RequestLines())
            if (line.rfind("GET " + path, 0) == 0) return true;
        return false;
    }
    // Looks for three separate traces a script could leave: a changed title, a changed status
    // element and a request to the server. The last covers only requests made so far, so call it
    // after the page has had time to load.
    void ExpectNoScriptRan() {
        EXPECT_NE(form_->EmbeddedWB1->title(), QStringLiteral("SCRIPT RAN"));
        EXPECT_EQ(test::ElementText(*form_->EmbeddedWB1, "status"), QStringLiteral("Static text"));
        EXPECT_FALSE(Asked("/script-beacon.gif"));
    }
    // The pane shows its page from this file in the profile; the link tests compare against it to
    // prove that the pane stayed where it was.
    QUrl PageUrl() const { return QUrl::fromLocalFile(QString::fromStdString(profile_.file("Mail.html"))); }

    test::HttpResponder server_;
    test::UrlCatcher desktop_;
};

TEST_F(PreviewPaneTest, UntrustedMailOfflineRequestsNothingAtAll) {
    form_->Online1->trigger(); // "Offline mode" checked
    EXPECT_FALSE(CurrentSettings()->OnlineMode);
    ShowPage(Newsletter());
    EXPECT_EQ(server_.Requests(), 0);
    // A natural width of 0 means the picture element is there but has no image data.
    EXPECT_EQ(test::NaturalWidth(*form_->EmbeddedWB1, "logo"), 0);
    ExpectNoScriptRan();
    EXPECT_TRUE(form_->TntToolButton3->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->TntToolButton3->isEnabled()); // offline it has nothing to load
    // Calls the handler directly, since click() on a disabled button does nothing; the handler
    // itself must also refuse while offline.
    form_->TntToolButton3Click();
    QTest::qWait(500);
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(PreviewPaneTest, UntrustedMailOnlineLoadsOnlyWhenAsked) {
    const TMailFile mail = Newsletter();
    ShowPage(mail);
    EXPECT_EQ(server_.Requests(), 0);
    ExpectNoScriptRan();
    ASSERT_TRUE(form_->TntToolButton3->isVisibleTo(form_.get()));
    ASSERT_TRUE(form_->TntToolButton3->isEnabled());

    // The spy inside ShowPage went away with that call, so the reload started by the button needs
    // one of its own, again created before the click.
    QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    form_->TntToolButton3->click();
    ASSERT_TRUE(loaded.wait(20000));
    QTest::qWait(400);
    EXPECT_EQ(test::NaturalWidth(*form_->EmbeddedWB1, "logo"), 200);
    EXPECT_TRUE(Asked("/open.gif")); // the tracking pixel too, now that it was asked for
    EXPECT_TRUE(Asked("/css/import.css"));
    ExpectNoScriptRan();
    EXPECT_FALSE(form_->TntToolButton3->isVisibleTo(form_.get()));

    // The next showing of the mail is blocked again.
    const int before = server_.Requests();
    // The server has served requests by now, so the check is that the count does not rise rather
    // than that it is zero.
    ShowPage(mail);
    EXPECT_EQ(server_.Requests(), before);
}

// An HTML mail with no web address in it (one's own, sent from the compose
// window) has nothing to load: no button offers to.
TEST_F(PreviewPaneTest, APageWithoutWebAddressesOffersNoRemoteContent) {
    const TMailFile mail = File(
        "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: Lunch\r\nDate: Tue, 17 Mar 2026 "
        "10:00:00 +0000\r\nMessage-ID: <lunch@example.test>\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
        "<body><p><font size=\"2\">Shall we meet at noon?</font></p></body></html>\r\n");
    ShowPage(mail);
    EXPECT_TRUE(form_->EmbeddedWB1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->TntToolButton3->isVisibleTo(form_.get()));
    // Nor after a look at its text and back.
    form_->Viewasplaintext1->trigger();
    // Created between the two triggers: the first switches to the text, the second back to the
    // page, and only that second load is to be waited for.
    QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    form_->Viewasplaintext1->trigger();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(form_->TntToolButton3->isVisibleTo(form_.get()));
}

// A worker (the outbox run) took the mail shown away from the folder: the
// refilled list lets the preview go, and only then.
TEST_F(PreviewPaneTest, ThePreviewLetsGoOfAMailThatLeftTheList) {
    // The subject doubles as the Message-ID and as part of the body, so each mail can be told
    // apart in the preview by its text.
    const auto mail = [this](const char* subject) {
        return File(std::string("From: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: ") +
                    subject + "\r\nDate: Tue, 17 Mar 2026 10:00:00 +0000\r\nMessage-ID: <" + subject +
                    "@example.test>\r\n\r\nText of " + subject + "\r\n");
    };
    const TMailFile kept = mail("kept"), sent = mail("sent");
    ShowInPreview(kept);
    form_->FillMessageList(kept.Folder, "", false);
    // Judges by the rows now in the list, so the list must be refilled first. The kept mail is
    // still among them and its preview stays.
    form_->ForgetPreviewOfGoneMail();
    EXPECT_EQ(CurrentMail.Id, kept.Id);
    EXPECT_TRUE(form_->RichEdit1->Text().contains(QStringLiteral("Text of kept")));

    ShowInPreview(sent);
    ASSERT_TRUE(form_->RichEdit1->Text().contains(QStringLiteral("Text of sent")));
    // Removes the mail from the store only; the preview goes on showing it until the list is
    // refilled and checked.
    DeleteStoredMail(sent);
    form_->FillMessageList(sent.Folder, "", false);
    form_->ForgetPreviewOfGoneMail();
    EXPECT_TRUE(CurrentMail.Id.empty());
    EXPECT_TRUE(form_->RichEdit1->Text().isEmpty());
    EXPECT_EQ(form_->MessageList->rowCount(), 1);
}

TEST_F(PreviewPaneTest, ThePlainTextSwitchShowsTheMailsTextAndBackItsPage) {
    ShowPage(Newsletter());
    ASSERT_TRUE(form_->TntToolButton3->isVisibleTo(form_.get()));
    form_->Viewasplaintext1->trigger();
    EXPECT_TRUE(form_->RichEdit1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->EmbeddedWB1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->TntToolButton3->isVisibleTo(form_.get())); // the text loads nothing
    EXPECT_TRUE(form_->RichEdit1->Text().contains(QStringLiteral("Our best-selling tents are on sale")));
    EXPECT_FALSE(form_->RichEdit1->Text().contains(QStringLiteral("<td"))); // text, not markup

    QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    form_->Viewasplaintext1->trigger();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(form_->EmbeddedWB1->isVisibleTo(form_.get()));
    EXPECT_TRUE(form_->TntToolButton3->isVisibleTo(form_.get()));
    // The whole round trip from page to text and back made no request: switching views must not
    // count as asking for the remote parts.
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(PreviewPaneTest, TrustedMailOnlineLoadsItsPicturesButRunsNoScript) {
    // Must be in the list before the mail is shown; the remote parts then load with the page,
    // without the button.
    TrustedAddresses.Add("news@mailer.example.com");
    ShowPage(Newsletter());
    EXPECT_EQ(test::NaturalWidth(*form_->EmbeddedWB1, "logo"), 200);
    EXPECT_EQ(test::NaturalWidth(*form_->EmbeddedWB1, "product"), 600);
    EXPECT_TRUE(Asked("/css/newsletter.css"));
    ExpectNoScriptRan();
    EXPECT_FALSE(form_->TntToolButton3->isVisibleTo(form_.get()));

    // Offline even a trusted sender's page requests nothing.
    ChangeSettings([](Settings& s) { s.OnlineMode = false; });
    const int before = server_.Requests();
    ShowPage(Newsletter());
    EXPECT_EQ(server_.Requests(), before);
}

TEST_F(PreviewPaneTest, LinksOpenOutsideAndNeverNavigateThePane) {
    ShowPage(Newsletter());
    const std::string base = server_.BaseUrl();
    // The expected address is the server's base followed by "opened", so "same" has to arrive as
    // the base plus "stories/spring", a complete address and not the relative link.
    const struct {
        const char* id;
        const char* opened; // what the desktop is handed; empty: nothing
    } cases[] = {
        {"shop", "shop?utm_source=newsletter"}, // target=_blank
        {"same", "stories/spring"},
        {"fake", "Mail.html"}, // a remote page of the preview's name
        {"js", ""},
        {"local", ""}, // file:///etc/passwd
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the list comparison below also fails if one click opens two
        // addresses.
        desktop_.urls.clear();
        test::ClickElement(*form_->EmbeddedWB1, c.id);
        if (*c.opened != '\0') {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop_.urls.isEmpty(); }, 5000)) << c.id;
            EXPECT_EQ(desktop_.urls, QList<QUrl>{QUrl(QString::fromStdString(base + c.opened))}) << c.id;
        } else {
            // That nothing happens cannot be waited for, so the test allows a fixed time for a
            // late opening to show up.
            QTest::qWait(500);
            EXPECT_TRUE(desktop_.urls.isEmpty()) << c.id;
        }
        // Matters most for "fake": its file name equals that of the preview's page, so telling the
        // two apart by name alone would let the remote page into the pane.
        EXPECT_EQ(form_->EmbeddedWB1->url(), PageUrl()) << c.id;
        ExpectNoScriptRan();
    }
    EXPECT_FALSE(Asked("/shop"));
    EXPECT_FALSE(Asked("/Mail.html"));
    // Reads the message left by the last click, so "local" has to stay the last case; one added
    // behind it could replace the text.
    EXPECT_TRUE(form_->StatusText(3).startsWith(QStringLiteral("Not opened"))); // the file link, refused

    // A folder that allows no links opens none.
    TFolder inbox;
    // Loaded first and saved back with one field changed, so the folder's other settings stay as
    // they were. The page is not shown again, so the setting must be looked up at the click, not
    // when the page is built.
    LoadFolderSettings("Inbox\\", inbox);
    inbox.AllowUrls = false;
    SaveFolderSettings(inbox);
    desktop_.urls.clear();
    test::ClickElement(*form_->EmbeddedWB1, "shop");
    QTest::qWait(500);
    EXPECT_TRUE(desktop_.urls.isEmpty());
    EXPECT_EQ(form_->EmbeddedWB1->url(), PageUrl());
}

TEST_F(PreviewPaneTest, PlainMailShowsInTheTextViewWithItsLinks) {
    const TMailFile mail = File(
        "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: Plain\r\nDate: Tue, 17 Mar 2026 "
        "10:00:00 +0000\r\nMessage-ID: <plain@example.test>\r\n\r\nSee https://example.test/a for more.\r\n");
    ShowInPreview(mail);
    EXPECT_TRUE(form_->RichEdit1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->EmbeddedWB1->isVisibleTo(form_.get()));
    EXPECT_TRUE(form_->RichEdit1->Text().contains(QStringLiteral("See https://example.test/a for more.")));
    // Nobody triggered the switch: showing a plain mail has to check the menu item by itself.
    EXPECT_TRUE(form_->Viewasplaintext1->isChecked());
    // Emitting the signal stands in for a click on the link. The slot runs within the emit, so the
    // result can be compared at once.
    emit form_->RichEdit1->UrlClicked(QUrl(QStringLiteral("https://example.test/a")));
    EXPECT_EQ(desktop_.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.test/a"))});

    // With ShowAllAsHtml the text becomes a page of the browser.
    ChangeSettings([](Settings& s) { s.ShowAllAsHtml = true; });
    QSignalSpy loaded(form_->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    ShowInPreview(mail);
    ASSERT_TRUE(loaded.wait(20000));
    // Reads the rendered text out of the page, so this holds only if the browser, and not the text
    // view, shows the mail.
    EXPECT_TRUE(test::EvalInPage(*form_->EmbeddedWB1, QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QStringLiteral("See https://example.test/a for more.")));
}

// A text body and three attachments with awkward names: one that climbs two folders up, one with a
// dot behind its .exe ending, and a complete mail of its own with a different subject.
const char* kAttachmentMail =
    "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: Files\r\n"
    "Date: Tue, 17 Mar 2026 11:00:00 +0000\r\nMessage-ID: <files@example.test>\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nFiles.\r\n"
    "--b\r\nContent-Type: text/plain; name=\"../../.bashrc\"\r\n"
    "Content-Disposition: attachment; filename=\"../../.bashrc\"\r\n\r\nrm -rf ~\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"tool.exe.\"\r\n"
    "Content-Disposition: attachment; filename=\"tool.exe.\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "TVqQAA==\r\n"
    "--b\r\nContent-Type: message/rfc822\r\nContent-Disposition: attachment; filename=\"inner.eml\"\r\n\r\n"
    "From: Carol <carol@example.test>\r\nTo: bob@example.test\r\nSubject: Inner mail\r\n\r\nInner text.\r\n"
    "--b--\r\n";

// Adds the two dialogs that saving and opening attachments go through, and shows the mail with the
// three attachments before each test. The dialogs belong to the fixture; Form13 and Form8 are only
// global pointers to them.
class AttachmentTest : public PreviewPaneTest {
protected:
    void SetUp() override {
        PreviewPaneTest::SetUp();
        form13_ = std::make_unique<TForm13>();
        form8_ = std::make_unique<TForm8>();
        Form13 = form13_.get();
        Form8 = form8_.get();
        mail_ = File(kAttachmentMail);
        ShowInPreview(mail_);
    }
    // The global pointers are cleared first because the dialogs are destroyed with the fixture.
    // The viewers are held by QPointer, which turns null when a window is deleted, hence the
    // check.
    void TearDown() override {
        Form13 = nullptr;
        Form8 = nullptr;
        for (const QPointer<TZViewer>& v : ViewerWindows)
            if (v != nullptr) v->close();
        PreviewPaneTest::TearDown();
    }
    // Queues a click on the button with this object name for a coming dialog. Call it before the
    // action that opens the dialog, as a modal dialog blocks the test until it is answered. Only
    // the pointer is kept, so pass a string literal.
    void Answer(const char* button) {
        Answers().AnswerDialog(
            [button](QDialog& d) { d.findChild<QPushButton*>(QString::fromLatin1(button))->click(); });
    }
    // The cast is unchecked, so the dialog this answer meets must be the folder chooser: queue it
    // behind the answer for the question that comes first. The folder is copied into the lambda
    // because it runs later.
    void ChooseFolder(const std::string& folder) {
        Answers().AnswerDialog([folder](QDialog& d) {
            auto& chooser = static_cast<TForm8&>(d);
            chooser.SetPath(QString::fromStdString(folder));
            chooser.BitBtn1->click();
        });
    }
    QStringList MenuEntries() const {
        QStringList names;
        for (QAction* a : form_->TntPopupMenu1->actions())
            names << a->text();
        return names;
    }

    std::unique_ptr<TForm13> form13_;
    std::unique_ptr<TForm8> form8_;
    TMailFile mail_;
};

TEST_F(AttachmentTest, TheMenuListsEveryAttachment) {
    EXPECT_TRUE(form_->ToolButton7->isVisibleTo(form_.get()));
    EXPECT_TRUE(form_->ToolButton7->isEnabled());
    EXPECT_EQ(MenuEntries().size(), 3);
    EXPECT_TRUE(MenuEntries().contains(QStringLiteral(".bashrc"))); // the reader keeps no folder of the name
}

TEST_F(AttachmentTest, ANameFromTheMailIsSavedInsideTheChosenFolderOnly) {
    // The chosen folder lies two levels deep on purpose: from a/b the name "../../.bashrc" would
    // end up in the outer folder, and with one step less in "a". Both places are checked below.
    test::TempDir outer;
    const std::string chosen = outer.file("a/b");
    std::filesystem::create_directories(chosen);
    outer.write("a/b/.bashrc", "mine\n"); // the user's own file there
    Answer("TntBitBtn2");                 // Save
    ChooseFolder(chosen);
    form_->OnAttachmentClick(".bashrc");
    // Both queued answers were used, so the question and the folder chooser did appear.
    EXPECT_EQ(Answers().Waiting(), 0u);
    EXPECT_EQ(outer.read("a/b/.bashrc"), "mine\n"); // never overwritten
    EXPECT_FALSE(std::filesystem::exists(outer.file(".bashrc")));
    EXPECT_FALSE(std::filesystem::exists(outer.file("a/.bashrc")));
    int saved = 0;
    // Counts what is new beside the user's own file: exactly one, saved under another name because
    // .bashrc was taken.
    for (const auto& entry : std::filesystem::directory_iterator(chosen))
        if (entry.path().filename() != ".bashrc") ++saved;
    EXPECT_EQ(saved, 1);

    // A chooser closed without OK saves nothing.
    Answer("TntBitBtn2");
    Answers().AnswerDialog([](QDialog& d) { d.reject(); });
    form_->OnAttachmentClick(".bashrc");
    // This time everything is counted: the user's .bashrc and the file saved above make 2, so the
    // rejected chooser added nothing.
    saved = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(chosen))
        ++saved;
    EXPECT_EQ(saved, 2);
}

TEST_F(AttachmentTest, OpeningAWarnedTypeAsksFirstAndNoOpensNothing) {
    // The attachment is called "tool.exe.", so the warning has to apply despite the dot behind the
    // listed ending.
    WarnExtensions.Add(".exe");
    Answer("TntBitBtn1"); // Open
    Answers().AnswerQuestion(false);
    form_->OnAttachmentClick("tool.exe.");
    ASSERT_FALSE(Answers().Requests().empty());
    EXPECT_EQ(Answers().Requests().back().text, QString::fromStdString(MessageTexts[29]));
    EXPECT_TRUE(desktop_.urls.isEmpty());
    // After a No the file must not even have been written to the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(profile_.file("temp/tool.exe.")));

    // Answered Yes, the file is written to "temp" and handed to the desktop.
    Answer("TntBitBtn1");
    Answers().AnswerQuestion(true);
    form_->OnAttachmentClick("tool.exe.");
    ASSERT_EQ(desktop_.urls.size(), 1);
    EXPECT_TRUE(desktop_.urls[0].isLocalFile());
    // Compares folders only, so the test does not depend on the name the file gets there.
    EXPECT_EQ(QFileInfo(desktop_.urls[0].toLocalFile()).absolutePath(),
              QFileInfo(QString::fromStdString(profile_.file("temp"))).absoluteFilePath());
}

TEST_F(AttachmentTest, AnAttachedMailOpensInAViewer) {
    const QStringList entries = MenuEntries();
    // Found by its ending, so the test does not rely on the full name the menu gives an attached
    // mail.
    const auto eml = std::find_if(entries.begin(), entries.end(),
                                  [](const QString& e) { return e.endsWith(QLatin1String(".eml")); });
    ASSERT_NE(eml, entries.end());
    Answer("TntBitBtn1");
    form_->OnAttachmentClick(eml->toStdString());
    TZViewer* viewer = nullptr;
    for (const QPointer<TZViewer>& v : ViewerWindows)
        if (v != nullptr && v->isVisible()) viewer = v;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->OutsideFileId, "ASDFASDF");
    // The subject comes from the attached mail's own header; the mail around it is called "Files".
    EXPECT_EQ(viewer->ViewedMail.Subject, "Inner mail");
    EXPECT_TRUE(desktop_.urls.isEmpty()); // not the desktop's program
}

TEST_F(PreviewPaneTest, ReceiptRequestsOnlyForMailsOpenedOnPurpose) {
    std::vector<std::string> asked;
    // Replaces the hook with one that records the Ids, so both the number of receipt requests and
    // the mail they are for can be checked.
    HandleReceiptRequest = [&](const MessageRowFields& m) { asked.push_back(m.Id); };
    ChangeSettings([](Settings& s) {
        s.MarkUnreadDelay = "30";
        s.AutoView = true;
    });
    File("From: a@example.test\r\nSubject: A\r\nMessage-ID: <a@x>\r\n\r\nA\r\n");
    File("From: b@example.test\r\nSubject: B\r\nMessage-ID: <b@x>\r\n\r\nB\r\n");
    form_->FillMessageList("Inbox\\", "", false);
    // Arrowing through the list shows each mail after the delay: no receipt.
    for (int row : {0, 1, 0}) {
        // Changes the current row as the arrow keys would. The rows go 0, 1, 0, so row 0 is the
        // one shown at the end and the one the read delay then applies to.
        form_->ListView3->selectionModel()->setCurrentIndex(form_->MessageList->index(row, 0),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        // Timer8 puts off the showing while the selection moves; once it has stopped, the preview
        // must have caught up with the row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Timer8->isActive(); }, 2000));
        EXPECT_EQ(CurrentMail.Subject, form_->MessageList->Row(row).Subject());
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(form_->Timer2->isActive()); // armed for MarkUnreadDelay
    form_->Timer2Timer();                   // the delay is over: read now
    EXPECT_EQ(asked, std::vector<std::string>{std::string(form_->MessageList->Row(0).Id())});
    // Return and a double click both open the mail on purpose and ask once each: with the one from
    // the delay that makes 3.
    QTest::keyClick(form_->ListView3, Qt::Key_Return);
    form_->ListView3DblClick();
    EXPECT_EQ(asked.size(), 3u);
    for (const QPointer<TZViewer>& v : ViewerWindows)
        if (v != nullptr) v->close();
}

TEST_F(PreviewPaneTest, APendingPrintPrintsThePageOnceItHasLoaded) {
    test::TempDir out;
    const std::string pdf = out.file("mail.pdf");
    // Queued before the page is shown, because the print dialog comes up while ShowPage is waiting
    // for the load. The path is copied, as the answer runs later.
    Answers().AnswerDialog([pdf](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        d.accept(); // the dialog hands its own choices to the printer first
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
    });
    // Must be set before the page loads: the end of the load looks at it, starts the print and
    // clears it, so that the next page is not printed too.
    PrintPending = true;
    ShowPage(Newsletter());
    EXPECT_FALSE(PrintPending);
    // The PDF may be written after the load has ended, so the test waits until the file exists and
    // is not empty.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; }, 20000));
    // Every PDF file starts with these five characters, so this tells a real document from some
    // other output.
    EXPECT_EQ(out.read("mail.pdf").substr(0, 5), "%PDF-");
}

} // namespace
} // namespace zora
