/*
 * Checks how mail groups are turned into text and back, and how Groups.lst is loaded into and
 * saved from the global MailGroupList. A group takes four lines, its name and three address lines,
 * so a line break inside a value would shift all that follows.
 */
#include "addressbook/mail_groups.h"
#include "core/core_globals.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(MailGroups, RoundTripKeepsNamesAndFourLinesAGroup) {
    const std::vector<MailGroup> groups = {
        {"Família Ω", "a@x.org; b@x.org; ", "", "c@x.org; "},
        {"Team", "broken\r\nline@x.org", "cc\n@x.org", ""},
        {"Team", "", "", ""}, // a second group of the name is kept
    };
    const std::string text = GroupsText(groups);
    const ParsedGroups parsed = ParseGroupsText(text);
    EXPECT_EQ(parsed.LeftOverLines, 0u);
    ASSERT_EQ(parsed.Groups.size(), 3u);
    EXPECT_EQ(parsed.Groups[0], groups[0]);
    // CR and LF are each replaced by a blank, hence two blanks here and one after cc.
    EXPECT_EQ(parsed.Groups[1].To, "broken  line@x.org"); // the line breaks blanked
    EXPECT_EQ(parsed.Groups[1].Cc, "cc @x.org");
    EXPECT_EQ(parsed.Groups[2], groups[2]);
}

TEST(MailGroups, AddressesAreStoredInTheAnsiCodePage) {
    const std::string text = GroupsText({{"Grüße", "jürgen@x.de", "Ω@x.org", ""}});
    // The name stays UTF-8, while ü in an address becomes the single byte FC and Ω, which the code
    // page lacks, a question mark.
    EXPECT_EQ(text, "Gr\xC3\xBC\xC3\x9F"
                    "e\r\nj\xFCrgen@x.de\r\n?@x.org\r\n\r\n");
    EXPECT_EQ(ParseGroupsText(text).Groups[0].To, "jürgen@x.de");
}

TEST(MailGroups, AFileCutShortLoadsItsWholeGroupsAndCountsTheRest) {
    test::TempDir profile;
    const std::string saved = UserFolder;
    UserFolder = profile.path() + "/";
    EXPECT_EQ(LoadGroups(), 0u); // no file: no groups
    EXPECT_TRUE(MailGroupList.empty());
    profile.write("Groups.lst", "One\r\na@x\r\n\r\n\r\nTwo\r\nb@x\r\n");
    // Six lines make one group of four, with two left over.
    EXPECT_EQ(LoadGroups(), 2u);
    ASSERT_EQ(MailGroupList.size(), 1u);
    EXPECT_EQ(MailGroupList[0].Name, "One");
    MailGroupList.push_back({"Three", "c@x", "", ""});
    SaveGroups();
    // The incomplete group Two was never loaded, so saving drops its lines.
    EXPECT_EQ(profile.read("Groups.lst"), "One\r\na@x\r\n\r\n\r\nThree\r\nc@x\r\n\r\n\r\n");
    MailGroupList.clear();
    UserFolder = saved;
}

} // namespace
} // namespace zora
