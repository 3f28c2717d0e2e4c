// The display of stored mails and .eml files: what is collected, which
// charset each piece is read in, how cid: links find the pictures saved for
// them, and the files the views load.
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/message_tables.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/display_copy.h"
#include "store/message_display.h"
#include "store/stored_attachments.h"
#include "store/stored_message.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "tests/tools/mime_dump_json.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte order mark, with which the HTML files of the views are expected to begin.
const std::string kMark = "\xEF\xBB\xBF";
// The head expected before a piece of HTML that has no META of its own; such a piece is also
// closed with "</html>".
const std::string kUtf8Head =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";

// Keeps each message about a file that could not be saved, so that a test can demand that there
// were none.
struct RecordingReport final : AttachmentSaveReport {
    void CouldNotSave(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Ends after a complete header line and without the blank line, so the Content-Type of Multipart
// or of a single text can follow directly.
std::string Header(const std::string& from = "Ann <ann@example.org>") {
    return "From: " + from + "\r\nTo: bob@example.org\r\nSubject: Test\r\nMIME-Version: 1.0\r\n";
}

// The headers must end with their own line break, as the one added here forms the blank line. The
// break after the body makes the next boundary start on a line of its own.
std::string Part(const std::string& headers, const std::string& body) {
    return headers + "\r\n" + body + "\r\n";
}

// Writes the last header line and the blank line itself, so it goes directly after Header. Each
// part must end with a line break, which those made by Part do.
std::string Multipart(const std::string& type, const std::vector<std::string>& parts,
                      const std::string& boundary = "b1") {
    std::string text = "Content-Type: " + type + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const std::string& part : parts)
        text += "--" + boundary + "\r\n" + part;
    return text + "--" + boundary + "--\r\n";
}

// An empty charset leaves the parameter out altogether, for the cases where the mail names none.
// The 8bit encoding lets bytes above 7F stand in the mail as they are.
std::string HtmlPart(const std::string& html, const std::string& charset = "utf-8") {
    return Part("Content-Type: text/html" + (charset.empty() ? "" : "; charset=" + charset) +
                    "\r\nContent-Transfer-Encoding: 8bit\r\n",
                html);
}

std::string PlainPart(const std::string& text, const std::string& charset = "utf-8") {
    return Part("Content-Type: text/plain; charset=" + charset + "\r\nContent-Transfer-Encoding: 8bit\r\n",
                text);
}

// A picture part with 7-bit content of its own, so that each file saved can
// be told apart.
std::string PicturePart(const std::string& name, const std::string& cid, const std::string& content) {
    // The id is written in angle brackets, as a Content-ID header has it, while the links in the
    // HTML name it without them.
    return Part("Content-Type: image/gif; name=\"" + name + "\"\r\nContent-ID: <" + cid +
                    ">\r\nContent-Disposition: inline; filename=\"" + name + "\"\r\n",
                content);
}

// A newsletter with pictures image1.gif (cid 1) to imageN.gif (cid N), each
// shown once, in a style sheet and a script besides.
std::string Newsletter(int pictures) {
    std::string html = "<html><head><style>p { color: red }</style><script>var x = 1;</script></head><body>"
                       "<p>Spring&nbsp;news</p>";
    // The links run from N down to 1 while the parts below run from 1 up to N, so a link can find
    // its picture only by its id and not by its position.
    for (int k = pictures; k >= 1; --k)
        html += "<img src=\"cid:" + std::to_string(k) + "\">";
    std::vector<std::string> parts{HtmlPart(html + "</body></html>")};
    for (int k = 1; k <= pictures; ++k)
        parts.push_back(PicturePart("image" + std::to_string(k) + ".gif", std::to_string(k),
                                    "GIF89a picture " + std::to_string(k)));
    return Header() + Multipart("multipart/related", parts);
}

// The text of a display file: UTF-16 read back, or UTF-8 after its mark.
std::string DisplayFileText(const std::string& path) {
    // Each line is given back with a plain "\n", whatever line ends the file uses, so expected
    // texts are written with "\n" too.
    const DecodedText decoded = LoadTextFile(path);
    std::string text;
    for (const std::string& line : decoded.lines)
        text += line + "\n";
    return text;
}

TextEncoding DisplayFileEncoding(const std::string& path) {
    return LoadTextFile(path).encoding;
}

// The reference that stands in the src attribute of each <img>.
std::vector<std::string> PictureSources(const std::string& html) {
    // The raw string needs the delimiter "re" because the pattern itself holds a bracket followed
    // by a quote, which would end a plain one. Only references in double quotes are matched.
    static const std::regex src(R"re(<img src="([^"]*)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), src); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// The tests go two ways: Build runs the collecting step on a text directly, while Stored and Show
// take the mail through the store and the files of the view.
class MessageDisplayTest : public test::StoreTest {
protected:
    // The base fixture comes first, and the stream is open before Stored appends its first mail.
    void SetUp() override {
        StoreTest::SetUp();
        BuildMessageTable();
        OpenMailFileStream();
    }

    // Files the mail as the save threads do, with a display copy when it needs one.
    TMailFile Stored(const std::string& text) {
        // The text is dot-stuffed once, and the same stuffed form is both parsed and stored, so
        // the message and the raw text given to StoreMessage agree.
        const std::string stuffed = test::DotStuffed(text);
        TIdMessage message;
        // Set before the load, so it already applies while the parts are read.
        message.SetAttachmentTempDirectory(UserFolder + "temp");
        std::istringstream in(stuffed);
        message.LoadFromStream(in);
        TMailFile record;
        // The sender is set by hand, and the test of trusted senders relies on this address.
        record.From = "Ann <ann@example.org>";
        StoreMessage(record, message, stuffed);
        return record;
    }

    // Gathers everything BuildDisplayHtml hands back through its reference arguments, so a test
    // can check it in one place.
    struct Built {
        bool isHtml = false, hasText = false, hasHtml = false;
        std::string html, text;
        StringList paths, names, cids;
    };
    // Does not touch the mail store. The record is a throwaway, so what the call may write into it
    // is lost; tests that need the record use Show or Stored.
    Built Build(const std::string& text, bool extractInline = true) {
        Built b;
        TMailFile record;
        std::istringstream in(test::DotStuffed(text));
        b.isHtml = BuildDisplayHtml(in, record, b.hasText, b.paths, b.names, b.cids, b.html, b.text,
                                    extractInline, b.hasHtml, report_);
        return b;
    }

    // Shows the mail through the preview's files; out is "Mail.html".
    bool Show(const std::string& text, bool forceHtml = false, TMailFile* shown = nullptr) {
        TMailFile record = Stored(text);
        // Several tests call Show more than once, and the list should hold only the pictures of
        // the latest call.
        paths_.Clear();
        const bool isHtml =
            ShowStoredMessage(record, "Mail.html", CidLinkMode::ProfileFolder, forceHtml, paths_, report_);
        // Copied after the display, so the caller sees the record as the whole path left it.
        if (shown != nullptr) *shown = record;
        return isHtml;
    }
    // Gives the raw bytes with the mark, unlike RtfText, which decodes the file first.
    std::string OutFile() const { return profile_.read("Mail.html"); }
    std::string RtfText() const { return DisplayFileText(profile_.file("Mail.rtf")); }

    StringList paths_;
    // Collects over all calls of one test, so a check at its end covers every mail shown before.
    RecordingReport report_;
};

// The result is the index of the id to replace next, or -1 when only empty ones are left. With
// "1", "12" and "10" the first begins both others and has to wait, so 1 is picked. Replacing
// "cid:1" earlier would also hit the start of "cid:10" and leave a stray 0. Of two equal ids the
// later one is picked.
TEST(PickCidCandidate, AnIdWaitsWhileOneItBeginsIsLeft) {
    const struct {
        std::vector<std::string> cids;
        long expected;
    } cases[] = {
        {{"1", "10"}, 1},
        {{"10", "1"}, 0},
        {{"1", "12", "10"}, 1},
        {{"", "a", "b"}, 1},
        {{"img", "img"}, 1},
        {{"", ""}, -1},
        {{}, -1},
        {{"1", "", "1"}, 2},
        {{"a", "ab", "abc"}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PickCidCandidate(StringList(c.cids)), c.expected) << ::testing::PrintToString(c.cids);
    }
}

TEST(ResolveCidLinks, PointsEachLinkAtItsFile) {
    // Path and id belong together by position. The ids come in angle brackets or quotes, which are
    // not part of the links they have to match.
    const StringList paths({"/p/temp/image1.gif", "/p/temp/image10.gif", "/p/temp/doc.pdf"});
    const StringList cids({"<1>", "\"10\"", "<pdf>"});
    const std::string html = "<img src=\"cid:1\"><img src=\"cid:10\">\n<img src=cid:1><a href=\"cid:pdf\">";
    // The modes differ in what stands before the file name: "temp/", nothing, or the whole path as
    // a file URL. The full path also puts quotes around an unquoted reference. In all three the
    // link to the pdf stays as it was, and the lone "\n" becomes "\r\n".
    const struct {
        CidLinkMode mode;
        std::string expected;
    } cases[] = {
        {CidLinkMode::ProfileFolder,
         "<img src=\"temp/image1.gif\"><img src=\"temp/image10.gif\">\r\n<img src=temp/image1.gif>"
         "<a href=\"cid:pdf\">\r\n"},
        {CidLinkMode::TempFolder,
         "<img src=\"image1.gif\"><img src=\"image10.gif\">\r\n<img src=image1.gif><a href=\"cid:pdf\">\r\n"},
        {CidLinkMode::FullPath,
         "<img src=\"file:///p/temp/image1.gif\"><img src=\"file:///p/temp/image10.gif\">\r\n"
         "<img src=\"file:///p/temp/image1.gif\"><a href=\"cid:pdf\">\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveCidLinks(html, paths, c.mode, cids), c.expected) << static_cast<int>(c.mode);
}

// A name from the mail is a path segment of the link: it can neither end the
// attribute nor turn into a query, a fragment or a scheme.
TEST(ResolveCidLinks, EscapesWhatTheFileNameCouldDoToTheLink) {
    // Quotes, blanks, "#", "?" and "%" in the first name could end the attribute or cut the path
    // short. The second name, written as it is, would put the text "cid:1" back into the page, so
    // its colon becomes %3A.
    const StringList paths(
        {"/p/temp/a \"b\" onerror=x#?%.gif", "/p/temp/cid:1.gif", "/p/temp/caf\xC3\xA9.png"});
    const StringList cids({"x", "1", "c"});
    EXPECT_EQ(ResolveCidLinks("<img src=\"cid:x\"><img src=\"cid:1\"><img src='cid:c'>", paths,
                              CidLinkMode::ProfileFolder, cids),
              "<img src=\"temp/a%20%22b%22%20onerror%3Dx%23%3F%25.gif\"><img src=\"temp/cid%3A1.gif\">"
              "<img src='temp/caf%C3%A9.png'>\r\n");
    // With the full path, the slashes between folders stay and only the characters within a name
    // are escaped. The single quotes around the link are kept.
    EXPECT_EQ(ResolveCidLinks("<img src='cid:c'>", paths, CidLinkMode::FullPath, cids),
              "<img src='file:///p/temp/caf%C3%A9.png'>\r\n");
}

TEST_F(MessageDisplayTest, AnAlternativeMailIsHtmlAndFallsBackToItsTextWhenHtmlIsOff) {
    const std::string mail =
        Header() + Multipart("multipart/alternative",
                             {PlainPart("Plain words\r\n"), HtmlPart("<p>Rich <b>words</b></p>")});
    // The collected result serves as the reference for the files that Show writes further down.
    const Built b = Build(mail);
    EXPECT_TRUE(b.isHtml);
    EXPECT_TRUE(b.hasText && b.hasHtml);
    EXPECT_EQ(b.text, "Plain words\r\n");
    EXPECT_EQ(b.html, kUtf8Head + "<p>Rich <b>words</b></p>\r\n</html>");

    EXPECT_TRUE(Show(mail));
    EXPECT_EQ(OutFile(), kMark + b.html + "\r\n");
    // The second file holds the HTML source in UTF-16, while the page itself is UTF-8 with its
    // mark.
    EXPECT_EQ(DisplayFileEncoding(profile_.file("Mail.rtf")), TextEncoding::Utf16Le);
    EXPECT_NE(RtfText().find("<p>Rich <b>words</b></p>"), std::string::npos);

    // The setting stays on for the rest of the test, so the forced call at the end has to overrule
    // it.
    ChangeSettings([](Settings& s) { s.NeverShowHtml = true; });
    EXPECT_FALSE(Show(mail));
    // The expected text comes from HtmlToText, with its lines joined by "\n" as DisplayFileText
    // does, so both sides compare whatever the line ends are.
    std::string asText;
    for (const std::string& line : SplitLines(HtmlToText(b.html)))
        asText += line + "\n";
    // Checks the reference itself, as an empty conversion could otherwise match an empty file. The
    // bold word starts a line of its own.
    EXPECT_NE(asText.find("Rich \nwords\n"), std::string::npos);
    EXPECT_EQ(DisplayFileEncoding(profile_.file("Mail.html")), TextEncoding::Utf16Le);
    EXPECT_EQ(DisplayFileText(profile_.file("Mail.html")), asText);
    EXPECT_EQ(RtfText(), asText);
    EXPECT_TRUE(Show(mail, true)); // forced
}

// Every piece ends up UTF-8, read in its MIME charset or else in the one its
// META names, so that one page never mixes charsets.
TEST_F(MessageDisplayTest, EachHtmlPieceIsReadInItsOwnCharset) {
    const std::string metaUtf8 = "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">";
    const std::string meta1252 =
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">";
    // The charset of the MIME header wins over the META, and the META counts only when the header
    // names none. A META already there stays as written, even where it names windows-1252 over
    // text that is now UTF-8. Without one the piece is wrapped: byte E9 in iso-8859-1 becomes C3
    // A9 inside the UTF-8 head.
    const struct {
        const char* name;
        std::string part;
        std::string expected;
    } cases[] = {
        {"SameCharsetByteForByte", HtmlPart(metaUtf8 + "caf\xC3\xA9", "utf-8"), metaUtf8 + "caf\xC3\xA9\r\n"},
        {"NoMetaWrappedInTheUtf8Head", HtmlPart("caf\xE9", "iso-8859-1"),
         kUtf8Head + "caf\xC3\xA9\r\n</html>"},
        {"MimeCharsetOverAnotherMeta", HtmlPart(meta1252 + "caf\xC3\xA9", "utf-8"),
         meta1252 + "caf\xC3\xA9\r\n"},
        {"MetaWhenMimeNamesNone", HtmlPart(metaUtf8 + "caf\xC3\xA9", ""), metaUtf8 + "caf\xC3\xA9\r\n"},
        {"CharsetOutsideTheTable", HtmlPart("\xC4\xE3\xBA\xC3", "gb2312"),
         kUtf8Head + "\xE4\xBD\xA0\xE5\xA5\xBD\r\n</html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each piece stands alone in its own mail, so no other part can affect how it is read.
        const Built b = Build(Header() + Multipart("multipart/mixed", {c.part}));
        EXPECT_TRUE(b.isHtml);
        EXPECT_EQ(b.html, c.expected);
    }
}

TEST_F(MessageDisplayTest, PlainTextIsDecodedFromItsCharset) {
    // Six bytes of koi8-r stand for six Cyrillic letters, which take two bytes each in the UTF-8
    // expected below.
    const std::string mail = Header() + "Reply-To: Team <team@example.org>\r\n"
                                        "Content-Type: text/plain; charset=koi8-r\r\n"
                                        "Content-Transfer-Encoding: 8bit\r\n\r\n"
                                        "\xF0\xD2\xC9\xD7\xC5\xD4\r\n";
    const Built b = Build(mail);
    EXPECT_FALSE(b.isHtml);
    EXPECT_EQ(b.text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n");
    TMailFile shown;
    EXPECT_FALSE(Show(mail, false, &shown));
    // Stored sets only the sender by hand, so the reply address has to come from the mail itself
    // on its way through store and display.
    EXPECT_EQ(shown.ReplyTo, "Team <team@example.org>");
    EXPECT_EQ(RtfText(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
    // A mail shown as plain text gives the same text in both files, so either can be loaded.
    EXPECT_EQ(DisplayFileText(profile_.file("Mail.html")), RtfText());
}

TEST_F(MessageDisplayTest, PlainUnlessTrustedShowsHtmlOnlyForTrustedSenders) {
    ChangeSettings([](Settings& s) { s.PlainUnlessTrusted = true; });
    // Written in another case than the sender of the record, so addresses must compare without
    // regard to case, and without the display name.
    TrustedAddresses = StringList({"ANN@Example.ORG"});
    const std::string mail = Header() + Multipart("multipart/alternative", {HtmlPart("<p>Hi</p>")});
    TMailFile record = Stored(mail);
    EXPECT_TRUE(ShowStoredMessage(record, "Mail.html", CidLinkMode::ProfileFolder, false, paths_, report_));
    // Only the record changes; the stored mail still names Ann in its header. The choice therefore
    // follows the sender in the record and not the one in the text.
    record.From = "Eve <eve@example.org>";
    EXPECT_FALSE(ShowStoredMessage(record, "Mail.html", CidLinkMode::ProfileFolder, false, paths_, report_));
    EXPECT_TRUE(RtfText().starts_with("Hi\n")) << RtfText();
    // The force flag shows the HTML of a sender who is not trusted as well.
    EXPECT_TRUE(ShowStoredMessage(record, "Mail.html", CidLinkMode::ProfileFolder, true, paths_, report_));
    // The list is a global, so it is emptied for the tests that run after this one.
    TrustedAddresses = StringList();
}

TEST_F(MessageDisplayTest, APlainPartHoldingAMessageIsShownAsThatMessage) {
    // The header at the start of the body is what marks the text as a message. The line with a
    // leading dot shows that reading it a second time takes no dot away.
    const std::string inner = "Content-Type: text/html; charset=iso-8859-1\r\n\r\n<p>Inner caf\xE9</p>\r\n"
                              ".dotted line\r\n";
    const std::string mail =
        Header() + Multipart("multipart/mixed", {Part("Content-Type: text/plain\r\n", inner)});
    const Built b = Build(mail);
    EXPECT_TRUE(b.isHtml);
    EXPECT_EQ(b.html, kUtf8Head + "<p>Inner caf\xC3\xA9</p>\r\n.dotted line\r\n</html>");
    EXPECT_TRUE(Show(mail));

    // A nested message without parts adds its body to the text before it.
    const std::string digest =
        Header() + Multipart("multipart/mixed", {PlainPart("Intro words"),
                                                 Part("Content-Type: text/plain\r\n",
                                                      "Content-Type: text/plain\r\n\r\nNested words")});
    // The nested header is gone from the result, and the nested text follows the intro on a line
    // of its own.
    EXPECT_EQ(Build(digest).text, "Intro words\r\nNested words\r\n");
}

// A mail made to nest messages deeper than anyone writes shows its deepest
// levels as text instead of costing a parse each.
TEST_F(MessageDisplayTest, DeepNestingEndsInText) {
    std::string text = "Content-Type: text/plain\r\n\r\ninnermost words\r\n";
    // Each round makes the text so far the content of a plain part in a new multipart, giving 40
    // messages, one inside the other. Every level has its own boundary name.
    for (int level = 0; level < 40; ++level) {
        const std::string b = "n" + std::to_string(level);
        text = "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b +
               "\r\nContent-Type: text/plain\r\n\r\n" + text + "--" + b + "--\r\n";
    }
    const Built b = Build(Header() + text);
    EXPECT_FALSE(b.isHtml);
    // The words must still be there, whether or not the reading went all the way down to them.
    EXPECT_NE(b.text.find("innermost words"), std::string::npos);
}

TEST_F(MessageDisplayTest, PicturesAreSavedAndLinkedCid10BeforeCid1) {
    // Twelve pictures, because the ids 10, 11 and 12 all begin with 1, so links replaced in a
    // wrong order would point at the wrong files.
    EXPECT_TRUE(Show(Newsletter(12)));
    ASSERT_EQ(paths_.Count(), 12u);
    const std::string html = OutFile();
    EXPECT_EQ(html.find("cid:"), std::string::npos);
    std::vector<std::string> expected;
    // The sources follow the page, from 12 down to 1, while the paths checked below follow the
    // parts, from 1 up.
    for (int k = 12; k >= 1; --k)
        expected.push_back("temp/image" + std::to_string(k) + ".gif");
    EXPECT_EQ(PictureSources(html), expected);
    for (int k = 1; k <= 12; ++k) {
        const std::string name = "temp/image" + std::to_string(k) + ".gif";
        EXPECT_EQ(paths_[k - 1], profile_.file(name));
        // The content names its picture, so this catches a file saved under the name of another.
        EXPECT_EQ(profile_.read(name), "GIF89a picture " + std::to_string(k));
    }
}

// The preview saves pictures again each time; a file already in "temp" is
// never replaced, and a name from the mail never leaves "temp".
TEST_F(MessageDisplayTest, PictureNamesStayInTempAndReplaceNothing) {
    // One file takes a name within "temp" and the other lies outside it; both must keep their
    // content.
    profile_.write("temp/logo.gif", "kept");
    profile_.write(".bashrc.gif", "precious");
    const std::string html = "<img src=\"cid:logo\"><img src=\"cid:evil\"><img src=\"cid:bs\">";
    const std::string mail =
        Header() +
        Multipart("multipart/related", {HtmlPart(html), PicturePart("logo.gif", "logo", "new logo"),
                                        PicturePart("../../.bashrc.gif", "evil", "evil"),
                                        PicturePart("..\\..\\.bashrc.gif", "bs", "evil too")});
    EXPECT_TRUE(Show(mail));
    EXPECT_EQ(profile_.read("temp/logo.gif"), "kept");
    EXPECT_EQ(profile_.read(".bashrc.gif"), "precious");
    // Slashes and backslashes both count as folder separators, so the last two names shrink to
    // ".bashrc.gif". The first to come gets that name and the next one a 0 before the extension,
    // just as the new logo steps aside for the old one.
    EXPECT_EQ(PictureSources(OutFile()),
              (std::vector<std::string>{"temp/logo0.gif", "temp/.bashrc.gif", "temp/.bashrc0.gif"}));
    EXPECT_EQ(profile_.read("temp/logo0.gif"), "new logo");
    EXPECT_EQ(profile_.read("temp/.bashrc.gif"), "evil");
    EXPECT_EQ(profile_.read("temp/.bashrc0.gif"), "evil too");
    for (const std::string& path : paths_)
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(profile_.file("temp")));
}

TEST_F(MessageDisplayTest, StoredTextForTheFiltersSavesNoFile) {
    // The HTML comes back as source, with its "&nbsp;" untouched.
    EXPECT_NE(GetStoredMessageText(Stored(Newsletter(2))).find("Spring&nbsp;news"), std::string::npos);
    // The mail has two inline pictures, so a missing file shows that reading the text alone
    // extracts nothing.
    EXPECT_FALSE(fs::exists(profile_.file("temp/image1.gif")));
    EXPECT_EQ(GetStoredMessageText(Stored(Header() + "Content-Type: text/plain\r\n\r\nJust text\r\n")),
              "Just text\r\n");
    // The record points a megabyte into the store, far beyond the small mails of this test. The
    // answer must be an empty text and not an exception.
    TMailFile damaged;
    damaged.StartPos = damaged.ViewStartPos = 1 << 20;
    damaged.ViewFullBlocks = 3;
    EXPECT_EQ(GetStoredMessageText(damaged), "");
}

TEST_F(MessageDisplayTest, AnEmlFileFillsTheRecordAndSavesItsAttachments) {
    // An .eml file is not dot-stuffed, so a leading dot belongs to the line and a lone dot does
    // not end the message. The last line is lost if the file is read like a mail from the wire.
    const std::string html = "<p>Hello from a file</p>\r\n.starts with a dot\r\n.\r\nafter a lone dot\r\n";
    const std::string eml =
        "From: =?utf-8?q?J=C3=BCrgen?= <Juergen@Example.org>\r\nTo: One@x.org, Two@x.org\r\n"
        "Cc: Three@x.org\r\nSubject: =?iso-8859-1?q?Gr=FC=DFe?=\r\nMIME-Version: 1.0\r\n" +
        Multipart("multipart/mixed",
                  {HtmlPart(html), Part("Content-Type: application/pdf; name=\"../report.pdf\"\r\n"
                                        "Content-Disposition: attachment; filename=\"../report.pdf\"\r\n",
                                        "%PDF-1.4")});
    profile_.write("saved.eml", eml);
    TMailFile record;
    // An entry from an earlier use of the record, which the display must replace and not add to.
    record.Attachments = {"stale"};
    ChangeSettings([](Settings& s) { s.NeverShowHtml = true; });
    EXPECT_FALSE(ShowEmlFile(record, "temp/Mail1.html", profile_.file("saved.eml"), report_));
    EXPECT_EQ(record.Subject, "Gr\xC3\xBC\xC3\x9F"
                              "e");
    EXPECT_EQ(record.From, "\"J\xC3\xBCrgen\" <Juergen@Example.org>");
    // The first To address stays alone in its field. The second moves to Cc behind the one named
    // there, each followed by "; ". These addresses are lowered, while the sender keeps its case.
    EXPECT_EQ(record.ToAddress, "one@x.org");
    EXPECT_EQ(record.Cc, "three@x.org; two@x.org; ");
    // The folder part of the name is dropped, so the file lands in "temp" and not beside it.
    EXPECT_EQ(record.Attachments, std::vector<std::string>{profile_.file("temp/report.pdf")});
    EXPECT_EQ(profile_.read("temp/report.pdf"), "%PDF-1.4");
    // Unlike a stored mail, an .eml file leaves no second file for the other view.
    EXPECT_FALSE(fs::exists(profile_.file("Mail.rtf")));
    // HTML shown as text: 8-bit with its mark, the whole file read.
    EXPECT_EQ(DisplayFileEncoding(profile_.file("temp/Mail1.html")), TextEncoding::Utf8);
    const std::string shown = DisplayFileText(profile_.file("temp/Mail1.html"));
    EXPECT_NE(shown.find(".starts with a dot"), std::string::npos) << shown;
    EXPECT_NE(shown.find("after a lone dot"), std::string::npos) << shown;

    ChangeSettings([](Settings& s) { s.NeverShowHtml = false; });
    EXPECT_TRUE(ShowEmlFile(record, "temp/Mail2.html", profile_.file("saved.eml"), report_));
    EXPECT_TRUE(profile_.read("temp/Mail2.html").starts_with(kMark + kUtf8Head + "<p>Hello from a file</p>"));
    // The file from the first display is still there, so the second gets a 0 in its name, and the
    // record lists only the new one.
    EXPECT_EQ(record.Attachments, std::vector<std::string>{profile_.file("temp/report0.pdf")});
    // A missing file is reported by an exception and not as an empty display.
    EXPECT_THROW(ShowEmlFile(record, "temp/Mail3.html", profile_.file("missing.eml"), report_),
                 EIdMessageCannotLoad);
}

// --- The mail corpus ---------------------------------------------------------

// Runs of ASCII letters and digits: they read the same in every charset.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // The blank added at the end closes a word that runs up to the end of the text.
    for (const char c : std::string(text) + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // After the move the string is valid but its content is unspecified, so it is cleared
            // before the next word.
            word.clear();
        }
    }
    return words;
}

// One piece of text the display must show; the flag says whether to look for it in the collected
// HTML or in the plain text.
struct TextLeaf {
    bool html = false;
    std::string body;
};

// True when "content-type" occurs before the first blank line, as in "Content-Type: text/plain",
// an empty line, then the words. Without a blank line there is no header and the answer is false.
// A text lacking the name gives npos, which is not below blank.
bool HoldsMessage(const std::string& body) {
    const std::string lower = AsciiLowerCase(body);
    const std::size_t blank = lower.find("\r\n\r\n");
    return blank != std::string::npos && lower.find("content-type") < blank;
}

// The mail's own text and HTML parts, or its body when it has none, and the
// same of a message a text part holds; parts of attached messages belong to
// those messages' own views.
std::vector<TextLeaf> TextLeaves(TIdMessage& message) {
    std::vector<TextLeaf> leaves;
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
        auto* part = dynamic_cast<TIdText*>(&message.MessageParts[i]);
        // The cast gives null for attachments, which are not text and are passed over.
        if (part == nullptr) continue;
        const std::string type = AsciiLowerCase(part->ContentType());
        // A multipart is only a container; its text parts come up in this loop by themselves.
        if (type.starts_with("multipart/")) continue;
        const bool html = type.find("html") != std::string::npos;
        if (!html && HoldsMessage(part->Body.Text())) {
            TIdMessage nested;
            // Stuffed again before the second reading, because the loader takes dots off and would
            // end at a lone dot.
            std::istringstream in(test::DotStuffed(part->Body.Text()));
            nested.LoadFromStream(in);
            for (TextLeaf& leaf : TextLeaves(nested))
                leaves.push_back(std::move(leaf));
            // The part itself is not added, since its header lines are not shown and their words
            // would be reported as missing.
            continue;
        }
        leaves.push_back({html, part->Body.Text()});
    }
    // A message without parts has its text in its own body, and its own type decides between HTML
    // and plain.
    if (message.MessageParts.Count() == 0)
        leaves.push_back(
            {AsciiLowerCase(message.ContentType).find("html") != std::string::npos, message.Body.Text()});
    return leaves;
}

// Returns the words not found, so an empty result means success and a failure prints exactly what
// is lacking. A word also counts when it stands inside a longer one.
std::string Missing(const std::vector<std::string>& words, const std::string& shown) {
    std::string missing;
    for (const std::string& w : words)
        if (shown.find(w) == std::string::npos) missing += w + " ";
    return missing;
}

TEST_F(MessageDisplayTest, EveryCorpusMailShowsTheWordsOfItsTextParts) {
    const std::vector<std::string> files = test::CorpusMessageFiles();
    // A missing or partial corpus would let the loop pass with little checked, so the test stops
    // here.
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    int pictures = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(fs::path(file).filename().string());
        // Empties "temp" for each mail, so that files of one mail do not take the names of the
        // next.
        fs::remove_all(profile_.file("temp"));
        TIdMessage message;
        test::LoadMessageFile(message, file);
        // Parsed straight from the file, this is the reference against which the stored and
        // displayed forms are checked.
        const std::vector<TextLeaf> leaves = TextLeaves(message);

        const std::string raw = ReadFileToString(file);
        TMailFile record = Stored(raw);
        // Reads back what the store gives for display, so the storing step is tested along with
        // the collecting.
        std::istringstream stream(ReadDisplayCopy(record));
        bool hasText = false, hasHtml = false;
        StringList paths, names, cids;
        std::string html, text;
        const bool isHtml =
            BuildDisplayHtml(stream, record, hasText, paths, names, cids, html, text, true, hasHtml, report_);
        for (const TextLeaf& leaf : leaves)
            EXPECT_EQ(Missing(Words(leaf.body), leaf.html ? html : text), "")
                << (leaf.html ? "html" : "text");

        // The pictures saved are the parts' contents, each in "temp".
        ASSERT_EQ(paths.Count(), cids.Count());
        for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
            auto* part = dynamic_cast<TIdAttachment*>(&message.MessageParts[i]);
            if (part == nullptr || part->ContentID().empty()) continue;
            // The lists of paths and ids run parallel, so the index of the id also gives the file.
            // A negative index means that the part was not saved as a picture, and it is skipped.
            const long k = cids.IndexOf(part->ContentID());
            if (k < 0) continue;
            EXPECT_EQ(fs::path(paths[k]).parent_path(), fs::path(profile_.file("temp")));
            std::istream& in = part->OpenLoadStream();
            // The content is read in full before the stream is closed. The braces keep the line
            // from being taken for a function declaration.
            const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            part->CloseLoadStream();
            EXPECT_EQ(ReadFileToString(paths[k]), content) << paths[k];
            ++pictures;
        }

        // A list of its own, because the display saves the pictures once more.
        StringList shownPaths;
        const bool shown =
            ShowStoredMessage(record, "Mail.html", CidLinkMode::ProfileFolder, false, shownPaths, report_);
        // A mail that counts as HTML but yields none is shown as text.
        EXPECT_EQ(shown, isHtml && !html.empty());
        const std::string view = shown ? OutFile() : RtfText();
        for (const TextLeaf& leaf : leaves) {
            // The view holds one kind only, so the words of the other kind are not looked for in
            // it.
            if (leaf.html == shown) {
                EXPECT_EQ(Missing(Words(leaf.body), view), "");
            }
        }
        if (!shown) {
            EXPECT_EQ(DisplayFileText(profile_.file("Mail.html")), RtfText());
        }
    }
    // Many parts are skipped above, so at least one picture must have been compared for that check
    // to mean anything.
    EXPECT_GT(pictures, 0);
    EXPECT_TRUE(report_.texts.empty());
}

} // namespace
} // namespace zora
