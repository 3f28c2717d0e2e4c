/*
 * Template texts are expanded against a fixed account and mail, and the resulting TTemplate is
 * checked. Plain macros are replaced in the text, while others leave the text and fill fields such
 * as CC, NewSubject or Attachments. The tests pin down where a brace macro ends, which inserted
 * values are scanned again for macros, and how deep files may load one another. The fixture points
 * the global UserFolder at a temporary folder during each test and puts the old value back
 * afterwards.
 */
#include "compose/template_expander.h"
#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Tests may change account_ and mail_ before they call Expand, because googletest builds a new
// fixture object for each test.
class ExpandTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserFolder;
        // The closing slash is needed: templates write "[%UserPath%]sig.txt" with no separator of
        // their own.
        UserFolder = folder_.path() + "/";
        account_.DisplayName = "Ann Owner";
        account_.Address = "ann@example.org";
        account_.Signature = {"-- ", "Ann"};
        // The capitals in the address are deliberate. [%From%] must return them as stored, while
        // [%ReplyMail%] gives the address in lower case.
        mail_.From = "\"Bob Sender\" <Bob@Example.org>";
        mail_.ToAddress = "\"Ann Owner\" <ann@example.org>";
        mail_.Subject = "Hello";
        mail_.Id = "46000.5-<id@example.org>";
        mail_.Cc = "c1@example.org; c2@example.org";
        mail_.Date = NowDayCount() - 2.5;
    }
    // UserFolder is global and outlives the fixture, so it must be restored before folder_ is
    // destroyed; googletest calls TearDown ahead of the destructor.
    void TearDown() override { UserFolder = saved_; }

    // Starts from an empty TTemplate, so nothing collected by an earlier expansion can show up in
    // the result.
    TTemplate Expand(const std::string& text) {
        TTemplate t;
        ExpandTemplate(text, account_, mail_, t);
        return t;
    }

    test::TempDir folder_;
    std::string saved_;
    TMailAccount account_;
    TMailFile mail_;
};

TEST_F(ExpandTemplateTest, MacrosOfTheTable) {
    struct Case {
        const char* name;
        std::string text, expected;
    };
    // The expected texts end in one extra blank, which the expansion appends even when nothing
    // else is left. Signature and ConvertToHTML end each line, the last included, with a line
    // break, so the blank follows that break. Macros that are unknown or lack their end stay in
    // the text as typed.
    const Case cases[] = {
        {"own name at the very end", "Hi [%OwnName%]", "Hi Ann Owner "},
        {"own mail", "[%OwnMail%]", "ann@example.org "},
        {"reply name and mail", "[%ReplyName%] <[%ReplyMail%]>", "Bob Sender <bob@example.org> "},
        {"to name and mail", "[%ToName%]/[%ToMail%]", "Ann Owner/ann@example.org "},
        {"from and subject as stored", "[%From%]: [%Subject%]", "\"Bob Sender\" <Bob@Example.org>: Hello "},
        {"signature lines", "[%Signature%]", "-- \r\nAnn\r\n "},
        {"cc and id", "[%CC%] [%MailId%]", "c1@example.org; c2@example.org 46000.5-<id@example.org> "},
        {"mail date", "[%MailDate%]", FormatDateByOption(mail_.Date) + " "},
        {"unknown macros stay", "[%Nothing%] [%QuotedText%] [%Text%]",
         "[%Nothing%] [%QuotedText%] [%Text%] "},
        {"the own name inside UpperCase", "[%UpperCase{[%OwnName%]}%]", "ANN OWNER "},
        {"lower case of non-ASCII", "[%LowerCase{ÄÖÜ ÉTÉ}%]", "äöü été "},
        {"word starts never lowered", "[%UpperCaseFirst{three small WORDS}%]", "Three Small WORDS "},
        {"word starts lowered", "[%LowerCaseFirst{Über Alles}%]", "über alles "},
        {"converted to HTML", "[%ConvertToHTML{a<b\r\nc}%]", "a&lt;b<BR>\r\nc<BR>\r\n "},
        {"the user folder", "[%UserPath%]", UserFolder + " "},
        {"a brace macro inside another", "[%LowerCase{X [%UpperCase{y}%] Z}%]", "x y z "},
        {"a brace macro without its end stays", "[%UpperCase{abc", "[%UpperCase{abc "},
        {"a closing brace without %] is no end", "[%UpperCase{a}b}%]", "A}B "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expand(c.text).Text, c.expected);
    }
}

