// The compose window on its real editing surface: typing and formatting as a
// person does, pictures and a background, Enter, pasting a mail, dropping
// files, closing; and what the send path reads back from it.

#include "compose/ui/compose_templates.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/document_properties.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_input.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/url_catcher.h"
#include "tests/support/web_page_probe.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Drives a real compose window with key events, clicks and page scripts, then compares the HTML,
// plain text and attachment list read back from it. The fixture opens one window for each test,
// loads a page and waits until it can be edited; its helpers then type, select and read. The page
// works asynchronously, so most steps wait for a visible state before going on. Dialogs are
// answered from a queue, which means an answer must be given before the action that asks for it.
const char* kPage =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
    "<body><p id=\"start\"></p></body></html>";

// Reads in binary mode so that the bytes stay as they are. A file that cannot be opened gives an
// empty string and no error, so callers have to check the content.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(test::SourceDir() + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Stands in for the main window's input hook.
class InputHook : public QObject {
protected:
    // Returning true keeps the event from its target, so the routing function decides what the
    // surface still gets to see.
    bool eventFilter(QObject* target, QEvent* event) override { return RouteEditorInput(target, event); }
};

// The user folder, settings, window list and modal answers are process-wide. Tests written on this
// fixture should change them after SetUp and leave nothing behind that TearDown does not put back.
class ComposeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserFolder = dir_.path() + "/";
        // Inserted pictures are copied into this folder, and copying into a folder that does not
        // exist throws.
        std::filesystem::create_directories(dir_.file("temp"));
        LoadEnglishTexts(test::ProgramDir());
        // Starts from default settings, since tests here change some of them through the window's
        // own commands.
        ChangeSettings([](Settings& s) { s = Settings{}; });
        auto answers = std::make_unique<AnsweredModalWindows>();
        // Kept as a plain pointer because ownership moves on in the next line; it is valid until
        // TearDown puts the previous object back.
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        qApp->installEventFilter(&hook_);
        editor_ = new TZEditor;
        EditorWindows.push_back(editor_);
        editor_->resize(800, 700);
        editor_->show();
        // A window that is not yet on screen cannot take the focus that typing needs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_));
        Load(kPage);
    }
    void TearDown() override {
        qApp->removeEventFilter(&hook_);
        editor_->CloseConfirmed = true;
        // Deleted before the modal answers are exchanged, so the window never outlives the object
        // that answers its questions. The QPointer turns null by itself.
        delete editor_.data();
        EditorWindows.clear();
        SetModalWindows(std::move(previous_));
        // Undoes the 500 ms that the last test sets; otherwise a slow page in a later test would
        // time out.
        EditorWaitMs = 10000;
    }

    // Replaces the page and returns once it can be edited. A failed ASSERT leaves just this
    // helper, not the calling test, which goes on with the failure recorded.
    void Load(const std::string& html) {
        // The spy is in place before loading starts, so a signal sent early is not missed.
        QSignalSpy loaded(editor_->WebBrowser1, &MailBrowser::DocumentLoaded);
        AttachEditorEvents(*editor_, html);
        ASSERT_TRUE(loaded.wait(20000));
        // Edit mode is polled on its own because the load signal alone does not prove that the
        // page accepts typing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Eval("document.designMode").toString() == "on"; }, 10000));
    }
    QVariant Eval(const char* script) {
        return test::EvalInPage(*editor_->WebBrowser1, QString::fromUtf8(script));
    }
    // The web view passes its focus to an inner widget that takes the key and mouse events, so
    // events must go there and not to the view. It can be null before a page is shown.
    QWidget* Surface() { return editor_->WebBrowser1->focusProxy(); }

    // Keys as a person types them into the surface, until the page shows them.
    void Type(const QString& text) {
        editor_->activateWindow();
        editor_->SetWBFocus();
        // Keys sent before the surface has the focus could be lost, hence the wait for both the
        // widget and its focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Surface() != nullptr && Surface()->hasFocus(); }, 5000));
        QTest::keyClicks(Surface(), text);
        // The page handles keys in another process, so they show up later than they are sent. A
        // text that is already on the page ends this wait at once, so tests should type words that
        // are new to it. The blanks around the text are left out because the page may hold a final
        // blank as a no-break space.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Eval("document.body.textContent").toString().contains(text.trimmed()); }, 10000))
            << text.toStdString();
    }
    // Does not wait for the effect; a following Type or Html gives the page its time.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Surface(), key, modifiers);
    }
    // A selection made by a script, as the mouse would make it.
    void SelectWords(const char* script) {
        // The selection changes inside the page, and the short pause lets the window hear of it
        // before the next command.
        Eval(script);
        QTest::qWait(50);
    }
    std::string Html() {
        QTest::qWait(100); // the commands sent before have run
        return GetEditorHtml(*editor_);
    }
    // With unicode false the result is ISO-8859-15 bytes, not UTF-8. The separate lines are filled
    // too but not used here.
    std::string PlainText(bool unicode = true) {
        StringList lines;
        std::string text;
        LoadEditorHtml(*editor_, lines, text, unicode);
        return text;
    }
    // The name may hold folders, which are created first; this is how two pictures with the same
    // file name come from different places.
    std::string WritePicture(const std::string& name, int w, int h) {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        dir_.write(name, test::PngBytes(w, h));
        return dir_.file(name);
    }

    test::TempDir dir_;
    InputHook hook_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
    // Does not own the window; TearDown deletes it.
    QPointer<TZEditor> editor_;
};

