// Print, export and import of mails, the statistics and source windows and
// the tray, on the main window over a profile whose mails are stored.

#include "core/language_texts.h"
#include "maillib/dot_stuffing.h"
#include "mainwindow/mail_export.h"
#include "mainwindow/ui/message_source_window.h"
#include "mainwindow/ui/statistics_window.h"
#include "platform/ui/mail_browser.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"
#include "tests/support/paths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTreeWidget>

namespace zora {
namespace {

// Binary mode keeps CR LF as it is, which the byte comparisons below need. A file that can't be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Corpus(const std::string& name) {
    return test::SourceDir() + "/tests/data/corpora/mime/" + name;
}

// A mail as a check stores it: the server's dot-stuffed text.
std::string Stuffed(const std::string& text) {
    std::string out;
    // A line that starts with a dot gets a second one: ".leading dot" becomes "..leading dot". The
    // callback receives the text in pieces, so they are joined here.
    DotStuffer().Append(text, [&](std::string_view piece) { out.append(piece); });
    return out;
}

// The text is written beside the PDF and read back. If pdftotext is not installed or fails, the
// result is empty, and the caller's searches then fail.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return {};
    return ReadFile(txt);
}

class MailFileCommandsTest : public test::StoredMailWindowTest {
protected:
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        form_->FillMessageList("Inbox\\", "", false);
    }
    // Lists the mail's own folder again first, because a row number holds only for the current
    // filling and sorting. A failed assertion here leaves this helper but not the test that called
    // it.
    void SelectOnly(const TMailFile& mail) {
        form_->FillMessageList(mail.Folder, "", false);
        const int row = form_->MessageList->RowOfId(mail.Id);
        ASSERT_GE(row, 0);
        Select({row});
        form_->ShowRowInPreview(row, false, -1);
    }
    test::TempDir out_;
};

TEST_F(MailFileCommandsTest, PrintsTheMailThroughTheTemplateToAPdf) {
    {
        // The template has to be in the profile before printing starts. Its fixed first line later
        // proves that the page came from this file, and the mail text is to appear where the
        // placeholder stands.
        std::ofstream tmpl(UserFolder + "PrintTemplate.dat", std::ios::binary);
        tmpl << "Printed copy\r\n[%QuotedText%]\r\n";
    }
    const TMailFile mail = File(test::WithCrLf("From: a@example.test\nSubject: Invoice\nMessage-ID: <p@x>\n\n"
                                               "Total <b>42</b> euro\nsecond [%Text%] line\n"));
    SelectOnly(mail);
    // Setting the check mark does not send Qt's signal for a user's click, so the handler is
    // called separately afterwards.
    form_->Viewasplaintext1->setChecked(true);
    form_->Viewasplaintext1Click();
    const std::string pdf = out_.file("mail.pdf");
    Answers().AnswerDialog([pdf](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        // The dialog may write its own choices to the printer when it is accepted. The PDF format
        // and file name are therefore set after accept(), so that they are the ones in force.
        d.accept();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
    });
    form_->Print1Click();
    const std::string page = ReadFile(UserFolder + "MailP.html");
    // The quote marks and the mail's own tags are escaped in the page: ">>" is written as
    // "&gt;&gt;" and "<b>" as "&lt;b&gt;". The tag must reach the paper as text and not turn the
    // number bold.
    EXPECT_NE(page.find("&gt;&gt;Total &lt;b&gt;42&lt;/b&gt; euro"), std::string::npos) << page;
    EXPECT_NE(page.find("second [%Text%] line"), std::string::npos) << "mail text is not expanded";
    // Printing goes on after Print1Click returns, so the event loop has to run until the file has
    // content and the pending flag is down.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0 && !PrintPending; },
        30000));
    // A file that is no longer empty can still be growing. It is read only after the view reports
    // that it has stopped printing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->EmbeddedWB1->Printing(); }, 30000));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Printed copy"), std::string::npos) << text;
    EXPECT_NE(text.find(">>Total <b>42</b> euro"), std::string::npos) << text;
}

