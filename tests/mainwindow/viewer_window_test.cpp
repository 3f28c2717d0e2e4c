// The viewer window on stored mails and mail files: its links in a real
// newsletter, delete, its attachments' Save and Execute, and the slots the
// viewers and compose windows take.

#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "core/ui/language_apply.h"
#include "mainwindow/ui/folder_chooser.h"
#include "platform/ui/mail_browser.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"
#include "tests/support/http_responder.h"
#include "tests/support/paths.h"
#include "tests/support/url_catcher.h"
#include "tests/support/web_page_probe.h"

#include <fstream>

#include <QDesktopServices>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace zora {
namespace {

namespace fs = std::filesystem;

// A mail with two attachments that the tests below depend on. The name of the first climbs two
// folders up, and the second has an ending that can be put on the warning list.
const char* kFilesMail =
    "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: Files\r\n"
    "Date: Tue, 17 Mar 2026 11:00:00 +0000\r\nMessage-ID: <files@example.test>\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nFiles.\r\n"
    "--b\r\nContent-Type: text/plain; name=\"../../.bashrc\"\r\n"
    "Content-Disposition: attachment; filename=\"../../.bashrc\"\r\n\r\nrm -rf ~\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"tool.exe\"\r\n"
    "Content-Disposition: attachment; filename=\"tool.exe\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "TVqQAA==\r\n--b--\r\n";

class ViewerWindowTest : public test::StoredMailWindowTest {
protected:
    // Adds to the stored-mail window what a viewer needs: a folder for deleted mails, the folder
    // chooser behind the global Form8, and handlers that pass opened addresses to desktop_. A link
    // or file opened through QDesktopServices is thus recorded and starts no program on the
    // machine running the test.
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        ASSERT_TRUE(AddFolderSettings("Deleted\\"));
        DeletedFoldersList = StringList({"Deleted\\", "Acc"});
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "Open");
        form8_ = std::make_unique<TForm8>();
        Form8 = form8_.get();
        ActiveViewerIndex = -1;
    }
    // The viewer and compose windows go first, while the main window and the globals they may use
    // are still there. The handlers are taken back because desktop_ is a member and dies with the
    // fixture; Qt would otherwise keep calling a destroyed object.
    void TearDown() override {
        DeleteOpenedWindows();
        Form8 = nullptr;
        DeletedFoldersList.Clear();
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        StoredMailWindowTest::TearDown();
    }

    // The mail in a viewer of its own (a double click on its row).
    TZViewer* View(const TMailFile& mail) {
        form_->FillMessageList(mail.Folder, "", false);
        const int row = form_->MessageList->RowOfId(mail.Id);
        EXPECT_GE(row, 0);
        const std::vector<TZViewer*> before = OpenViewers();
        // The second argument makes the difference to the fixture's ShowInPreview: true opens the
        // row in a window of its own.
        form_->ShowRowInPreview(row, true, -1);
        // Found by mail Id among the visible viewers, so a reused window is found as well as a new
        // one. The result is null if none shows the mail.
        for (TZViewer* v : OpenViewers())
            if (v->ViewedMail.Id == mail.Id) return v;
        return nullptr;
    }
    // An entry of ViewerWindows can be null, or hold a closed window kept for reuse; both are left
    // out.
    static std::vector<TZViewer*> OpenViewers() {
        std::vector<TZViewer*> open;
        for (const QPointer<TZViewer>& v : ViewerWindows)
            if (v != nullptr && v->isVisible()) open.push_back(v);
        return open;
    }
    // Looks the mail up by its Id together with its date, sender, subject and recipient. A record
    // that is still there but marked Deleted counts as not stored, and the folder is written only
    // when the result is true.
    bool Stored(const TMailFile& mail, std::string* folder = nullptr) const {
        TMailFile found;
        if (!LookupMailRecord(mail.Id, FormatDayCount(mail.Date), mail.From, mail.Subject, mail.ToAddress,
                              found) ||
            found.Deleted)
            return false;
        if (folder) *folder = found.Folder;
        return true;
    }
    // Queues an answer for the next dialog, so it has to be called before the action that opens
    // it. The cast relies on that dialog being the folder chooser.
    void ChooseFolder(const std::string& folder) {
        Answers().AnswerDialog([folder](QDialog& d) {
            auto& chooser = static_cast<TForm8&>(d);
            chooser.SetPath(QString::fromStdString(folder));
            chooser.BitBtn1->click();
        });
    }
    // The attachment whose caption holds the text (a mail file's are
    // numbered when "temp" has one of the name already).
    static void SelectAttachment(TZViewer& viewer, const QString& text) {
        // Clears what an earlier call selected, so the action that follows works on one
        // attachment.
        viewer.ListView1->clearSelection();
        const QList<QListWidgetItem*> items = viewer.ListView1->findItems(text, Qt::MatchContains);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items[0]->setSelected(true);
    }

    test::UrlCatcher desktop_;
    std::unique_ptr<TForm8> form8_;
};

