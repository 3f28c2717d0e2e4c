// Outgoing mail as MIME trees: every layout written, read back by our reader
// and by Python's email package, both held against the tree expected.

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "maillib/message.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/mime_dump_json.h"
#include "tests/transfer/mime_tree.h"
#include "transfer/inline_pictures.h"
#include "transfer/outgoing_message.h"

#include <regex>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Gives every test a temporary profile with known files and a sender account. Built writes each
// mail to a numbered file and keeps the paths in files_, in build order, so that one python3 run
// can read them all later and its trees match the cases by index.
class OutgoingMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateGlobalLists();
        // UserFolder is a global, so the old value is kept for TearDown. The settings are global
        // too and go back to their defaults there, as some tests switch on the footer or the line
        // wrapping.
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
        account_.Name = "Work";
        account_.DisplayName = "Ann Owner";
        account_.Address = "ann@example.org";
        // Eleven pictures, p0.jpg to p10.jpg, reach a two-digit index. Their contents differ, so a
        // swapped picture shows in its hash.
        for (int i = 0; i <= 10; ++i)
            profile_.write("p" + std::to_string(i) + ".jpg", "JPEG " + std::to_string(i));
        // The length is given because the content holds a zero byte; built from the literal alone
        // the string would stop after the 6 bytes of "GIF89a". The 9 comes back in the record's
        // size check.
        profile_.write("Pic.GIF", std::string("GIF89a\0\x01\x02", 9));
        profile_.write("report.pdf", Binary(3000));
        profile_.write("Bericht März.pdf", Binary(700));
        profile_.write("notes.txt", "some notes\r\n");
    }
    void TearDown() override {
        UserFolder = saved_;
        ChangeSettings([](Settings& s) { s = Settings{}; });
    }

    // Gives the same bytes on each run: 7, 38, 69 and so on. As 31 is odd, 256 steps go through
    // all byte values, so a file of 700 or 3000 bytes also holds zero, CR and LF, which a transfer
    // as text would damage.
    static std::string Binary(int size) {
        std::string bytes;
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((i * 31 + 7) % 256);
        return bytes;
    }
    std::string Path(const std::string& name) const { return profile_.file(name); }
    std::string Sha(const std::string& name) const { return test::Sha256Hex(profile_.read(name)); }

    OutgoingMail Mail(const std::string& subject, const std::string& text) const {
        OutgoingMail mail;
        mail.ToText = "bob@example.org";
        mail.Subject = subject;
        mail.TextBody.SetText(text);
        return mail;
    }

    // Builds the mail, writes it to a file of its own and returns our
    // reader's tree; the file is kept for the oracle.
    std::string Built(OutgoingMail mail) {
        std::unique_ptr<TIdMessage> message;
        TMailFile record;
        const std::string error = BuildOutgoingMessage(mail, account_, message, record);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failed build returns its error text in place of a tree and adds no file, so the later
        // count of Python trees is short as well.
        EXPECT_EQ(error, "");
        if (!error.empty()) return error;
        const std::string raw = MessageFileText(*message);
        // The number is the count of files so far, written0.eml first. Both uses of it must come
        // before the push_back.
        const std::string file = profile_.file("written" + std::to_string(files_.size()) + ".eml");
        profile_.write("written" + std::to_string(files_.size()) + ".eml", raw);
        files_.push_back(file);
        return test::ReaderTree(raw);
    }

    test::TempDir profile_;
    std::string saved_;
    TMailAccount account_;
    std::vector<std::string> files_;
};