TEST_F(MailFileCommandsTest, PrintNeedsExactlyOneSelectedRow) {
    File("From: a@example.test\r\nSubject: A\r\nMessage-ID: <a@x>\r\n\r\nA\r\n");
    File("From: b@example.test\r\nSubject: B\r\nMessage-ID: <b@x>\r\n\r\nB\r\n");
    form_->FillMessageList("Inbox\\", "", false);
    // Covers no row and two rows, the cases on either side of the single row that printing needs.
    // The first element spells out its type because the range's type can't be deduced from a bare
    // {0, 1}.
    for (std::initializer_list<int> rows : {std::initializer_list<int>{}, {0, 1}}) {
        Select(rows);
        form_->Print1Click();
        EXPECT_FALSE(PrintPending);
        EXPECT_FALSE(std::filesystem::exists(UserFolder + "MailP.html"));
    }
}

TEST_F(MailFileCommandsTest, ExportWritesEachMailAsReceivedUnderNumberedNames) {
    const std::string multipart = ReadFile(Corpus("cpython/msg_10.txt"));
    const std::string dotted = test::WithCrLf(
        "From: c@example.test\nSubject: Dots\nMessage-ID: <d@x>\n\n.leading dot\n..two\nend\n");
    // The store holds the stuffed form and the export must undo it: "..two" is stored as "...two"
    // and has to come out as "..two" again.
    const TMailFile first = File(Stuffed(multipart));
    const TMailFile second = File(Stuffed(dotted));
    form_->FillMessageList("Inbox\\", "", false);
    const int a = form_->MessageList->RowOfId(first.Id), b = form_->MessageList->RowOfId(second.Id);
    struct Case {
        std::string typed;
        // The number and the ending are added to the whole typed name, even when that already ends
        // in .eml: "mail.eml" gives "mail.eml0.eml".
        std::vector<std::string> names;
    } cases[] = {{"mail", {"mail0.eml", "mail1.eml"}}, {"mail.eml", {"mail.eml0.eml", "mail.eml1.eml"}}};
    for (const Case& c : cases) {
        // The sort order decides which mail is listed first, so the two rows are put into
        // ascending order before they are selected.
        Select({std::min(a, b), std::max(a, b)});
        Answers().AnswerFile(QString::fromStdString(out_.file(c.typed)));
        Answers().AnswerMessage();
        form_->eml1Click();
        const std::vector<MessageRowFields> rows = form_->SelectedRows();
        ASSERT_EQ(rows.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // File i belongs to the i-th selected row, not to the i-th filed mail, so the expected
            // text is chosen by the row's Id.
            const std::string expected = rows[i].Id == first.Id ? multipart : dotted;
            EXPECT_EQ(out_.read(c.names[i]), expected) << c.names[i];
        }
        EXPECT_FALSE(std::filesystem::exists(out_.file(c.typed + "2.eml")));
    }
    ASSERT_FALSE(Answers().Requests().empty());
    EXPECT_NE(Answers().Requests().back().text.toStdString().find("2 file(s) written"), std::string::npos);
}

TEST_F(MailFileCommandsTest, ExportOfNothingSaysSo) {
    Select({});
    // A file name is supplied in case it is asked for, so the missing none0.eml shows that nothing
    // was written even with a usable name.
    Answers().AnswerFile(QString::fromStdString(out_.file("none")));
    Answers().AnswerMessage();
    form_->eml1Click();
    EXPECT_FALSE(std::filesystem::exists(out_.file("none0.eml")));
    ASSERT_FALSE(Answers().Requests().empty());
    EXPECT_NE(Answers().Requests().back().text.toStdString().find("No mail was exported"), std::string::npos);
}