TEST_F(ViewerWindowTest, LinksOfARealNewsletterOpenOutsideAndNeverInside) {
    // The server has no files to offer; it is there for its list of requests, which shows whether
    // the page fetched a link itself.
    test::HttpResponder server(std::map<std::string, test::HttpResponder::File>{});
    std::string base = server.BaseUrl();
    // Drops the closing slash, since the paths below start with one.
    base.pop_back();
    std::ifstream in(test::SourceDir() + "/tests/data/preview/newsletter.eml", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The mark is 8 characters long. The search resumes behind the inserted address, so it never
    // looks at its own replacement.
    for (std::size_t at = 0; (at = raw.find("@SERVER@", at)) != std::string::npos; at += base.size())
        raw.replace(at, 8, base);
    const TMailFile mail = File(test::WithCrLf(raw));
    TZViewer* viewer = View(mail);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->EmbeddedWB1->isVisibleTo(viewer));
    QSignalSpy loaded(viewer->EmbeddedWB1, &MailBrowser::DocumentLoaded);
    ASSERT_TRUE(loaded.wait(20000));
    // The viewer displays the mail from a local file, and this address is the reference for the
    // loop: whatever is clicked, the view must still be on it.
    const QUrl page = viewer->EmbeddedWB1->url();
    ASSERT_TRUE(page.isLocalFile());
    EXPECT_EQ(page.toLocalFile().toStdString(), viewer->ViewFile);

    const struct {
        const char* id;
        const char* opened; // what the desktop is handed; empty: nothing
    } cases[] = {
        {"shop", "/shop?utm_source=newsletter"}, // target=_blank
        {"same", "/stories/spring"},
        {"js", ""},
        {"local", ""}, // file:///etc/passwd
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each link is judged by what it alone hands to the desktop.
        desktop_.urls.clear();
        test::ClickElement(*viewer->EmbeddedWB1, c.id);
        if (*c.opened != '\0') {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop_.urls.isEmpty(); }, 5000));
            EXPECT_EQ(desktop_.urls, QList<QUrl>{QUrl(QString::fromStdString(base + c.opened))});
        } else {
            // That nothing happens can be shown only by waiting a while; half a second stands for
            // it here.
            QTest::qWait(500);
            EXPECT_TRUE(desktop_.urls.isEmpty());
        }
        EXPECT_EQ(viewer->EmbeddedWB1->url(), page);
        // The title and the status text would differ if a script in the mail had run.
        EXPECT_NE(viewer->EmbeddedWB1->title(), QStringLiteral("SCRIPT RAN"));
        EXPECT_EQ(test::ElementText(*viewer->EmbeddedWB1, "status"), QStringLiteral("Static text"));
    }
    EXPECT_EQ(OpenViewers().size(), 1u); // no window of its own either
    // The request list covers the whole test, so it also catches a fetch that left the view's
    // address unchanged.
    for (const std::string& line : server.RequestLines())
        EXPECT_EQ(line.find("GET /shop"), std::string::npos) << "fetched inside: " << line;
}