// Each case has one expected tree that serves both readers. Our reader is checked while the files
// are being written, Python's afterwards in a single run.
TEST_F(OutgoingMessageTest, EveryLayoutReadsBackAsExpectedByBothReaders) {
    struct Case {
        const char* name;
        OutgoingMail mail;
        std::string expected; // after the Subject, From and To lines
    };
    std::vector<Case> cases;
    // The doubled backslash puts the two characters \n into the expected text, the form in which
    // the tree shows a line break inside a part.
    cases.push_back({"plain", Mail("Plain", "Hello Bob,\r\nsee you."),
                     "text/plain charset=utf-8 cte=7bit text=\"Hello Bob,\\nsee you.\"\n"});
    cases.push_back({"plain in ISO-8859-15, the euro sign included", Mail("Preis: 5 €", "Grüße, 5 €"),
                     "text/plain charset=iso-8859-15 cte=quoted-printable text=\"Grüße, 5 €\"\n"});
    // The index follows the order of the push_back calls, so a case inserted further up would move
    // this mode to another mail. Mode 0 gives ISO-8859-15 here, a set that has the euro sign.
    cases[1].mail.CharsetMode = 0;
    cases.push_back({"mode 0 with letters ISO-8859-15 lacks", Mail("Łódź", "Łódź"),
                     "text/plain charset=utf-8 cte=quoted-printable text=\"Łódź\"\n"});
    // The same mode falls back to UTF-8 here, since Ł and ź have no place in ISO-8859-15.
    cases[2].mail.CharsetMode = 0;
    {
        OutgoingMail mail = Mail("Bericht", "see attached");
        // The attachment field is a list with "; " after each path, the last one included. The
        // empty entry at its end adds no part.
        mail.AttachmentText = Path("Bericht März.pdf") + "; ";
        cases.push_back(
            {"plain with an attachment of a non-ASCII name", mail,
             "multipart/mixed\n"
             "  text/plain charset=utf-8 cte=7bit text=\"see attached\"\n"
             "  application/octet-stream cte=base64 disposition=attachment filename=Bericht März.pdf "
             "sha256=" +
                 Sha("Bericht März.pdf") + "\n"});
    }
    // A line of 100 characters makes the plain part quoted-printable though it is pure ASCII. The
    // HTML part beside it stays 7bit, so the encoding is chosen part by part.
    const std::string longLine(100, 'x');
    {
        OutgoingMail mail = Mail("Html", "Hi\r\n" + longLine);
        mail.IsHtml = true;
        mail.HtmlBody.SetText("<p>Hi</p>");
        cases.push_back({"HTML alone", mail,
                         "multipart/alternative\n"
                         "  text/plain charset=utf-8 cte=quoted-printable text=\"Hi\\n" +
                             longLine +
                             "\"\n"
                             "  text/html charset=utf-8 cte=7bit text=\"<p>Hi</p>\"\n"});
    }
    {
        // With a picture and no attachment the root is multipart/related, and no plain text part
        // is written. The file URL in the HTML turns into cid:image00, which must match the
        // picture's Content-ID <image00>.
        OutgoingMail mail = Mail("Pictures", "Hi");
        mail.IsHtml = true;
        mail.HtmlBody.SetText("<p><img src=\"file://" + Path("Pic.GIF") + "\"></p>");
        mail.RelatedFiles.Add(Path("Pic.GIF"));
        cases.push_back({"HTML with a picture", mail,
                         "multipart/related type=text/html\n"
                         "  text/html charset=utf-8 cte=7bit text=\"<p><img src=\\\"cid:image00\\\"></p>\"\n"
                         "  image/gif cte=base64 disposition=inline filename=Pic.GIF cid=<image00> sha256=" +
                             Sha("Pic.GIF") + "\n"});
    }
    {
        // With an attachment and no picture the HTML goes straight into the multipart/mixed, again
        // without a plain text part.
        OutgoingMail mail = Mail("Attached", "Hi");
        mail.IsHtml = true;
        mail.HtmlBody.SetText("<p>Hi</p>");
        mail.AttachmentText = Path("report.pdf") + "; ";
        cases.push_back(
            {"HTML with an attachment", mail,
             "multipart/mixed\n"
             "  text/html charset=utf-8 cte=7bit text=\"<p>Hi</p>\"\n"
             "  application/octet-stream cte=base64 disposition=attachment filename=report.pdf sha256=" +
                 Sha("report.pdf") + "\n"});
    }
    {
        // The deepest layout: mixed holds related, which holds alternative, and the type parameter
        // of related names its first child. CharsetMode 0 affects the plain part, while the HTML
        // stays UTF-8. The picture's name is expected in lower case here, unlike in the case with
        // a picture alone.
        OutgoingMail mail = Mail("Both", "Grüße");
        mail.IsHtml = true;
        mail.CharsetMode = 0;
        mail.HtmlBody.SetText("<p>Grüße<img src='" + Path("Pic.GIF") + "'></p>");
        mail.RelatedFiles.Add(Path("Pic.GIF"));
        mail.AttachmentText = Path("report.pdf") + "; " + Path("notes.txt") + "; ";
        cases.push_back(
            {"HTML with a picture and attachments", mail,
             "multipart/mixed\n"
             "  multipart/related type=multipart/alternative\n"
             "    multipart/alternative\n"
             "      text/plain charset=iso-8859-15 cte=quoted-printable text=\"Grüße\"\n"
             "      text/html charset=utf-8 cte=quoted-printable text=\"<p>Grüße<img "
             "src='cid:image00'></p>\"\n"
             "    image/gif cte=base64 disposition=inline filename=pic.gif cid=<image00> sha256=" +
                 Sha("Pic.GIF") +
                 "\n"
                 "  application/octet-stream cte=base64 disposition=attachment filename=report.pdf "
                 "sha256=" +
                 Sha("report.pdf") +
                 "\n"
                 "  application/octet-stream cte=base64 disposition=attachment filename=notes.txt "
                 "sha256=" +
                 Sha("notes.txt") + "\n"});
    }
    {
        OutgoingMail mail = Mail("Eleven", "Hi");
        mail.IsHtml = true;
        std::string html, expectedHtml, expectedParts;
        for (int i = 0; i <= 10; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            mail.RelatedFiles.Add(Path(name));
            html += "<img src=\"file://" + Path(name) + "\">";
            // The id is "image0" plus the plain index without padding, so picture 10 gets
            // image010. The expected parts follow the order of RelatedFiles.
            expectedHtml += "<img src=\\\"cid:image0" + std::to_string(i) + "\\\">";
            expectedParts += "  image/jpeg cte=base64 disposition=inline filename=" + name + " cid=<image0" +
                             std::to_string(i) + "> sha256=" + Sha(name) + "\n";
        }
        mail.HtmlBody.SetText(html);
        cases.push_back({"eleven pictures", mail,
                         "multipart/related type=text/html\n"
                         "  text/html charset=utf-8 cte=quoted-printable text=\"" +
                             expectedHtml + "\"\n" + expectedParts});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string header =
            "Subject: " + c.mail.Subject + "\nFrom: Ann Owner <ann@example.org>\nTo: bob@example.org\n";
        EXPECT_EQ(Built(c.mail), header + c.expected);
    }
    const std::vector<std::string> python = test::PythonTrees(files_);
    // Has to stop the test, as the loop below indexes the trees by case and would run past the end
    // of a shorter list.
    ASSERT_EQ(python.size(), cases.size()) << "python3 did not read every file";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string header = "Subject: " + cases[i].mail.Subject +
                                   "\nFrom: Ann Owner <ann@example.org>\nTo: bob@example.org\n";
        EXPECT_EQ(python[i], header + cases[i].expected);
    }
}