TEST_F(MailFileCommandsTest, ExportAsPagesNumbersTheFilesAndNeverReplacesOne) {
    const TMailFile page = File(Stuffed(test::WithCrLf(
        "From: a@example.test\nSubject: Page\nMessage-ID: <p@x>\nMIME-Version: 1.0\n"
        "Content-Type: text/html; charset=utf-8\n\n<html><body><p>Hello <b>page</b></p></body></html>\n")));
    const TMailFile plain = File(
        Stuffed(test::WithCrLf("From: b@example.test\nSubject: Plain\nMessage-ID: <t@x>\n\nFish & chips\n")));
    form_->FillMessageList("Inbox\\", "", false);
    const int a = form_->MessageList->RowOfId(page.Id), b = form_->MessageList->RowOfId(plain.Id);
    // Gives the text of the latest request, so at least one dialog or message must have been asked
    // for before it is called.
    const auto lastText = [this] { return Answers().Requests().back().text.toStdString(); };

    Select({std::min(a, b), std::max(a, b)});
    Answers().AnswerFile(QString::fromStdString(out_.file("F")));
    Answers().AnswerMessage();
    form_->html1->trigger();
    const std::vector<MessageRowFields> rows = form_->SelectedRows();
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string name = "F" + std::to_string(i) + ".html";
        const std::string written = out_.read(name);
        // A mail that is HTML keeps its markup, while plain text is escaped on its way into the
        // page: "Fish & chips" becomes "Fish &amp; chips".
        EXPECT_NE(written.find(rows[i].Id == page.Id ? "Hello <b>page</b>" : "Fish &amp; chips"),
                  std::string::npos)
            << name << ": " << written;
    }
    EXPECT_FALSE(std::filesystem::exists(out_.file("F2.html")));
    // This text stands for an export without refusals. It must be missing below, where one of the
    // files could not be written.
    EXPECT_NE(lastText().find(LanguageTexts[624]), std::string::npos);

    // A second export under the same name finds both files taken: they keep what they hold.
    out_.write("F0.html", "kept");
    // F0.html is now taken and F1.html is free again, so one run shows both outcomes: the first
    // mail is refused and the second is still written.
    std::filesystem::remove(out_.file("F1.html"));
    // A typed .html ending is dropped before the number is added, so "F.html" leads to the same
    // F0.html and F1.html as "F" did. The .eml export above keeps the typed ending.
    Answers().AnswerFile(QString::fromStdString(out_.file("F.html")));
    Answers().AnswerMessage();
    form_->html1->trigger();
    EXPECT_EQ(out_.read("F0.html"), "kept");
    EXPECT_TRUE(std::filesystem::exists(out_.file("F1.html")));
    EXPECT_NE(lastText().find("F0.html: the file exists already"), std::string::npos) << lastText();
    EXPECT_EQ(lastText().find(LanguageTexts[624]), std::string::npos) << lastText();

    // Nothing selected: said so, and no name is asked for.
    Select({});
    const std::size_t asked = Answers().Requests().size();
    Answers().AnswerMessage();
    form_->html1->trigger();
    // One more request is the message alone; a file dialog before it would have made two.
    ASSERT_EQ(Answers().Requests().size(), asked + 1);
    EXPECT_NE(lastText().find("No mail is selected"), std::string::npos);
}

TEST_F(MailFileCommandsTest, ImportFilesRealMessagesIntoTheChosenFolder) {
    // Four names are given and one file does not exist. The import must pass over it and still
    // report the other three.
    const QStringList files{QString::fromStdString(Corpus("cpython/msg_10.txt")), // bare LF, Latin-1 parts
                            QString::fromStdString(Corpus("cpython/msg_07.txt")), // a GIF attachment
                            QString::fromStdString(Corpus("mime4j/base64-encoded-text.msg")), // CR LF
                            QString::fromStdString(out_.file("missing.eml"))};
    Answers().AnswerFiles(files);
    Answers().AnswerDialog([](QDialog& d) {
        auto* folders = d.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        ASSERT_NE(folders, nullptr);
        folders->setCurrentText(QStringLiteral("Archive\\"));
        d.accept();
    });
    Answers().AnswerMessage();
    form_->Importeml1Click();
    ASSERT_FALSE(Answers().Requests().empty());
    EXPECT_NE(Answers().Requests().back().text.toStdString().find("3 mail(s) imported"), std::string::npos)
        << Answers().Requests().back().text.toStdString();
    form_->FillMessageList("Archive\\", "", false);
    std::vector<std::string> subjects = ListedSubjects();
    // Sorting makes the comparison independent of the list's order. Capitals come before small
    // letters, so the subject starting with "a" is last.
    std::sort(subjects.begin(), subjects.end());
    ASSERT_EQ(subjects.size(), 3u);
    EXPECT_EQ(subjects, (std::vector<std::string>{
                            "Here is your dingus fish", "Lyrics",
                            "a multipart message/rfc822 which has been base64-encoded as plain text"}));
    for (int r = 0; r < 3; ++r) {
        TMailFile record;
        // The row is selected first because the fields needed to look up its record are read
        // through the form's selection.
        const MessageRowFields f = [&] {
            Select({r});
            return form_->SelectedRows().front();
        }();
        ASSERT_TRUE(LookupMailRecord(f.Id, f.DateText, f.From, f.Subject, f.ToAddress, record));
        // An imported mail was fetched through no account, so its record names none.
        EXPECT_TRUE(record.Account.empty());
        if (record.Subject == "Here is your dingus fish") {
            EXPECT_EQ(record.Attachments, std::vector<std::string>{"dingusfish.gif"});
        }
        EXPECT_FALSE(ReadFromMailStore(record).empty());
    }
}