TEST_F(ComposeWindowTest, TypedTextFormattedAsTheToolbarSays) {
    Type(QStringLiteral("Dear Anna"));
    Key(Qt::Key_Return);
    Type(QStringLiteral("bold words"));
    // Result type 9 asks XPath for the first matching node in document order. Offsets 0 to 10
    // cover exactly the ten characters of "bold words".
    SelectWords("(function(){var r=document.createRange();var t=document.body.innerText;"
                "var n=document.evaluate(\"//text()[contains(.,'bold "
                "words')]\",document,null,9,null).singleNodeValue;"
                "r.setStart(n,0);r.setEnd(n,10);var s=getSelection();s.removeAllRanges();s.addRange(r);})()");
    editor_->BoldButton->click();
    const std::string bold = Html();
    EXPECT_NE(bold.find("<b>bold words</b>"), std::string::npos) << bold;

    // A font and a colour on the same words.
    const int font = editor_->FontName->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(font, 0) << "the test machine's fonts lack DejaVu Sans";
    editor_->FontName->setCurrentIndex(font);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test sends it itself.
    emit editor_->FontName->activated(font);
    // Queued before the click that opens the colour dialog. The parts 12, AB and 3C come back as
    // the lower-case "#12ab3c".
    answers_->AnswerColor(QColor(0x12, 0xAB, 0x3C));
    editor_->ToolButton3->click();
    const std::string styled = Html();
    EXPECT_NE(styled.find("face=\"DejaVu Sans\""), std::string::npos) << styled;
    EXPECT_NE(styled.find("color=\"#12ab3c\""), std::string::npos) << styled;

    // A heading for the first line, a list for the second.
    SelectWords("(function(){var n=document.evaluate(\"//text()[contains(.,'Dear')]\",document,null,9,null)"
                ".singleNodeValue;getSelection().collapse(n,2);})()");
    editor_->Morestylingoptionsentershiftenter1->trigger(); // the block formats need it
    ASSERT_TRUE(editor_->BlockFormatCombo->isEnabled());
    // Runs the timer's handler directly, so the test does not depend on when the timer would fire.
    editor_->Timer5Timer();
    const int heading = editor_->BlockFormatCombo->findText(QStringLiteral("Heading 1"));
    ASSERT_GE(heading, 0);
    editor_->BlockFormatCombo->setCurrentIndex(heading);
    emit editor_->BlockFormatCombo->activated(heading);
    // A bare caret is enough here: block formats apply to the whole line around it, while bold
    // above needed a selection.
    SelectWords("(function(){var n=document.evaluate(\"//text()[contains(.,'bold')]\",document,null,9,null)"
                ".singleNodeValue;getSelection().collapse(n,1);})()");
    const int list = editor_->BlockFormatCombo->findText(QStringLiteral("Bulleted List"));
    editor_->BlockFormatCombo->setCurrentIndex(list);
    emit editor_->BlockFormatCombo->activated(list);

    const std::string html = Html();
    // Both lines were typed with a plain Enter, yet the heading holds the first one alone.
    EXPECT_NE(html.find("<h1>Dear Anna</h1>"), std::string::npos) << html;
    EXPECT_NE(html.find("<ul><li>"), std::string::npos) << html;
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    const std::string text = PlainText();
    // The end of the heading turns into CR LF in the plain text, though the HTML has no line break
    // there.
    EXPECT_NE(text.find("Dear Anna\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bold words"), std::string::npos) << text;
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
}