TEST_F(ExpandTemplateTest, CollectedFieldsAndTheirRules) {
    // Repeated macros follow two rules. AddCC collects, joining its values with "; ", whereas the
    // last NewSubject or MailAccount replaces the one before. The [%Subject%] inside the second
    // NewSubject is filled from the mail, which gives "Re: Hello".
    const TTemplate t = Expand("[%AddCC{a@x}%][%AddCC{b@y}%][%AddBCC{z@z}%][%NewSubject{first}%]"
                               "[%NewSubject{Re: [%Subject%]}%][%MailAccount{One}%][%MailAccount{Two}%]"
                               "[%AttachFile{/tmp/a b.pdf}%][%RelatedFile{/tmp/p.gif}%]body");
    EXPECT_EQ(t.Text, "body ");
    EXPECT_EQ(t.CC, "a@x; b@y");
    EXPECT_EQ(t.BCC, "z@z");
    EXPECT_EQ(t.NewSubject, "Re: Hello");
    EXPECT_EQ(t.MailAccount, "Two");
    EXPECT_EQ(t.Attachments.Lines(), std::vector<std::string>{"/tmp/a b.pdf"});
    EXPECT_EQ(t.RelatedFiles.Lines(), std::vector<std::string>{"/tmp/p.gif"});
    EXPECT_FALSE(t.IsHtml);

    // Set afresh, rebuilt and appended to by the next expansion.
    TTemplate again = t;
    // The attachment list is the part that is appended to: "plain" names no file, yet the one from
    // the first expansion is still there. Code that reuses a TTemplate therefore carries its
    // attachments along.
    ExpandTemplate("plain", account_, mail_, again);
    EXPECT_EQ(again.CC, "");
    EXPECT_EQ(again.NewSubject, "");
    EXPECT_EQ(again.MailAccount, "");
    EXPECT_EQ(again.Attachments.Count(), 1u);
}

TEST_F(ExpandTemplateTest, ABraceMacroEndsAtItsOwnClosingBrace) {
    // The first "}%]" belongs to the inner macro. Ending there would cut the subject to
    // "[%UpperCase{x" and leave "}%]rest" in the text. The inner macro is kept as written here,
    // not turned into "X", whereas one inside LowerCase is carried out.
    const TTemplate t = Expand("[%NewSubject{[%UpperCase{x}%]}%]rest");
    EXPECT_EQ(t.NewSubject, "[%UpperCase{x}%]");
    EXPECT_EQ(t.Text, "rest ");
}

TEST_F(ExpandTemplateTest, HtmlMarksAlsoFromTheSignature) {
    EXPECT_TRUE(Expand("[%HTML%]<b>x</b>").IsHtml);
    EXPECT_EQ(Expand("[%HTML%]<b>x</b>").Text, "<b>x</b> ");
    // The signature's text is scanned for macros after it is inserted, unlike values taken from
    // the mail. Its HTML mark therefore counts for the whole result and is removed from the text.
    account_.Signature = {"[%HTML%]<i>Ann</i>"};
    const TTemplate t = Expand("[%Signature%]");
    EXPECT_TRUE(t.IsHtml);
    EXPECT_EQ(t.Text, "<i>Ann</i>\r\n ");
}

TEST_F(ExpandTemplateTest, AttachmentNamesAsLinesOrHtml) {
    // The first name is a MIME encoded word that must be decoded before display. The second holds
    // angle brackets, which are escaped in HTML output only.
    mail_.Attachments = {"=?UTF-8?Q?Gr=C3=BC=C3=9Fe.txt?=", "a<b>.pdf"};
    EXPECT_EQ(Expand("[%AttachmentFilenames%]").Text, "Grüße.txt\r\na<b>.pdf\r\n ");
    EXPECT_EQ(Expand("[%HTML%][%AttachmentFilenames%]").Text, "Grüße.txt<BR>\r\na&lt;b&gt;.pdf<BR>\r\n ");
}

