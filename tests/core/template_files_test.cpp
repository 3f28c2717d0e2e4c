// The default template texts and "Template.dat": their files, their
// built-in contents, the rewrite for a background picture and a vCard, and
// the user templates' records.

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/template_files.h"
#include "core/user_templates.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using Lines = std::vector<std::string>;

// Points the global UserFolder at a fresh folder for the length of one test, because template
// texts are loaded and saved there without a path being passed in.
class TemplateFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
    }
    // UserFolder outlives the fixture, so without this later tests would work in this test's
    // folder.
    void TearDown() override { UserFolder = saved_; }
    test::TempDir profile_;
    std::string saved_;
};

TEST_F(TemplateFilesTest, BuiltInTextsAndTheirUnicodeFiles) {
    EXPECT_TRUE(BuiltInTemplateLines(TemplateText::New).empty());
    const Lines reply = BuiltInTemplateLines(TemplateText::Reply);
    // Stops the test here if the size is wrong, since the lines below index up to 11.
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[2], "~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~");
    EXPECT_EQ(reply[8], "[%NewSubject{Re: [%Subject%]}%]");
    EXPECT_EQ(reply[11], "[%QuotedText%]");
    const Lines forward = BuiltInTemplateLines(TemplateText::Forward);
    EXPECT_EQ(forward[8], "[%NewSubject{Fw: [%Subject%]}%]");
    EXPECT_EQ(forward[11], "[%Text%]");
    EXPECT_EQ(BuiltInTemplateLines(TemplateText::Print).size(), 9u);
    EXPECT_EQ(BuiltInTemplateLines(TemplateText::Confirmation)[0],
              "[%OwnName%]  ([%OwnMail%]) has read the following eMail.");

    // Before the first save there is no file, which is reported as no value and not as an empty
    // text; a caller can thus tell a missing template from a blank one.
    EXPECT_EQ(LoadTemplateText(TemplateText::Print), std::nullopt);
    SaveTemplateText(TemplateText::Print, {"\xC3\xBC", ""});
    // The twelve bytes are the byte order mark (2), U+00FC (2) and two CR LF pairs (4 each). The
    // second pair belongs to the empty last line, which would be lost on loading without it.
    EXPECT_EQ(profile_.read("PrintTemplate.dat"), std::string("\xFF\xFE\xFC\0\r\0\n\0\r\0\n\0", 12));
    EXPECT_EQ(LoadTemplateText(TemplateText::Print), (Lines{"\xC3\xBC", ""}));
    const char* names[] = {"NewTemplate.dat", "ReplyTemplate.dat", "ForwardTemplate.dat", "PrintTemplate.dat",
                           "RCTemplate.dat"};
    // The cast ties the names to the numeric order of TemplateText, so reordering its values makes
    // this fail.
    for (int i = 0; i < kTemplateTextCount; ++i)
        EXPECT_STREQ(TemplateFileName(static_cast<TemplateText>(i)), names[i]);
}

// A picture's name is used twice: in an HTML attribute, where quotes must be escaped, and in the
// RelatedFile macro, which keeps the name exactly as given.
TEST_F(TemplateFilesTest, RewriteForAPictureAndAVCard) {
    // A reply has 12 lines without extras. A picture makes it two lines longer, 14, and a vCard
    // adds one at the end, 13; both together give 15.
    const struct {
        const char* picture;
        const char* vcard;
        Lines newMail;
        std::size_t replyLines;
        const char* replyFirst;
        const char* replyLast;
    } cases[] = {
        {"", "", {""}, 12, "", "[%QuotedText%]"},
        {"",
         "me.vcf",
         {"", "[%AttachFile{[%UserPath%]me.vcf}%]"},
         13,
         "",
         "[%AttachFile{[%UserPath%]me.vcf}%]"},
        {"Back.jpg",
         "",
         {"<BODY background=\"[%UserPath%]Back.jpg\"><br>", "[%RelatedFile{[%UserPath%]Back.jpg}%]",
          "[%HTML%]"},
         14,
         "<BODY background=\"[%UserPath%]Back.jpg\"><br>",
         "[%QuotedText%]"},
        // A quote in the file name cannot end the attribute and add markup of its own.
        {"a\" onload=\"x.jpg",
         "c.vcf",
         {"<BODY background=\"[%UserPath%]a&quot; onload=&quot;x.jpg\"><br>",
          "[%RelatedFile{[%UserPath%]a\" onload=\"x.jpg}%]", "[%HTML%]", "[%AttachFile{[%UserPath%]c.vcf}%]"},
         15,
         "<BODY background=\"[%UserPath%]a&quot; onload=&quot;x.jpg\"><br>",
         "[%AttachFile{[%UserPath%]c.vcf}%]"},
    };
    for (const auto& c : cases) {
        const DefaultTemplates t = RewriteDefaultTemplates(c.picture, c.vcard);
        EXPECT_EQ(t.newMail, c.newMail) << c.picture;
        ASSERT_EQ(t.reply.size(), c.replyLines) << c.picture;
        EXPECT_EQ(t.reply.front(), c.replyFirst);
        EXPECT_EQ(t.reply.back(), c.replyLast);
        EXPECT_EQ(t.forward.size(), t.reply.size());
    }
    const DefaultTemplates plain = RewriteDefaultTemplates("", "");
    // These rewritten texts are not the built-in ones: the forward subject is at index 9 here, but
    // at 8 in BuiltInTemplateLines.
    EXPECT_EQ(plain.reply[3], std::string(28, '-'));
    EXPECT_EQ(plain.forward[9], "[%NewSubject{Fw: [%Subject%]}%]");
    const DefaultTemplates html = RewriteDefaultTemplates("b.png", "");
    // The background and RelatedFile lines take the first two places, so the HTML macro comes
    // third and the subject line sits at 11. Line-break tags are needed because HTML does not show
    // plain line ends.
    EXPECT_EQ(html.reply[2], "[%HTML%]<br>");
    EXPECT_EQ(html.reply[11], "[%NewSubject{Re: [%Subject%]}%]<br>");
}