TEST_F(ComposeWindowTest, PicturesAndTheBackgroundComeFromTheTemporaryFolder) {
    Type(QStringLiteral("A picture: "));
    const std::string first = WritePicture("camera/photo.png", 40, 30);
    answers_->AnswerFile(QString::fromStdString(first));
    editor_->ToolButton6->click();
    // Another picture of the same name, from another folder.
    const std::string second = WritePicture("scanner/photo.png", 20, 10);
    answers_->AnswerFile(QString::fromStdString(second));
    editor_->Addimage1->trigger();
    // Waits for the elements first and for their pictures second. naturalWidth stays 0 until a
    // picture has loaded, so the sum 40 + 20 = 60 shows that both files were found and read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Eval("document.images.length").toInt() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Eval("document.images[0].naturalWidth+document.images[1].naturalWidth").toInt() == 60; },
        5000));
    // The list names the copies and not the originals, in the order of insertion; the second copy
    // got a name of its own.
    EXPECT_EQ(editor_->RelatedFiles.Lines(),
              (std::vector<std::string>{dir_.file("temp/photo.png"), dir_.file("temp/photo0.png")}));

    // The background: a picture of the document-properties dialog.
    const std::string back = WritePicture("paper.png", 8, 8);
    // The function runs when the click below opens the dialog. It uses local variables by
    // reference, so the dialog must open while they still exist.
    answers_->AnswerDialog([&](QDialog& dialog) {
        auto& form = static_cast<TForm25&>(dialog);
        form.BgImageEdit->setText(QString::fromStdString(back));
        form.Button1->click();
    });
    editor_->ToolButton7->click();
    const std::string html = Html();
    EXPECT_NE(html.find("background=\"file://" + dir_.file("temp/paper.png") + "\""), std::string::npos)
        << html;
    EXPECT_NE(html.find("<img src=\"file://" + dir_.file("temp/photo0.png") + "\""), std::string::npos)
        << html;
    // The background counts as a related file just like the two inserted pictures.
    EXPECT_EQ(editor_->RelatedFiles.Count(), 3u);

    // A colour without a picture replaces the picture.
    answers_->AnswerDialog([&](QDialog& dialog) {
        auto& form = static_cast<TForm25&>(dialog);
        form.BgImageEdit->clear();
        form.BgColorCombo->setCurrentIndex(form.BgColorCombo->findText(QStringLiteral("Sky Blue")));
        form.Button1->click();
    });
    editor_->ToolButton7->click();
    const std::string colored = Html();
    EXPECT_EQ(colored.find("background="), std::string::npos);
    EXPECT_NE(colored.find("bgcolor=\"#A6CAF0\""), std::string::npos) << colored;
    // The setting keeps the colour with blue in the highest byte: red A6, green CA and blue F0 of
    // "#A6CAF0" become 0xF0CAA6.
    EXPECT_EQ(CurrentSettings()->EditorBackgroundColor, 0xF0CAA6);

    // Escape in the dialog applies nothing.
    answers_->AnswerDialog([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    editor_->ToolButton7->click();
    // The whole page must be equal, so even a repeated write of the same colour in another form
    // would show.
    EXPECT_EQ(Html(), colored);
}

TEST_F(ComposeWindowTest, EnterBreaksTheLineUnlessMoreStylingIsOn) {
    Type(QStringLiteral("one"));
    Key(Qt::Key_Return);
    Type(QStringLiteral("two"));
    std::string html = Html();
    EXPECT_NE(html.find("one<br>two"), std::string::npos) << html;
    // The break becomes one CR LF, and nothing is added after the last line.
    EXPECT_EQ(PlainText(), "one\r\ntwo");

    // The command switches this window and also stores the choice as the default.
    editor_->Morestylingoptionsentershiftenter1->trigger();
    EXPECT_TRUE(CurrentSettings()->EditorMoreStylingDefault);
    // From here Enter starts a new paragraph, and Shift+Enter gives the plain break.
    Key(Qt::Key_Return);
    Type(QStringLiteral("three"));
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Type(QStringLiteral("four"));
    html = Html();
    EXPECT_NE(html.find("one<br>two</p>"), std::string::npos) << html;
    // The pattern starts at the closing bracket of the tag, so attributes on the new paragraph do
    // not matter.
    EXPECT_NE(html.find(">three<br>four</p>"), std::string::npos) << html; // a paragraph of its own
}

TEST_F(ComposeWindowTest, APastedMailKeepsItsLinesAndItsScriptsNeverRun) {
    const std::string mail = ReadSource("tests/data/compose/pasted_mail.html");
    // Guards the checks below: with an empty or missing file, "the script did not run" would pass
    // without testing anything.
    ASSERT_NE(mail.find("<script"), std::string::npos);
    // The same mail as a page of the surface: its script does not run either.
    Load(mail);
    // Looks for two separate traces of a script, the title and an attribute on the root element.
    EXPECT_NE(Eval("document.title").toString(), QStringLiteral("SCRIPT RAN"));
    EXPECT_TRUE(Eval("document.documentElement.getAttribute('data-ran')").isNull());

    // A fresh page makes sure that a trace found after pasting comes from the paste.
    Load(kPage);
    Type(QStringLiteral("Below: "));
    // No delete is needed: the clipboard takes ownership of the data.
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(mail));
    data->setText(QStringLiteral("the minutes"));
    QApplication::clipboard()->setMimeData(data);
    editor_->Paste1->trigger();
    // The plain alternative on the clipboard, "the minutes", does not hold these words, so the
    // wait ends only if the HTML form was pasted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Eval("document.body.innerText").toString().contains("Kind regards"); }, 5000));
    EXPECT_NE(Eval("document.title").toString(), QStringLiteral("SCRIPT RAN"));
    EXPECT_TRUE(Eval("document.documentElement.getAttribute('data-ran')").isNull());
    const std::string html = Html();
    EXPECT_EQ(html.find("SCRIPT RAN"), std::string::npos) << "the script came along";
    EXPECT_NE(html.find("meeting are below.<br>Please check"), std::string::npos) << html;
    EXPECT_NE(html.find("</p>"), std::string::npos);
    EXPECT_NE(html.find("First item: budget</div>"), std::string::npos) << html;
    // Blocks and breaks of the pasted HTML must both end up as CR LF in the text, so each sample
    // below spans or borders on a line end.
    const std::string text = PlainText();
    for (const char* line : {"meeting are below.\r\nPlease check the dates.", "Ben Miller\r\nSent:",
                             "First item: budget\r\nSecond item: the new office", "Kind regards,\r\nBen"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(ComposeWindowTest, ThreeFilesFromAFileManagerAreAttached) {
    // 130 letters and a two-byte character: long enough to show a name that is cut, and not plain
    // ASCII.
    const std::string longName = std::string(130, 'n') + " \xC3\xBC.pdf";
    dir_.write("report 2026.pdf", std::string(600, 'r'));
    dir_.write("caf\xC3\xA9.txt", std::string(500, 'c'));
    dir_.write(longName, "x");
    std::filesystem::create_directory(dir_.file("a folder"));
    // A uri-list holds one percent-encoded URL on each line, ended by CR LF, so blanks and accents
    // arrive in encoded form.
    QByteArray list;
    for (const std::string& name :
         {std::string("report 2026.pdf"), std::string("caf\xC3\xA9.txt"), longName, std::string("a folder")})
        list += QUrl::fromLocalFile(QString::fromStdString(dir_.file(name))).toEncoded() + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    editor_->Edit4->setText(QStringLiteral("Files"));
    // A line edit would normally insert dropped text itself; its content is checked afterwards to
    // show that the window took the drop.
    QWidget* target = editor_->Edit4; // a field of the header panel
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A desktop sends the drop only after the enter event was accepted, so the test checks that
    // first.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    // The folder in the list is passed over; the files keep their order.
    EXPECT_EQ(editor_->AttachmentPaths(),
              (std::vector<std::string>{dir_.file("report 2026.pdf"), dir_.file("caf\xC3\xA9.txt"),
                                        dir_.file(longName)}));
    EXPECT_EQ(editor_->TntListView1->item(2)->text().toStdString(), longName);
    EXPECT_EQ(editor_->Edit4->text(), QStringLiteral("Files"));
    // 600 + 500 + 1 = 1101 bytes, which makes one whole kilobyte after the subject.
    EXPECT_EQ(editor_->windowTitle(), QStringLiteral("Files (1kb)"));
    EXPECT_TRUE(editor_->CheckAttachmentsAccessible());

    // Removed again by the list's Delete; a missing file stops the send.
    editor_->TntListView1->item(1)->setSelected(true);
    editor_->Delete1->trigger();
    EXPECT_EQ(editor_->AttachmentPaths().size(), 2u);
    std::filesystem::remove(dir_.file("report 2026.pdf"));
    // The failing check shows a message, so its answer must be waiting beforehand.
    answers_->AnswerMessage();
    EXPECT_FALSE(editor_->CheckAttachmentsAccessible());
    EXPECT_NE(answers_->Requests().back().text.toStdString().find(dir_.file("report 2026.pdf")),
              std::string::npos);
}

TEST_F(ComposeWindowTest, AttachmentsOpenInTheDesktopsProgramAfterTheWarnListsQuestion) {
    // The question for setup.exe depends on this list, so it is loaded before the files are
    // opened.
    LoadListSetting(ListSetting::Warn);
    dir_.write("setup.exe", "MZ");
    dir_.write("notes.txt", "notes");
    editor_->AddAttachments({QString::fromStdString(dir_.file("setup.exe")),
                             QString::fromStdString(dir_.file("notes.txt")),
                             QString::fromStdString(dir_.file("gone.txt"))});
    test::UrlCatcher desktop;
    // URLs of the file scheme now go to the catcher and start no real program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "Open");
    editor_->TntListView1->selectAll();
    answers_->AnswerQuestion(false); // No for the program: the whole command stops
    editor_->Open1->trigger();
    EXPECT_TRUE(desktop.urls.isEmpty());
    answers_->AnswerQuestion(true);
    editor_->Open1->trigger();
    // The handler points to a local object, so it is taken out before that object goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(desktop.urls,
              (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(dir_.file("setup.exe"))),
                           QUrl::fromLocalFile(QString::fromStdString(dir_.file("notes.txt")))}));
    EXPECT_EQ(answers_->Requests().size(), 2u); // a text file asks nothing; a missing one is passed over
    // The program is handed over for opening without being made executable.
    EXPECT_FALSE(QFileInfo(QString::fromStdString(dir_.file("setup.exe"))).isExecutable());
}