// The first mail has one file that goes into the archive and one that is attached as it is. In the
// second both files stay out of the archive, so no archive part appears although zipping is asked
// for.
TEST_F(OutgoingMessageTest, ZippedAndDoNotZipAttachments) {
    OutgoingMail zipped = Mail("Zipped", "Hi");
    zipped.ZipAttachments = true;
    zipped.AttachmentText = Path("notes.txt") + "; " + Path("report.pdf") + "; ";
    const std::string tree = Built(zipped);
    // The path is relative to the profile. The archive is made during the build, so its hash can
    // be taken only after Built has returned.
    const std::string archive = "temp/ZoraMail_Attachments.zip";
    EXPECT_EQ(tree,
              "Subject: Zipped\nFrom: Ann Owner <ann@example.org>\nTo: bob@example.org\n"
              "multipart/mixed\n"
              "  text/plain charset=utf-8 cte=7bit text=\"Hi\"\n"
              "  application/octet-stream cte=base64 disposition=attachment "
              "filename=ZoraMail_Attachments.zip sha256=" +
                  Sha(archive) +
                  "\n"
                  "  application/octet-stream cte=base64 disposition=attachment filename=report.pdf sha256=" +
                  Sha("report.pdf") + "\n");

    OutgoingMail excluded = Mail("Not zipped", "Hi");
    excluded.ZipAttachments = true;
    excluded.AttachmentText = Path("p1.jpg") + "; " + Path("report.pdf") + "; ";
    EXPECT_EQ(Built(excluded),
              "Subject: Not zipped\nFrom: Ann Owner <ann@example.org>\nTo: bob@example.org\n"
              "multipart/mixed\n"
              "  text/plain charset=utf-8 cte=7bit text=\"Hi\"\n"
              "  application/octet-stream cte=base64 disposition=attachment filename=p1.jpg sha256=" +
                  Sha("p1.jpg") +
                  "\n"
                  "  application/octet-stream cte=base64 disposition=attachment filename=report.pdf "
                  "sha256=" +
                  Sha("report.pdf") + "\n");
    const std::vector<std::string> python = test::PythonTrees(files_);
    ASSERT_EQ(python.size(), 2u);
    // The second mail's Python tree is counted but not compared.
    EXPECT_EQ(python[0], tree);
}

