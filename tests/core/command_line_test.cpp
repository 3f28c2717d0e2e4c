/*
 * Checks how program arguments become one text and are cut apart again, how a mailto part is
 * found, and which windows the arguments open. HandleParameters works against the
 * CommandLineWindows interface, so a recorder stands in for the real windows and the tests compare
 * the order of its calls. The first argument is the program path throughout.
 */
#include "core/command_line.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

using Strings = std::vector<std::string>;

TEST(HandOverText, ArgumentsEachFollowedByABar) {
    EXPECT_EQ(JoinParameters({"/opt/zora/zora-mail", "a", "b"}), "/opt/zora/zora-mail|a|b|");
    EXPECT_EQ(JoinParameters({"/opt/zora/zora-mail"}), "/opt/zora/zora-mail|");
}

TEST(HandOverText, CutIntoTheArgumentsAgain) {
    struct Case {
        // A std::string, since the row with the NUL needs all ten of its characters; a plain C
        // string would stop at seven.
        std::string text;
        Strings arguments;
    };
    const Case cases[] = {
        {"prog|a|b|", {"prog", "a", "b"}},
        {"prog|", {"prog"}},
        {"prog|a|tail", {"prog", "a"}},                  // text after the last bar is dropped
        {"prog||b|", {"prog", "", "b"}},                 // an empty argument survives
        {std::string("prog|a|\0b|", 10), {"prog", "a"}}, // the text ends at its first NUL
        {"", {}},
        {"no bar at all", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitHandOverText(c.text), c.arguments) << c.text;
    // Blanks, UTF-8 and the characters of a mailto address pass through the joined text without
    // any escaping.
    const Strings round = {"/p/zora-mail", "/home/x/Mail \xC3\xA4.eml", "mailto:a@b.c?subject=Hi"};
    EXPECT_EQ(SplitHandOverText(JoinParameters(round)), round);
}

TEST(MailtoPart, FromTheFirstMailtoInAnyCase) {
    // The search ignores case, but the result keeps the original letters and runs to the end of
    // the text, so a second mailto stays inside it.
    EXPECT_EQ(ExtractMailtoPart("x MailTo:a@b.c y"), "MailTo:a@b.c y");
    EXPECT_EQ(ExtractMailtoPart("mailto"), "mailto");
    EXPECT_EQ(ExtractMailtoPart("mailt"), "");
    EXPECT_EQ(ExtractMailtoPart(""), "");
    EXPECT_EQ(ExtractMailtoPart("/m mailto:x mailto:y"), "mailto:x mailto:y");
}

// Writes down what the arguments open, in order.
class Recorder : public CommandLineWindows {
public:
    Strings calls;
    void OpenMailViewer(const std::string& f) override { calls.push_back("viewer " + f); }
    void ImportVCardToEditor(const std::string& f) override { calls.push_back("vcard " + f); }
    void ForceForeground() override { calls.push_back("foreground"); }
    void OpenNewMailWithAttachments(const std::string& a) override { calls.push_back("attach " + a); }
    void OpenMailtoEditor(const std::string& m) override { calls.push_back("mailto " + m); }
};

class HandleParametersTest : public ::testing::Test {
protected:
    // The file has to exist: a path with nothing behind it opens no window, as the missing.eml
    // case shows.
    std::string File(const std::string& name) {
        dir_.write(name, "x");
        return dir_.file(name);
    }
    Strings Handle(const Strings& arguments) {
        // A new recorder for each call, so the result holds only what these arguments opened.
        Recorder recorder;
        HandleParameters(arguments, recorder);
        return recorder.calls;
    }
    test::TempDir dir_;
};

TEST_F(HandleParametersTest, NothingVisibleForTheProgramPathAlone) {
    EXPECT_TRUE(Handle({File("zora-mail")}).empty());
}

TEST_F(HandleParametersTest, MailFilesAndVCardsOpenInAnyLetterCaseAndAreNeverAttached) {
    const std::string eml = File("Note.EML");
    const std::string vcf = File("card.VcF");
    EXPECT_EQ(Handle({"prog", eml, vcf}), (Strings{"viewer " + eml, "vcard " + vcf}));
    EXPECT_TRUE(Handle({"prog", dir_.file("missing.eml")}).empty());
    EXPECT_TRUE(Handle({"prog", dir_.path()}).empty()); // a folder is not a file
}

TEST_F(HandleParametersTest, TheProgramPathOpensAsMailButIsNeverAttached) {
    const std::string self = File("odd.eml");
    EXPECT_EQ(Handle({self}), (Strings{"viewer " + self}));
    EXPECT_TRUE(Handle({File("zora-mail.bin")}).empty());
}

TEST_F(HandleParametersTest, FilesBecomeOneMailThenAMailtoOpensASecond) {
    const std::string a = File("a.pdf");
    const std::string b = File("b b.txt");
    // Both files are attached although the mailto stands between them. The mailto part runs on to
    // the end of the arguments joined by blanks, so the path of b turns up there a second time.
    // Each of the two windows is preceded by a call to the foreground.
    EXPECT_EQ(Handle({"prog", a, "mailto:x@y.z?subject=Hi", b}),
              (Strings{"foreground", "attach " + a + "; " + b + "; ", "foreground",
                       "mailto mailto:x@y.z?subject=Hi " + b}));
}

TEST_F(HandleParametersTest, AMailtoInAFilePathOpensAMailToo) {
    std::filesystem::create_directory(dir_.file("mailtofriends"));
    const std::string file = File("mailtofriends/list.txt");
    const Strings calls = Handle({"prog", file});
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "attach " + file + "; ");
    // The search also covers file paths, so the mailto part begins in the middle of this one, at
    // the folder name.
    EXPECT_EQ(calls[3], "mailto mailtofriends/list.txt");
}

} // namespace
} // namespace zora