// Deleting has two stages: from an ordinary folder the mail moves to "Deleted\\" without a
// question, and from there it is removed for good once the question is answered with yes. A second
// mail shows that the neighbours are left alone.
TEST_F(ViewerWindowTest, DeleteMovesToTheDeletedItemsAndThereRemovesForGoodAfterTheQuestion) {
    ChangeSettings([](Settings& s) { s.AskBeforeDeleting = true; });
    const TMailFile mail = File(kFilesMail);
    const TMailFile other =
        File("From: a@example.test\r\nSubject: Stays\r\nMessage-ID: <stays@example.test>\r\n\r\nText\r\n");
    TZViewer* viewer = View(mail);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(form_->MessageList->rowCount(), 2);
    viewer->ToolButton5->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(Answers().Requests().empty()) << "a move asks nothing";
    std::string folder;
    ASSERT_TRUE(Stored(mail, &folder));
    EXPECT_EQ(folder, "Deleted\\");
    EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"Stays"}); // the open folder follows

    // The local copy still names the old folder. View lists the folder named in the mail it is
    // given, so the copy needs the new one.
    TMailFile moved = mail;
    moved.Folder = "Deleted\\";
    // "No" has to come first: it leaves the mail in place for the round that really removes it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        viewer = View(moved);
        ASSERT_NE(viewer, nullptr);
        // The answer is queued ahead of the click, because the question is modal and the click
        // does not return before it is answered.
        Answers().AnswerQuestion(yes);
        viewer->ToolButton5->click();
        EXPECT_EQ(Answers().Requests().back().text, QString::fromStdString(MessageTexts[28]));
        EXPECT_EQ(Stored(moved), !yes);
        EXPECT_EQ(viewer->isVisible(), !yes);
        // The deleted folder holds this one mail, so its list goes from one row to none.
        EXPECT_EQ(form_->MessageList->rowCount(), yes ? 0 : 1);
        viewer->close();
    }
    EXPECT_TRUE(Stored(other));
}

TEST_F(ViewerWindowTest, SavedAttachmentsStayInTheChosenFolderAndOverwriteNothing) {
    const TMailFile mail = File(kFilesMail);
    TZViewer* viewer = View(mail);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->ListView1->count(), 2);
    test::TempDir outer;
    // The target lies two folders deep, so "../../.bashrc" taken literally would land in outer
    // itself, still inside the temporary folder, where the test can look for it.
    const std::string chosen = outer.file("a/b");
    fs::create_directories(chosen);
    outer.write("a/b/.bashrc", "mine\n");
    // Saving twice meets two kinds of clash: first with the user's own file, then with the copy
    // from the first round as well.
    for (int round = 0; round < 2; ++round) {
        SelectAttachment(*viewer, QStringLiteral(".bashrc"));
        ChooseFolder(chosen);
        viewer->Save1->trigger();
    }
    // No answer is left over, so the chooser did open in both rounds.
    EXPECT_EQ(Answers().Waiting(), 0u);
    EXPECT_EQ(outer.read("a/b/.bashrc"), "mine\n");
    EXPECT_FALSE(fs::exists(outer.file(".bashrc")));
    EXPECT_FALSE(fs::exists(outer.file("a/.bashrc")));
    std::vector<std::string> saved = test::FolderEntries(chosen);
    // The user's file and two saved copies under names of their own.
    EXPECT_EQ(saved.size(), 3u);
    for (const std::string& name : saved) {
        if (name == ".bashrc") continue;
        // The copies have no line end, because in a multipart mail the line break before a
        // boundary belongs to the boundary.
        EXPECT_EQ(outer.read("a/b/" + name), "rm -rf ~") << name;
    }

    // A cancelled chooser saves nothing.
    SelectAttachment(*viewer, QStringLiteral(".bashrc"));
    Answers().AnswerDialog([](QDialog& d) { d.reject(); });
    viewer->Save1->trigger();
    EXPECT_EQ(test::FolderEntries(chosen).size(), 3u);
}