TEST(UserTemplates, SavingDeletingAndFindingRecords) {
    StringList list;
    // Ampersands are taken out of the name before it is stored, so this record is found as Thanks.
    EXPECT_TRUE(SaveUserTemplate(list, "Th&anks&", {"Thank you,", "[%OwnName%]"}));
    EXPECT_TRUE(SaveUserTemplate(list, "Other", {"x"}));
    EXPECT_EQ(UserTemplateNames(list), (Lines{"Thanks", "Other"}));
    // A name made only of "&" is no name: nothing is saved.
    EXPECT_FALSE(SaveUserTemplate(list, "&&&", {"lost"}));
    // A record is a marker line, the name and then the text lines: 4 for Thanks and 3 for Other
    // make 7. The refused save must leave that count alone.
    EXPECT_EQ(list.Count(), 7u);
    // Saved again under its name, a template moves to the end with its new text.
    EXPECT_TRUE(SaveUserTemplate(list, "Thanks", {"Many thanks"}));
    EXPECT_EQ(UserTemplateNames(list), (Lines{"Other", "Thanks"}));
    EXPECT_EQ(FindUserTemplate(list, "Thanks"), "Many thanks");
    EXPECT_TRUE(DeleteUserTemplate(list, "Other"));
    // The record is already gone, so the second call finds nothing and returns false.
    EXPECT_FALSE(DeleteUserTemplate(list, "Other"));
    EXPECT_EQ(list.Lines(), (Lines{std::string(kUserTemplateMarker), "Thanks", "Many thanks"}));
    EXPECT_EQ(UserTemplateName("&"), "");
}

TEST(UserTemplates, ALineThatReadsAsTheMarkerStaysText) {
    const std::string marker(kUserTemplateMarker);
    StringList list;
    // The third line already starts with a backslash. However a marker line inside the text is
    // kept apart from a real one, that must not alter a line which looked like this from the
    // start.
    const Lines text = {"before", marker, "\\" + marker, "after"};
    ASSERT_TRUE(SaveUserTemplate(list, "Tricky", text));
    ASSERT_TRUE(SaveUserTemplate(list, "Next", {"n"}));
    EXPECT_EQ(UserTemplateNames(list), (Lines{"Tricky", "Next"}));
    EXPECT_EQ(UserTemplateLines(list, "Tricky"), text);
    // Through the file, too.
    StringList read;
    read.SetText(list.Text());
    EXPECT_EQ(UserTemplateLines(read, "Tricky"), text);
    // Deletion has to run past the marker line inside the text up to the one that opens Next;
    // stopping early would leave pieces of Tricky behind.
    EXPECT_TRUE(DeleteUserTemplate(read, "Tricky"));
    EXPECT_EQ(UserTemplateNames(read), (Lines{"Next"}));
}

TEST(TickerOpacity, FromTheTransparency) {
    // Opacity is 255 * (100 - transparency) / 100, rounded to nearest: 45 gives 140.25, so 140,
    // and 50 gives 127.5, so 128. Values outside 0 to 100 are clamped first, so -5 acts as 0 and
    // 150 as 100.
    const struct {
        int transparency, opacity;
    } cases[] = {{0, 255}, {45, 140}, {50, 128}, {100, 0}, {-5, 255}, {150, 0}, {1, 252}};
    for (const auto& c : cases)
        EXPECT_EQ(TickerOpacity(c.transparency), c.opacity) << c.transparency;
}

} // namespace
} // namespace zora
