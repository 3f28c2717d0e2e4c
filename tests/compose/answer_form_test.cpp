/*
 * Builds replies, forwards, repeated and new mails and checks their page, recipients, subject and
 * attachments. File reads a sample mail, parses it and puts it into the store; Build then hands
 * its index record, the account, a template and the current settings to BuildAnswerForm, which has
 * to find the text in the store again. A mail must therefore be stored before a form that quotes
 * it is built. Recipient rules and the small text helpers are tested directly, without a stored
 * mail.
 */
#include "compose/answer_form.h"
#include "compose/answer_page.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/message_tables.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/stored_attachments.h"
#include "store/stored_message.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "tests/tools/mime_dump_json.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

// Keeps the messages about attachments that could not be saved, in the order of the calls.
struct Report final : AttachmentSaveReport {
    std::vector<std::string> texts;
    void CouldNotSave(const std::string& text) override { texts.push_back(text); }
};

// Counts matches that do not overlap, since the search goes on behind the last one: "aa" is found
// twice in "aaaa". The searched text must not be empty, because the position would then stand
// still.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t pos = 0; (pos = text.find(what, pos)) != std::string::npos; pos += what.size())
        ++n;
    return n;
}

class AnswerFormTest : public test::StoreTest {
protected:
    // The base class sets up first, as the lines after it work in its user folder. That path is
    // joined by plain concatenation, so it has to end with a separator for "temp" to lie inside
    // it.
    void SetUp() override {
        StoreTest::SetUp();
        BuildMessageTable();
        OpenMailFileStream();
        fs::create_directories(UserFolder + "temp");
        account_.Name = "Acc";
        account_.DisplayName = "Ann Owner";
        account_.Address = "ann@example.org";
    }

    // A mail of tests/data filed in the store, with the index fields the
    // save thread would give it.
    TMailFile File(const std::string& relative, const std::string& from, const std::string& to,
                   const std::string& cc = "") {
        // Dot-stuffing doubles a dot at the start of a line, as mail transfer does, so ".x"
        // becomes "..x". Parser and store both get this form of the text.
        const std::string stuffed =
            test::DotStuffed(ReadFileToString(test::SourceDir() + "/tests/data/" + relative));
        TIdMessage message;
        // Set before the message is loaded, so that the folder is known when parsing comes to an
        // attachment.
        message.SetAttachmentTempDirectory(UserFolder + "temp");
        std::istringstream in(stuffed);
        message.LoadFromStream(in);
        TMailFile record;
        // The path is part of the id, so two sample mails in one test do not share an id.
        record.Id = "46000-<" + relative + ">";
        record.Subject = "Subject of " + relative;
        record.From = from;
        record.ToAddress = to;
        record.Cc = cc;
        record.Account = "Acc";
        StoreMessage(record, message, stuffed);
        return record;
    }

    // The template is a pointer so that null, no template given, differs from an empty text. The
    // settings are read at the call, so a ChangeSettings just before it takes effect.
    AnswerForm Build(AnswerMode mode, const TMailFile& mail, const std::string* tmpl = nullptr) {
        return BuildAnswerForm(mode, mail, account_, tmpl, *CurrentSettings(), "temp/ZEditor0.html", report_);
    }

    TMailAccount account_;
    Report report_;
};