TEST_F(ComposeWindowTest, ClosingWithUnsavedTextAsksFirst) {
    ChangeSettings([](Settings& s) { s.AskBeforeClosingUnsaved = true; });
    // The confirmation flag would let the window close without asking, so it is cleared first.
    editor_->CloseConfirmed = false;
    Type(QStringLiteral("not sent yet"));
    answers_->AnswerQuestion(false);
    // close returns false when the window refuses, and the No must leave it visible.
    EXPECT_FALSE(editor_->close());
    EXPECT_TRUE(editor_->isVisible());
    ASSERT_EQ(answers_->Requests().size(), 1u);
    EXPECT_EQ(answers_->Requests()[0].text.toStdString(), LanguageTexts[256]);
    // If the texts had not been loaded, the comparison above would hold between two empty strings.
    EXPECT_FALSE(LanguageTexts[256].empty());

    editor_->resize(640, 600);
    answers_->AnswerQuestion(true);
    EXPECT_TRUE(editor_->close());
    EXPECT_FALSE(editor_->isVisible());
    // A close that goes through stores the size for later windows, here the one set just before.
    EXPECT_EQ(EditorWidth, 640);
    EXPECT_EQ(EditorHeight, 600);

    // After a completed send the window closes without a question.
    editor_->show();
    editor_->CloseConfirmed = false;
    editor_->Timer1Timer();
    EXPECT_FALSE(editor_->isVisible());
    // The count is still the two from before, although the text is unsaved and the flag was
    // cleared again.
    EXPECT_EQ(answers_->Requests().size(), 2u);
}