// A header value goes in as finished text and is not scanned again, so macros written in it have
// no effect. The end of an enclosing macro is also found without regard to the value: with the
// subject "a}%]b", [%AddCC{[%Subject%]}%] collects the whole of "a}%]b".
TEST_F(ExpandTemplateTest, ValuesFromTheMailAreNeverExpanded) {
    struct Case {
        const char* name;
        std::string subject, from, text, expected, cc, bcc, newSubject;
    };
    const Case cases[] = {
        {"a subject adding a recipient", "[%AddBCC{x@example.org}%]", "b@example.org", "Re: [%Subject%]",
         "Re: [%AddBCC{x@example.org}%] ", "", "", ""},
        {"a subject naming the subject", "[%NewSubject{owned}%][%HTML%]", "b@example.org",
         "[%Subject%][%NewSubject{Re: [%Subject%]}%]", "[%NewSubject{owned}%][%HTML%] ", "", "",
         "Re: [%NewSubject{owned}%][%HTML%]"},
        {"a closing brace in the subject", "a}b", "b@example.org", "[%NewSubject{Re: [%Subject%]}%]", " ", "",
         "", "Re: a}b"},
        {"an end mark in the subject", "a}%]b", "b@example.org", "[%AddCC{[%Subject%]}%]", " ", "a}%]b", "",
         ""},
        {"a sender loading a file", "s", "[%LoadFromFile{/etc/passwd}%]", "[%From%]",
         "[%LoadFromFile{/etc/passwd}%] ", "", "", ""},
        {"a stranger's text converted stays text", "[%AddCC{x@y}%]", "b@example.org",
         "[%ConvertToHTML{[%Subject%]}%]", "[%AddCC{x@y}%]<BR>\r\n ", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mail_.Subject = c.subject;
        mail_.From = c.from;
        const TTemplate t = Expand(c.text);
        EXPECT_EQ(t.Text, c.expected);
        EXPECT_EQ(t.CC, c.cc);
        EXPECT_EQ(t.BCC, c.bcc);
        EXPECT_EQ(t.NewSubject, c.newSubject);
        // Neither an [%HTML%] inside the subject nor the use of ConvertToHTML marks the result as
        // HTML.
        EXPECT_FALSE(t.IsHtml);
        EXPECT_TRUE(t.Attachments.Empty());
    }
}

TEST_F(ExpandTemplateTest, IfOlderKeepsItsTextOnlyForOlderMails) {
    struct Case {
        const char* name;
        double age; // days
        std::string text, expected;
    };
    // Parts of a day do not count: a mail 2.2 days old is not older than 2, and one an hour old is
    // not older than 0. Malformed conditions stay in the text, and scanning goes on behind them,
    // so the last row still resolves its second macro.
    const Case cases[] = {
        {"two days, count 0", 2.0, "[%IfOlder{0}Sorry for the late answer.%]Hi",
         "Sorry for the late answer.Hi "},
        {"an hour, count 0", 1.0 / 24, "[%IfOlder{0}Sorry.%]Hi", "Hi "},
        {"two days, count 2", 2.2, "[%IfOlder{2}late%]", " "},
        {"a count that is no number stays", 5, "[%IfOlder{two}late%]x", "[%IfOlder{two}late%]x "},
        {"an empty count stays", 5, "[%IfOlder{}late%]", "[%IfOlder{}late%] "},
        {"no closing brace stays", 5, "[%IfOlder{3 late", "[%IfOlder{3 late "},
        {"no end mark stays", 5, "[%IfOlder{3}late", "[%IfOlder{3}late "},
        {"a bad one does not stop the good one", 5, "[%IfOlder{x}a%][%IfOlder{1}b%]", "[%IfOlder{x}a%]b "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set from the clock just before each expansion, so the age stays close to the row's value
        // however long the loop has run.
        mail_.Date = NowDayCount() - c.age;
        EXPECT_EQ(Expand(c.text).Text, c.expected);
    }
    // A new mail's empty record is older than any count.
    mail_ = TMailFile{};
    EXPECT_EQ(Expand("[%IfOlder{365}old%]").Text, "old ");
}

TEST_F(ExpandTemplateTest, LoadedFilesAreExpandedToABoundedDepth) {
    folder_.write("sig.txt", "-- [%OwnName%] [%UserPath%]");
    // The literal is split because a hex escape takes in all hex digits that follow: "\xDFe" would
    // be read as one escape. These bytes are not valid UTF-8, which is what makes the file count
    // as ANSI text.
    folder_.write("latin.txt", std::string("Gr\xFC\xDF") + "e");
    // The file names itself, so only the depth limit ends the expansion.
    folder_.write("self.txt", "x[%LoadFromFile{" + folder_.file("self.txt") + "}%]");
    folder_.write("outer.txt", "<[%LoadFromFile{" + folder_.file("sig.txt") + "}%]>");
    struct Case {
        const char* name;
        std::string text, expected;
    };
    // [%UserPath%] is filled in within the macro's argument but stays as typed in the text of a
    // loaded file, where [%OwnName%] is expanded. For self.txt each permitted level adds one "x",
    // and the load beyond the limit adds nothing, leaving exactly kMaxTemplateFileDepth of them.
    // /dev/zero has no end, so it has to be refused rather than read.
    const Case cases[] = {
        {"own name expanded, user path not", "[%LoadFromFile{[%UserPath%]sig.txt}%]",
         "-- Ann Owner [%UserPath%] "},
        {"ANSI text becomes UTF-8", "[%LoadFromFile{" + folder_.file("latin.txt") + "}%]", "Grüße "},
        {"a file loading another", "[%LoadFromFile{" + folder_.file("outer.txt") + "}%]",
         "<-- Ann Owner [%UserPath%]> "},
        {"a missing file leaves nothing", "a[%LoadFromFile{" + folder_.file("none.txt") + "}%]b", "ab "},
        {"a folder is no file", "a[%LoadFromFile{" + folder_.path() + "}%]b", "ab "},
        {"a device is no file", "a[%LoadFromFile{/dev/zero}%]b", "ab "},
        {"a file loading itself ends", "[%LoadFromFile{" + folder_.file("self.txt") + "}%]",
         std::string(static_cast<std::size_t>(kMaxTemplateFileDepth), 'x') + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expand(c.text).Text, c.expected);
    }
}

} // namespace
} // namespace zora