TEST_F(AnswerFormTest, QuotingOfAnHtmlNewsletterPrefixesEveryLineStart) {
    const TMailFile mail =
        File("preview/newsletter.eml", "News <news@mailer.example.com>", "ann@example.org");
    struct Case {
        const char* name;
        std::string tmpl;
        std::string prefix; // as it stands in the page
    };
    // The macro without braces quotes with ">>", escaped for the page. A prefix in braces goes in
    // as it is and may hold markup.
    const Case cases[] = {
        {"built-in reply template", BuiltInTemplateText(AnswerMode::Reply), "&gt;&gt;"},
        {"custom raw prefix", "[%HTML%][%QuotedText{<b>|</b> }%]", "<b>|</b> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnswerForm form = Build(AnswerMode::Reply, mail, &c.tmpl);
        // every p, td, div and br start of the quoted mail carries the prefix
        const std::regex lineStart("<(p|td|div|br|h1|pre)\\b[^>]*>", std::regex::icase);
        // Line breaks are removed so that the prefix can be looked for directly behind a tag.
        const std::string page = std::regex_replace(form.Page, std::regex("\r\n"), "");
        // The search begins at the mail's first known words, which leaves out the tags of the
        // template above the quote.
        const std::size_t bodyStart = page.find("Spring sale");
        ASSERT_NE(bodyStart, std::string::npos);
        std::size_t quoteEnd = page.rfind("<BR></P></body>"); // the template's own line end
        // A template without that ending puts nothing behind the quote, so the whole rest of the
        // page is searched.
        if (quoteEnd == std::string::npos) quoteEnd = page.size();
        int starts = 0;
        for (auto it = std::sregex_iterator(page.begin() + bodyStart, page.begin() + quoteEnd, lineStart);
             it != std::sregex_iterator(); ++it) {
            ++starts;
            // The iterator counts from bodyStart, so that is added back: with bodyStart 500, a
            // "<br>" at 20 ends at 524.
            const std::size_t after = static_cast<std::size_t>(it->position() + it->length()) + bodyStart;
            EXPECT_EQ(page.compare(after, c.prefix.size(), c.prefix), 0) << it->str();
        }
        // Without a minimum the loop would also pass on a page in which it finds no tags.
        EXPECT_GT(starts, 8);
        EXPECT_EQ(page.find("[%"), std::string::npos) << "no macro is left";
        EXPECT_EQ(page.find("<body", bodyStart), std::string::npos) << "only the mail's body is quoted";
    }
}

TEST_F(AnswerFormTest, FormatTable) {
    const TMailFile html = File("preview/newsletter.eml", "news@mailer.example.com", "ann@example.org");
    const TMailFile plain =
        File("corpora/mime/cpython/msg_01.txt", "bbb@ddd.com (John X. Doe)", "bbb@zzz.org");
    struct Case {
        int replyFormat;
        bool htmlMail;
        std::string tmpl;
        bool expected;
    };
    // Format 0 gives HTML, 1 gives plain text and 2 follows the mail being answered. A template
    // that begins with [%HTML%] overrides this, as the last two rows show for a plain mail.
    const Case cases[] = {
        {0, true, "", true},           {0, false, "", true},
        {1, true, "", false},          {1, false, "", false},
        {2, true, "", true},           {2, false, "", false},
        {1, false, "[%HTML%]x", true}, {2, false, "[%HTML%][%QuotedText%]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.replyFormat << " html " << c.htmlMail << " " << c.tmpl);
        ChangeSettings([&](Settings& s) { s.ReplyFormat = c.replyFormat; });
        EXPECT_EQ(Build(AnswerMode::Reply, c.htmlMail ? html : plain, &c.tmpl).Html, c.expected);
    }
    // ReplyFormat is still 2 from the last row, so a result that changes between the two rounds
    // comes from NewMessageFormat.
    for (int format : {0, 1}) {
        ChangeSettings([&](Settings& s) { s.NewMessageFormat = format; });
        EXPECT_EQ(Build(AnswerMode::New, TMailFile{}).Html, format == 0);
    }
}

TEST_F(AnswerFormTest, QuotingOfPlainText) {
    const TMailFile mail =
        File("corpora/mime/cpython/msg_01.txt", "bbb@ddd.com (John X. Doe)", "bbb@zzz.org");
    struct Case {
        std::string tmpl, expectedBody;
    };
    // The mail's text is an empty line, "Hi,", another empty line and the question. That makes
    // four prefixes and four <BR>; the end of the last line does not open a further quoted line.
    // The "> " in braces stays unescaped.
    const Case cases[] = {
        {"[%QuotedText%]", "&gt;&gt;<BR>&gt;&gt;Hi,<BR>&gt;&gt;<BR>&gt;&gt;Do you like this message?<BR>"},
        {"[%Text%]", "<BR>Hi,<BR><BR>Do you like this message?<BR>"},
        {"[%QuotedText{> }%]", "> <BR>> Hi,<BR>> <BR>> Do you like this message?<BR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        // The leading macro makes an HTML page out of this plain mail whatever the reply setting,
        // so the expected <BR> marks apply.
        const std::string tmpl = "[%HTML%]" + c.tmpl;
        const AnswerForm form = Build(AnswerMode::Reply, mail, &tmpl);
        const std::string page = std::regex_replace(form.Page, std::regex("\r\n"), "");
        EXPECT_NE(page.find(c.expectedBody), std::string::npos) << page;
    }
}

TEST_F(AnswerFormTest, QuoteMacrosFromTheMailAreNotExpandedAgain) {
    const std::string path = UserFolder + "macro.eml";
    WriteStringToFile("From: eve@example.net\r\nTo: ann@example.org\r\nSubject: x\r\n\r\n"
                      "see [%QuotedText%] and [%Text%] and [%QuotedText{!}%]\r\n",
                      path);
    TIdMessage message;
    const std::string stuffed = test::DotStuffed(ReadFileToString(path));
    std::istringstream in(stuffed);
    message.LoadFromStream(in);
    TMailFile mail;
    mail.Id = "46000-<macro>";
    mail.From = "eve@example.net";
    mail.Subject = "[%QuotedText%] in the subject";
    mail.ToAddress = "ann@example.org";
    StoreMessage(mail, message, stuffed);
    // Subject and body both come from the mail and both contain macros, so the two ways into the
    // page are covered by one template.
    const std::string tmpl = "[%HTML%]Subject: [%Subject%]|[%QuotedText%]";
    const AnswerForm form = Build(AnswerMode::Reply, mail, &tmpl);
    // The percent sign is doubled, so the text stays visible but no longer reads as a macro.
    EXPECT_NE(form.Page.find("Subject: [%%QuotedText%] in the subject|"), std::string::npos) << form.Page;
    EXPECT_NE(form.Page.find("see [%%QuotedText%] and [%%Text%] and [%%QuotedText{!}%]"), std::string::npos)
        << form.Page;
    // Expanding one of the mail's macros would insert the body again and with it a second "see ".
    EXPECT_EQ(Count(form.Page, "see "), 1);
}

TEST_F(AnswerFormTest, RecipientsOfReplyAndReplyAll) {
    struct Case {
        const char* name;
        AnswerMode mode;
        std::string from, replyTo, to, cc;
        std::string expectedTo, expectedCc;
    };
    const Case cases[] = {
        {"reply goes to the sender", AnswerMode::Reply, "Bob <Bob@Example.net>", "", "ann@example.org",
         "carl@example.net", "bob@example.net", ""},
        {"reply goes to Reply-To", AnswerMode::Reply, "Bob <bob@example.net>", "List <list@example.net>",
         "ann@example.org", "", "list@example.net", ""},
        {"reply all: Cc, own address dropped", AnswerMode::ReplyAll, "bob@example.net", "", "ann@example.org",
         "Carl <carl@example.net>; Ann <ANN@example.org>; dora@example.net", "bob@example.net",
         "carl@example.net; dora@example.net; "},
        {"reply all: another recipient joins the Cc", AnswerMode::ReplyAll, "bob@example.net", "",
         "Team <team@example.net>", "carl@example.net", "bob@example.net",
         "carl@example.net; team@example.net; "},
        {"reply all: a Cc of only separators is none", AnswerMode::ReplyAll, "bob@example.net", "",
         "ann@example.org", "; ", "bob@example.net", ""},
        {"reply all: \";\" alone", AnswerMode::ReplyAll, "bob@example.net", "", "ann@example.org", ";",
         "bob@example.net", ""},
        {"reply all: the sender is not copied", AnswerMode::ReplyAll, "bob@example.net", "",
         "ann@example.org", "bob@example.net;carl@example.net", "bob@example.net", "carl@example.net; "},
        {"forward goes to nobody", AnswerMode::Forward, "bob@example.net", "", "ann@example.org",
         "carl@example.net", "", ""},
        {"send again keeps recipient and Cc", AnswerMode::SendAgain, "ann@example.org", "", "bob@example.net",
         "Carl <carl@example.net>", "bob@example.net", "carl@example.net; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMailFile mail;
        mail.From = c.from;
        mail.ReplyTo = c.replyTo;
        mail.ToAddress = c.to;
        mail.Cc = c.cc;
        TTemplate tmpl;
        const AnswerAddresses a = AnswerRecipients(c.mode, mail, account_.Address, tmpl, false);
        EXPECT_EQ(a.To, c.expectedTo);
        EXPECT_EQ(a.Cc, c.expectedCc);
        // The Cc and Bcc fields are to be shown just when there is something in them; the empty
        // template adds nothing here.
        EXPECT_EQ(a.ShowCcBcc, !c.expectedCc.empty());
    }
    TMailFile mail;
    mail.From = "bob@example.net";
    mail.Cc = "carl@example.net";
    TTemplate tmpl;
    tmpl.CC = "x@example.net";
    tmpl.BCC = "y@example.net";
    const AnswerAddresses a = AnswerRecipients(AnswerMode::ReplyAll, mail, account_.Address, tmpl, false);
    EXPECT_EQ(a.Cc, "carl@example.net; x@example.net");
    EXPECT_EQ(a.Bcc, "y@example.net");
    EXPECT_TRUE(a.ShowCcBcc);
}

TEST_F(AnswerFormTest, ReplyToHeaderOfAStoredMailIsUsed) {
    const std::string path = UserFolder + "rt.eml";
    WriteStringToFile("From: bob@example.net\r\nReply-To: List <list@example.net>\r\nTo: ann@example.org\r\n"
                      "Subject: hi\r\n\r\nbody\r\n",
                      path);
    TIdMessage message;
    const std::string stuffed = test::DotStuffed(ReadFileToString(path));
    std::istringstream in(stuffed);
    message.LoadFromStream(in);
    // ReplyTo is left empty in the record on purpose for this case: the expected address can come
    // just from the header of the stored mail.
    TMailFile mail;
    mail.Id = "46000-<rt>";
    mail.From = "bob@example.net";
    mail.Subject = "hi";
    mail.Account = "Acc";
    StoreMessage(mail, message, stuffed);
    const AnswerForm form = Build(AnswerMode::Reply, mail);
    EXPECT_EQ(form.Addresses.To, "list@example.net");
    EXPECT_EQ(form.Subject, "Re: hi");
    EXPECT_EQ(form.ReplyToId, "46000-<rt>");
    EXPECT_EQ(form.AnsweredMail.Id, "46000-<rt>");
    EXPECT_EQ(form.Account, "Acc");
}

TEST_F(AnswerFormTest, ForwardAttachesTheMailsAttachmentsAgain) {
    TMailFile mail = File("corpora/mime/cpython/msg_45.txt", "bob@example.net", "ann@example.org");
    // File does not fill in the number of attachments, so it is set here.
    mail.AttachmentCount = 1;
    const AnswerForm form = Build(AnswerMode::Forward, mail);
    // Stops at an empty list, on which the loop below would pass without checking a file.
    ASSERT_GE(form.Attachments.Count(), 1u);
    for (const std::string& file : form.Attachments) {
        EXPECT_EQ(fs::path(file).parent_path(), fs::path(UserFolder + "temp"));
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    EXPECT_EQ(form.Subject, "Fw: " + mail.Subject);
    // A forwarded mail keeps no link to its source: both the reply id and the answered mail stay
    // empty, where a reply fills them.
    EXPECT_TRUE(form.ReplyToId.empty());
    EXPECT_TRUE(form.AnsweredMail.Id.empty());
    EXPECT_TRUE(form.Addresses.To.empty());
}

TEST_F(AnswerFormTest, SendAgainKeepsTheMailAsItWas) {
    TMailFile mail =
        File("corpora/mime/cpython/msg_20.txt", "ann@example.org", "bbb@zzz.org", "ccc@zzz.org; ddd@zzz.org");
    const AnswerForm form = Build(AnswerMode::SendAgain, mail);
    EXPECT_EQ(form.Subject, mail.Subject);
    EXPECT_EQ(form.Addresses.To, "bbb@zzz.org");
    EXPECT_EQ(form.Addresses.Cc, "ccc@zzz.org; ddd@zzz.org; ");
    EXPECT_TRUE(form.ReplyToId.empty());
    // Sending again is no reply, so there is no reply id, but the form still knows which mail it
    // came from, unlike a forward.
    EXPECT_EQ(form.AnsweredMail.Id, mail.Id);
    EXPECT_NE(form.Page.find("Do you like this message?"), std::string::npos);
    EXPECT_EQ(form.Page.find("~ ~ ~"), std::string::npos) << "no template";
}

TEST_F(AnswerFormTest, BuiltInTemplatesComeFromTheProfileWhenSaved) {
    // These checks of the default texts have to come before the save below, because a saved file
    // takes the place of the default.
    EXPECT_NE(BuiltInTemplateText(AnswerMode::Reply)
                  .find("[%NewSubject{Re: [%Subject%]}%]\r\n\r\n\r\n[%QuotedText%]"),
              std::string::npos);
    EXPECT_TRUE(BuiltInTemplateText(AnswerMode::Forward).ends_with("[%Text%]"));
    EXPECT_EQ(BuiltInTemplateText(AnswerMode::New), "");
    SaveUtf16LeTextFile(UserFolder + "ReplyTemplate.dat", {"Hello", "[%QuotedText%]"});
    // The lines of the file are joined with CRLF, with none after the last.
    EXPECT_EQ(BuiltInTemplateText(AnswerMode::Reply), "Hello\r\n[%QuotedText%]");
}

TEST_F(AnswerFormTest, NewMailTakesOnlyExistingAttachmentsAndABodyAsPlainText) {
    const std::string file = UserFolder + "a b.txt";
    WriteStringToFile("x", file);
    const std::string missing = UserFolder + "missing.txt";
    const auto settings = CurrentSettings();
    // The list is split at semicolons and the blanks around a name are dropped. The blank inside
    // "a b.txt" stays, and the path without a file is left out.
    AnswerForm form = BuildNewMailForm(account_, "Bob <Bob@Example.net>", "Hi", "",
                                       missing + ";   " + file + "; ", *settings);
    ASSERT_EQ(form.Attachments.Count(), 1u);
    EXPECT_EQ(form.Attachments[0], file);
    EXPECT_EQ(form.Addresses.To, "bob@example.net");
    EXPECT_EQ(form.Subject, "Hi");
    EXPECT_EQ(form.Account, "Acc");
    // The body is escaped and its line end becomes <BR>. Its macro stays exactly as typed, without
    // the doubled percent sign that quoted mails get.
    form = BuildNewMailForm(account_, "", "", "1 < 2\r\n[%OwnMail%]", "", *settings);
    EXPECT_NE(form.Page.find("1 &lt; 2<BR>"), std::string::npos) << form.Page;
    EXPECT_NE(form.Page.find("[%OwnMail%]"), std::string::npos) << "a body is no template";
}

// The tag is found in any mix of case and with attributes. Text without a body tag comes back
// whole, a missing end tag means up to the end, and a start tag that is cut off gives nothing.
TEST(BodyInnerHtml, Cases) {
    EXPECT_EQ(BodyInnerHtml("<html><BODY class=x>in<p>side</Body></html>"), "in<p>side");
    EXPECT_EQ(BodyInnerHtml("no body"), "no body");
    EXPECT_EQ(BodyInnerHtml("<body>open"), "open");
    EXPECT_EQ(BodyInnerHtml("<body"), "");
}

TEST(QuoteIntoPage, AnUnclosedPrefixMacroStays) {
    // Without a closing brace there is no telling where the prefix ends, so the text is left
    // unchanged and the quote is not inserted.
    EXPECT_EQ(QuoteIntoPage("a [%QuotedText{> b", "x", true), "a [%QuotedText{> b");
    // Here the brace is closed but the text ends before "%]"; the macro is still replaced.
    EXPECT_EQ(QuoteIntoPage("[%QuotedText{> }", "x", true), "x") << "no slicing past the end";
}

} // namespace
} // namespace zora