TEST_F(ComposeWindowTest, ATemplateAddsItsAddressesAfterTheOnesThere) {
    dir_.write("agenda.pdf", "agenda");
    // A marker line starts a template, the next line is its name, and what follows up to the next
    // marker is its body. Commands in [%...%] act on the window and leave no text in the mail.
    TemplateList.SetText("$$$&New Template$$$$&\r\nWeekly\r\n"
                         "[%AddCC{c@z.org}%][%AddBCC{d@z.org}%][%NewSubject{Weekly report}%]"
                         "[%AttachFile{" +
                         dir_.file("agenda.pdf") +
                         "}%]This <week> went well.\r\n"
                         "$$$&New Template$$$$&\r\nOther\r\nnot this one\r\n");
    FillTemplateMenu(*editor_);
    ASSERT_EQ(editor_->PopupMenu2->actions().size(), 2);
    EXPECT_TRUE(editor_->ToolButton4->isEnabled());
    editor_->CCBCC1->trigger();
    editor_->Edit2->setText(QStringLiteral("a@x.org"));
    // The separator already at the end must not be doubled when the template adds its address.
    editor_->Edit3->setText(QStringLiteral("b@y.org; "));
    Type(QStringLiteral("Hello"));
    editor_->PopupMenu2->actions()[0]->trigger();
    EXPECT_EQ(editor_->Edit2->text(), QStringLiteral("a@x.org; c@z.org"));
    EXPECT_EQ(editor_->Edit3->text(), QStringLiteral("b@y.org; d@z.org"));
    EXPECT_EQ(editor_->Edit4->text(), QStringLiteral("Weekly report"));
    EXPECT_EQ(editor_->AttachmentPaths(), std::vector<std::string>{dir_.file("agenda.pdf")});
    const std::string html = Html();
    // The template's text goes in at the caret, right after the typed word. Its angle brackets are
    // escaped so that they show as text, and its line end becomes a blank and a break.
    EXPECT_NE(html.find("<p id=\"start\">HelloThis &lt;week&gt; went well. <br>"), std::string::npos) << html;
    EXPECT_EQ(html.find("not this one"), std::string::npos);
    // The list is shared by the whole process, so it is emptied for later tests; refilling the
    // menu then shows the button disabled without templates.
    TemplateList.Clear();
    FillTemplateMenu(*editor_);
    EXPECT_FALSE(editor_->ToolButton4->isEnabled());
}