// Checks the two results of one build against each other: the record for the store keeps fields as
// the user typed them, while the message carries the cleaned header lines.
TEST_F(OutgoingMessageTest, TheRecordAndTheHeaderFields) {
    OutgoingMail mail = Mail("Grüße", "Hi");
    mail.ToText = "bob@example.org; \"Carl C\" <carl@example.org>";
    mail.CcText = "cc1@example.org;; cc2@example.org";
    mail.BccText = "hidden@example.org";
    // This has the form of a store id, a number, a dash and the Message-ID. The headers expected
    // below carry just the part after the dash.
    mail.References = "46000.25-<orig@example.net>";
    mail.AttachmentText = Path("report.pdf") + "; ";
    mail.IsHtml = true;
    mail.HtmlBody.SetText("<img src=\"" + Path("Pic.GIF") + "\">");
    mail.RelatedFiles.Add(Path("Pic.GIF"));
    // The record keeps the 5, while the header for it is "X-Priority: 1"; the two scales must not
    // be mixed up.
    mail.Priority = 5;
    mail.WantReceipt = true;
    account_.ReplyToAddress = "replies@example.org";
    std::unique_ptr<TIdMessage> message;
    TMailFile record;
    ASSERT_EQ(BuildOutgoingMessage(mail, account_, message, record), "");
    EXPECT_EQ(record.Subject, "Grüße");
    EXPECT_EQ(record.ToAddress, mail.ToText);
    EXPECT_EQ(record.From, "ann@example.org");
    EXPECT_EQ(record.Account, "Work");
    EXPECT_EQ(record.SyncState, 3);
    // The record's Cc begins with the Bcc text, then "; " and the Cc text as typed, doubled
    // separator included. The Cc header drops the empty entry and leaves the hidden address out.
    EXPECT_EQ(record.Cc, "hidden@example.org; cc1@example.org;; cc2@example.org");
    EXPECT_EQ(record.Priority, 5);
    EXPECT_TRUE(record.IsHtml);
    // Pictures come before attachments, with the picture's name in lower case.
    EXPECT_EQ(record.Attachments, (std::vector<std::string>{"pic.gif", "report.pdf"}));
    // The sum of the file sizes: 9 bytes of Pic.GIF and 3000 of report.pdf.
    EXPECT_EQ(record.EndPos, 9 + 3000);
    // The record's Id is the store's: a day count, "-", then the Message-ID.
    const std::string messageId = TextAfterDash(record.Id);
    EXPECT_TRUE(std::regex_match(messageId, std::regex("<[0-9a-f]{32}@example\\.org>"))) << messageId;
    EXPECT_TRUE(std::regex_match(record.Id.substr(0, record.Id.find('-')), std::regex("[0-9]+(\\.[0-9]+)?")));

    const std::string raw = MessageFileText(*message);
    // Each line is looked for with a line break on both sides, so it must be a complete header
    // line and not the start of a longer or folded one.
    for (const std::string& line :
         {"Message-ID: " + messageId, std::string("References: <orig@example.net>"),
          std::string("In-Reply-To: <orig@example.net>"), std::string("X-Priority: 1"),
          std::string("Disposition-Notification-To: ann@example.org"),
          std::string("Reply-To: replies@example.org"), std::string("Cc: cc1@example.org, cc2@example.org"),
          std::string("To: bob@example.org, \"Carl C\" <carl@example.org>")})
        EXPECT_NE(raw.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << raw;
    // The Bcc address stays out of the written text, but the message object still holds it in its
    // BccList.
    EXPECT_EQ(raw.find("Bcc:"), std::string::npos);
    EXPECT_EQ(message->BccList.Count(), 1u);
    // Two ids are never the same.
    std::unique_ptr<TIdMessage> second;
    TMailFile other;
    OutgoingMail again = Mail("again", "Hi");
    ASSERT_EQ(BuildOutgoingMessage(again, account_, second, other), "");
    EXPECT_NE(TextAfterDash(other.Id), messageId);
    // A new mail answers nothing.
    const std::string fresh = MessageFileText(*second);
    EXPECT_EQ(fresh.find("In-Reply-To:"), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("References:"), std::string::npos) << fresh;
}

TEST_F(OutgoingMessageTest, AMissingFileFailsTheBuildNamingIt) {
    // Each case gives the file lists and the exact error text, which must name the file at fault.
    // The first puts the missing file behind an existing one and an empty entry, so the check has
    // to go through the whole list.
    struct Case {
        const char* name;
        std::string attachments;
        std::vector<std::string> related;
        std::string error;
    };
    const Case cases[] = {
        {"an attachment among others",
         Path("report.pdf") + "; ; " + Path("gone.pdf") + "; ",
         {},
         "Could not add attachments (the file \"" + Path("gone.pdf") + "\" does not exist)"},
        {"a folder",
         profile_.path() + "; ",
         {},
         "Could not add attachments (\"" + profile_.path() + "\" is not a file)"},
        {"a picture the HTML shows",
         "",
         {Path("gone.gif")},
         "Failure by creating the mailbody (the file \"" + Path("gone.gif") +
             "\" cannot be read: No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = Mail("x", "y");
        mail.AttachmentText = c.attachments;
        mail.IsHtml = true;
        // All cases show the missing picture in the HTML, but only the last lists it in
        // RelatedFiles. The other two fail on their attachments, with a different opening to the
        // message.
        mail.HtmlBody.SetText("<img src=\"" + Path("gone.gif") + "\">");
        mail.RelatedFiles = StringList(c.related);
        std::unique_ptr<TIdMessage> message;
        TMailFile record;
        EXPECT_EQ(BuildOutgoingMessage(mail, account_, message, record), c.error);
    }
}

// With the setting on, the footer goes under a text that is not empty and does not already hold
// its words in any letter case.
TEST_F(OutgoingMessageTest, TheFooterOnceAndOnlyWhenAsked) {
    ChangeSettings([](Settings& s) { s.AddSignature = true; });
    struct Case {
        const char* name;
        std::string text;
        bool footer;
    };
    const Case cases[] = {
        {"a text", "Hi", true},
        {"an empty text", "", false},
        {"a text with the footer in another case", "sent BY zora-MAIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = Mail("f", c.text);
        std::unique_ptr<TIdMessage> message;
        TMailFile record;
        ASSERT_EQ(BuildOutgoingMessage(mail, account_, message, record), "");
        // The full block is searched for, with the blank line and 34 dashes. The words typed by
        // the user in the third case therefore do not count as a footer.
        const std::string footer = "\r\n\r\n" + std::string(34, '-') + "\r\nSent by Zora-Mail\r\n";
        EXPECT_EQ(message->Body.Text().find(footer) != std::string::npos, c.footer) << message->Body.Text();
    }
}

TEST_F(OutgoingMessageTest, PlainTextIsWrappedForSendingWhenAsked) {
    const std::string text = "one two three four five six seven";
    EXPECT_EQ(PlainTextForSending(text).Text(), text + "\r\n");
    ChangeSettings([](Settings& s) {
        s.AutoLineBreak = true;
        s.LineBreakColumn = "10";
    });
    // Words stay whole and the break comes after a blank: "one two three " has 14 characters and
    // passes column 10 because "three" is not split, while "four five " has exactly 10. The blank
    // stays at the end of the broken line. With the setting off, the text above just gained a line
    // end.
    EXPECT_EQ(PlainTextForSending(text).Text(), "one two three \r\nfour five \r\nsix seven\r\n");
}

TEST(InlinePictures, OnlyWholeAttributeValuesAreReplaced) {
    StringList related({"/p/a.gif", "/P/A.GIF", "/p/unused.gif", "/p/b c.gif", "C:\\Pics\\A.GIF"});
    const std::string html =
        "<img src=\"file:///p/a.gif\"><img src='/p/a.gif.bak'><a href=/p/a.gif>/p/a.gif</a>"
        "<img src=\"file:///p/b%20c.gif\"><img SRC = \"file:///C:/Pics/A.GIF\">"
        "<!-- <img src=\"/p/unused.gif\"> -->";
    // The call also changes related, which is checked next. Once the duplicate is gone the list
    // has four entries, so "/p/b c.gif" has index 2 and the drive path index 3, giving image02 and
    // image03. Removing the unused entry instead of emptying it would shift those numbers away
    // from the ids already in the HTML.
    EXPECT_EQ(LinkInlinePictures(html, related),
              "<img src=\"cid:image00\"><img src='/p/a.gif.bak'><a href=cid:image00>/p/a.gif</a>"
              "<img src=\"cid:image02\"><img SRC = \"cid:image03\">"
              "<!-- <img src=\"/p/unused.gif\"> -->");
    // The second entry differed only in case and went; the unused one is emptied, keeping its place.
    EXPECT_EQ(related.Lines(), (std::vector<std::string>{"/p/a.gif", "", "/p/b c.gif", "C:\\Pics\\A.GIF"}));
    EXPECT_EQ(InlineContentId(10), "image010");
}

} // namespace
} // namespace zora