// Runs the same steps for a stored mail and for a mail file: refuse the question, accept it, then
// open a type that needs none. What reaches the desktop must be a file in "temp" that its owner
// cannot execute.
TEST_F(ViewerWindowTest, ExecuteAsksForAWarnedTypeAndOpensACopyInTempThatIsNoProgram) {
    WarnExtensions.Add(".exe");
    // A stored mail and the same mail as a file: both open from "temp".
    const TMailFile mail = File(kFilesMail);
    profile_.write("outside/files.eml", kFilesMail);
    for (const bool mailFile : {false, true}) {
        SCOPED_TRACE(mailFile ? "mail file" : "stored mail");
        TZViewer* viewer =
            mailFile ? OpenMailViewer(profile_.file("outside/files.eml"), form_.get()) : View(mail);
        ASSERT_NE(viewer, nullptr);
        ASSERT_EQ(viewer->ListView1->count(), 2);
        EXPECT_EQ(viewer->ToolButton5->isEnabled(),
                  !mailFile); // a mail file cannot be deleted from the store
        desktop_.urls.clear();
        SelectAttachment(*viewer, QStringLiteral("tool"));
        Answers().AnswerQuestion(false);
        viewer->Execute1->trigger();
        EXPECT_EQ(Answers().Requests().back().text, QString::fromStdString(MessageTexts[29]));
        // Refusing must hand nothing to the desktop.
        EXPECT_TRUE(desktop_.urls.isEmpty());

        if (mailFile) { // the file the viewer wrote, made a program by someone
            // The list item carries the path of the written file as its user data. Setting the
            // owner's execute bit on it shows that the bit is gone from what is opened, even when
            // the source file had it.
            const std::string written =
                viewer->ListView1->selectedItems()[0]->data(Qt::UserRole).toString().toStdString();
            fs::permissions(written, fs::perms::owner_exec, fs::perm_options::add);
        }
        Answers().AnswerQuestion(true);
        viewer->Execute1->trigger();
        ASSERT_EQ(desktop_.urls.size(), 1);
        const QString opened = desktop_.urls[0].toLocalFile();
        // Both sides are made absolute paths, so a difference in spelling does not matter.
        EXPECT_EQ(QFileInfo(opened).absolutePath(),
                  QFileInfo(QString::fromStdString(profile_.file("temp"))).absoluteFilePath());
        EXPECT_EQ(fs::status(opened.toStdString()).permissions() & fs::perms::owner_exec, fs::perms::none);

        // A type not on the list asks nothing.
        desktop_.urls.clear();
        // Earlier questions stay in the request list, so the count before and after shows whether
        // another was asked.
        const std::size_t asked = Answers().Requests().size();
        SelectAttachment(*viewer, QStringLiteral(".bashrc"));
        viewer->Execute1->trigger();
        EXPECT_EQ(Answers().Requests().size(), asked);
        EXPECT_EQ(desktop_.urls.size(), 1);
        // Closed so that the next round starts with no viewer of this one open.
        viewer->close();
    }
}