TEST_F(ComposeWindowTest, APageInAnotherCharsetIsReadBackAsUtf8) {
    // windows-1252 bytes: "é" E9, "€" 80; the title names the charset too.
    Load("<html><head><title>windows-1252 \xE9</title>\n"
         "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\"></head>\n"
         "<body><p>caf\xE9 5 \x80</p></body></html>");
    const std::string html = Html();
    // The declaration must change along with the bytes, or a reader would decode the UTF-8 text as
    // windows-1252.
    EXPECT_NE(html.find("content=\"text/html; charset=utf-8\""), std::string::npos) << html;
    // Just the declaration is rewritten; the same charset name in the title is text and stays.
    EXPECT_NE(html.find("<title>windows-1252 \xC3\xA9</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("caf\xC3\xA9 5 \xE2\x82\xAC"), std::string::npos) << html;
    EXPECT_NE(html.find("</title>\r\n<meta"), std::string::npos) << "CR LF line ends";
    // The loaded source had bare LF line ends, and none may remain here.
    EXPECT_EQ(html.find("</title>\n"), std::string::npos);
    // The second page is as editable as the first.
    Type(QStringLiteral("X"));
    EXPECT_NE(Html().find("X"), std::string::npos);
    // Without "Unicode", the text in ISO-8859-15: the euro sign is there.
    EXPECT_NE(PlainText(false).find("caf\xE9 5 \xA4"), std::string::npos);
}

TEST_F(ComposeWindowTest, SaveAsHtmlWritesThePageAsTheEngineHasIt) {
    Type(QStringLiteral("Saved words"));
    // The chosen name has no extension, so the file is looked for as saved.html.
    answers_->AnswerFile(QString::fromStdString(dir_.file("saved")));
    editor_->Saveashtml1->trigger();
    const std::string saved = dir_.read("saved.html");
    EXPECT_NE(saved.find("Saved words"), std::string::npos) << saved;
    // The page is not touched between saving and this second reading, so both must agree byte for
    // byte.
    EXPECT_EQ(saved, SaveDocumentToStream(*editor_));
    answers_->AnswerFile(std::nullopt); // cancelled: nothing written
    editor_->Saveashtml1->trigger();
    // The temp folder comes from SetUp; a third entry would mean that the cancelled save wrote a
    // file.
    EXPECT_EQ(test::FolderEntries(dir_.path()), (std::vector<std::string>{"saved.html", "temp"}));
}

TEST_F(ComposeWindowTest, TabFromTheLastHeaderFieldGoesToTheSurface) {
    editor_->activateWindow();
    editor_->Edit4->setFocus();
    QTest::keyClick(editor_->Edit4, Qt::Key_Tab);
    // The focus may arrive after the key event returns, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Surface()->hasFocus(); }, 2000));
    editor_->CCBCC1->trigger(); // with the CC/BCC panel, its BCc field is the last
    EXPECT_TRUE(editor_->Panel4->isVisible());
    // The subject field is no longer the last one, so the same key must now stay among the header
    // fields.
    editor_->Edit4->setFocus();
    QTest::keyClick(editor_->Edit4, Qt::Key_Tab);
    EXPECT_FALSE(Surface()->hasFocus());
    editor_->Edit3->setFocus();
    QTest::keyClick(editor_->Edit3, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Surface()->hasFocus(); }, 2000));
}