TEST_F(MailFileCommandsTest, ImportCancelledAtEitherQuestionFilesNothing) {
    Answers().AnswerFiles({});
    form_->Importeml1Click(); // the file dialog cancelled: no "Finished"
    // The cancelled file dialog used up the one prepared answer. No folder or message answer was
    // prepared, as neither question may follow.
    EXPECT_EQ(Answers().Waiting(), 0u);
    Answers().AnswerFiles({QString::fromStdString(Corpus("cpython/msg_10.txt"))});
    Answers().AnswerDialog([](QDialog& d) { d.reject(); });
    const std::size_t asked = Answers().Requests().size();
    form_->Importeml1Click();
    EXPECT_EQ(Answers().Requests().size(), asked + 2); // the files and the folder, no message
    for (const char* folder : {"Inbox\\", "Archive\\"}) {
        form_->FillMessageList(folder, "", false);
        EXPECT_TRUE(ListedSubjects().empty()) << folder;
    }
}

TEST_F(MailFileCommandsTest, StatisticsAndSourceWindowsShowRealMail) {
    TForm16 stats;
    TForm23 source;
    // The handlers reach these windows through the global pointers. Both windows live on this
    // test's stack, so the pointers are cleared at the end before the windows are destroyed.
    Form16 = &stats;
    Form23 = &source;
    const std::string text = ReadFile(Corpus("cpython/msg_07.txt"));
    const TMailFile mail = File(Stuffed(text));
    File("From: b@example.test\r\nSubject: B\r\nMessage-ID: <b@x>\r\n\r\nB\r\n");
    form_->Stats1Click();
    ASSERT_GE(stats.ListView1->topLevelItemCount(), 9);
    EXPECT_EQ(stats.ListView1->topLevelItem(1)->text(1), QStringLiteral("2")); // stored
    EXPECT_EQ(stats.ListView1->topLevelItem(6)->text(1), QStringLiteral("1")); // attachments
    EXPECT_TRUE(stats.isVisible());
    SelectOnly(mail);
    form_->ViewSource1Click();
    EXPECT_TRUE(source.isVisible());
    EXPECT_EQ(source.windowTitle(), QStringLiteral("Here is your dingus fish"));
    // The window shows the mail as stored, dots still doubled, so they are undone before
    // comparing. toPlainText() ends lines with a bare LF, which the corpus file must therefore use
    // too.
    EXPECT_EQ(DotUnstuffed(source.Memo1->toPlainText().toStdString()), text);
    Form16 = nullptr;
    Form23 = nullptr;
}

TEST_F(MailFileCommandsTest, TrayDoubleClickRestoresAHiddenWindow) {
    form_->hide();
    ASSERT_FALSE(form_->isVisible());
    // The signal is emitted directly, so the test needs no real tray on the desktop it runs on.
    emit form_->TrayIcon->activated(QSystemTrayIcon::Context); // other events change nothing
    EXPECT_FALSE(form_->isVisible());
    emit form_->TrayIcon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(MailFileCommandsTest, AHandOverWithoutAnArgumentListIsRefused) {
    form_->hide();
    form_->WMCopyData(std::string(64 * 1024, 'x')); // no "|": nothing to act on
    EXPECT_FALSE(form_->isVisible());
    // The separator is enough: even with nothing after it, the hand-over brings the window back.
    form_->WMCopyData("prog|");
    EXPECT_TRUE(form_->isVisible());
}

} // namespace
} // namespace zora