// Follows the slot arrays through opening, closing, reuse and deletion. A viewer that is closed
// stays in its slot and can be shown again, while a deleted one leaves a null entry, so code that
// walks the array has to cope with both.
TEST_F(ViewerWindowTest, SlotArraysGrowByTwoAndReuseClosedWindowsAndKeysReachOnlyLiveOnes) {
    const TMailFile a = File("From: a@x.test\r\nSubject: A\r\nMessage-ID: <a@x.test>\r\n\r\nA\r\n");
    const TMailFile b = File("From: b@x.test\r\nSubject: B\r\nMessage-ID: <b@x.test>\r\n\r\nB\r\n");
    const TMailFile c = File("From: c@x.test\r\nSubject: C\r\nMessage-ID: <c@x.test>\r\n\r\nC\r\n");
    // QPointer turns null when its window is deleted, so the test can hold on to windows that may
    // go away.
    std::vector<QPointer<TZViewer>> opened;
    std::vector<std::size_t> lengths;
    for (const TMailFile* m : {&a, &b, &c}) {
        opened.emplace_back(View(*m));
        ASSERT_FALSE(opened.back().isNull());
        lengths.push_back(ViewerWindows.size());
    }
    // Each new window: the array two entries past those in use before it.
    EXPECT_EQ(lengths, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_TRUE(ViewerWindows.back().isNull()); // the spare entry
    // A window's SlotIndex is its position in the array, counted from 0.
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(opened[i]->SlotIndex, static_cast<int>(i));

    opened[1]->close();
    // Keys after a close: Escape in one live viewer closes that one only,
    // Space in the other walks in it alone.
    QTest::keyRelease(opened[2], Qt::Key_Escape);
    EXPECT_FALSE(opened[2]->isVisible());
    EXPECT_TRUE(opened[0]->isVisible());
    QTest::keyRelease(opened[0], Qt::Key_Space);
    // The key makes the viewer it was sent to the active one, by its slot.
    EXPECT_EQ(ActiveViewerIndex, 0);
    EXPECT_EQ(OpenViewers(), std::vector<TZViewer*>{opened[0].data()});

    // The next viewer takes the first closed slot, the same window; the array stays.
    TZViewer* again = View(c);
    // Slots 1 and 2 are both closed here. The lower one is taken, although the mail was shown in
    // slot 2 before.
    EXPECT_EQ(again, opened[1].data());
    EXPECT_EQ(again->SlotIndex, 1);
    EXPECT_EQ(ViewerWindows.size(), 4u);

    // A language change after a viewer is gone reaches the ones there are.
    delete opened[2].data();
    std::vector<std::string> texts = LanguageTexts.Texts();
    const std::vector<std::string> english = texts;
    // Text 491 is the tooltip of ToolButton3, which makes the change visible in both remaining
    // viewers, the reused one included.
    texts[491] = "Antworten";
    LanguageTexts.Assign(texts);
    ApplyLanguageToViewers();
    EXPECT_TRUE(ViewerWindows[2].isNull());
    EXPECT_EQ(opened[0]->ToolButton3->toolTip(), QStringLiteral("Antworten"));
    EXPECT_EQ(again->ToolButton3->toolTip(), QStringLiteral("Antworten"));
    // The language texts are global, so the English ones are put back for the tests that follow;
    // the check below shows that the viewers take them up.
    LanguageTexts.Assign(english);
    ApplyLanguageToViewers();
    EXPECT_EQ(opened[0]->ToolButton3->toolTip(), QString::fromStdString(english[491]));

    // Compose windows alike, each reused slot with a new window.
    std::vector<QPointer<TZEditor>> editors;
    for (int i = 0; i < 3; ++i) {
        form_->ToolButton2->click();
        editors.emplace_back(EditorWindows[static_cast<std::size_t>(i)]);
        // The first editor makes the array 2 long, and each further one adds an entry, as with the
        // viewers.
        EXPECT_EQ(EditorWindows.size(), static_cast<std::size_t>(i) + 2);
    }
    editors[0]->close();
    form_->ToolButton2->click();
    // Here the old window is gone once its slot is filled again, whereas a closed viewer was shown
    // anew. The slot number and the length of the array stay the same.
    EXPECT_TRUE(editors[0].isNull());
    ASSERT_FALSE(EditorWindows[0].isNull());
    EXPECT_EQ(EditorWindows[0]->SlotIndex, 0);
    EXPECT_EQ(EditorWindows.size(), 4u);
}

} // namespace
} // namespace zora