TEST_F(ComposeWindowTest, TheRightButtonShowsTheWindowsMenu) {
    // The menu opens on the press alone; the release is sent at the end so that the button does
    // not stay down.
    QTest::mousePress(Surface(), Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor_->PopupMenu1->isVisible(); }, 2000));
    editor_->PopupMenu1->hide();
    QTest::mouseRelease(Surface(), Qt::RightButton, {}, QPoint(40, 40));
}

TEST_F(ComposeWindowTest, PriorityAndTheFormattingSwitches) {
    EXPECT_EQ(editor_->PriorityFromMenu(), 3);
    editor_->N51->trigger();
    EXPECT_EQ(editor_->PriorityFromMenu(), 5);
    editor_->N11->trigger();
    EXPECT_EQ(editor_->PriorityFromMenu(), 1);
    // The priorities exclude each other: choosing one clears the mark of the last.
    EXPECT_FALSE(editor_->N51->isChecked());

    editor_->HTML1->trigger(); // off
    for (QWidget* control : std::initializer_list<QWidget*>{editor_->FontName, editor_->BoldButton,
                                                            editor_->ToolButton6, editor_->ToolButton8})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // More styling is now on while HTML is off; the block formats need both, so they stay disabled
    // until HTML comes back.
    editor_->Morestylingoptionsentershiftenter1->trigger();
    EXPECT_FALSE(editor_->BlockFormatCombo->isEnabled());
    editor_->HTML1->trigger(); // on again
    EXPECT_TRUE(editor_->BlockFormatCombo->isEnabled());
    EXPECT_TRUE(editor_->BoldButton->isEnabled());
    for (QWidget* send :
         std::initializer_list<QWidget*>{editor_->SpeedButton5, editor_->SpeedButton4, editor_->SpeedButton3})
        EXPECT_TRUE(send->isEnabled()) << send->objectName().toStdString();
}

TEST_F(ComposeWindowTest, TheSendThreadsProgressArrivesOnTheMainThread) {
    QSignalSpy progress(editor_, &TZEditor::SendProgress);
    std::thread sender([this] {
        editor_->IdSMTP1Work(false, 10); // reading: not shown
        editor_->IdSMTP1Work(true, 4096);
    });
    sender.join();
    // The thread has ended, but the main thread has not run its event loop since, so the report
    // must still be waiting in the queue.
    EXPECT_EQ(progress.count(), 0); // nothing touched the window from the sending thread
    // One signal and not two: the call for reading is dropped, and the one for sending arrives
    // with its 4096 bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.count() == 1; }, 5000));
    EXPECT_EQ(progress[0][0].toLongLong(), 4096);
}

TEST_F(ComposeWindowTest, ReadingWithoutADocumentOrAnAnswerFailsClearly) {
    // This window never had a page attached, so there is nothing to read; both readers must throw
    // instead of returning an empty mail.
    TZEditor fresh;
    StringList lines;
    std::string text;
    EXPECT_THROW(GetEditorHtml(fresh), EditorError);
    EXPECT_THROW(LoadEditorHtml(fresh, lines, text, true), EditorError);
    EXPECT_FALSE(ExecOleCommand(fresh, 2233).toStringList().isEmpty()); // the formats need no document

    // A page that stops answering: the read gives up in time with a clear error.
    EditorWaitMs = 500;
    // The call returns at once while the loop keeps the page's script thread busy. A script world
    // of its own does not help, since the worlds share that thread, so later scripts get no
    // answer.
    editor_->WebBrowser1->page()->runJavaScript(QStringLiteral("for(;;){}"),
                                                QWebEngineScript::ApplicationWorld);
    // Caught by hand because the message is checked as well: it must name the time limit that was
    // set.
    try {
        GetEditorHtml(*editor_);
        ADD_FAILURE() << "no error";
    } catch (const EditorError& e) {
        EXPECT_NE(std::string(e.what()).find("did not answer within 500 ms"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace zora
