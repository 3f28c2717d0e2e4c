// The warn list and the trusted senders: their files at login and the
// tests the mail views make with them.

#include "core/core_globals.h"
#include "core/list_settings.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

class ListSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
    }
    void TearDown() override {
        UserFolder = saved_;
        WarnExtensions = StringList();
        TrustedAddresses = StringList();
    }
    test::TempDir profile_;
    std::string saved_;
};

TEST_F(ListSettingsTest, MissingWarnListIsWrittenWithTheBuiltInOne) {
    LoadListSetting(ListSetting::Warn);
    ASSERT_TRUE(std::filesystem::exists(profile_.file("Warn.dat")));
    const std::string file = profile_.read("Warn.dat");
    EXPECT_EQ(file.substr(0, 12), ".ade\r\n.adp\r\n");
    EXPECT_NE(file.find("\r\n.bas\r\n"), std::string::npos);
    EXPECT_EQ(file.find(".bas."), std::string::npos);
    EXPECT_EQ(WarnExtensions.Count(), 36u);
    EXPECT_TRUE(WarnsBeforeOpening("first.ade")); // the first entry counts too
    EXPECT_TRUE(WarnsBeforeOpening("macro.BAS"));
    EXPECT_TRUE(WarnsBeforeOpening("last.wsh"));
}

TEST_F(ListSettingsTest, WarnListFileIsReadAsItStands) {
    // An older list with the entry that never matched, in capitals, and one without a dot.
    profile_.write("Warn.dat", ".BAS.\r\ntxt\r\n.Pdf\r\n");
    LoadListSetting(ListSetting::Warn);
    EXPECT_EQ(profile_.read("Warn.dat"), ".BAS.\r\ntxt\r\n.Pdf\r\n"); // not rewritten
    const struct {
        const char* name;
        bool warns;
    } cases[] = {
        {"module.bas", true},      {"notes.TXT", true},    {"paper.pdf", true},   {"virus.exe", false},
        {"paper.pdf.", true},      {"paper.pdf . ", true}, {"paper.pdf\t", true}, {"paper.txt.zip", false},
        {"archive.zip.txt", true}, {"pdf", false},         {"", false},           {"...", false},
        {"dir.pdf/readme", false}, {"noextension", false}, {".txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WarnsBeforeOpening(c.name), c.warns) << "[" << c.name << "]";
}

TEST_F(ListSettingsTest, WarnExtensionIsTheLastOneAfterTrailingDotsAndBlanks) {
    EXPECT_EQ(WarnExtensionOf("Invoice.PDF.exe"), ".exe");
    EXPECT_EQ(WarnExtensionOf("Invoice.exe. . ."), ".exe");
    EXPECT_EQ(WarnExtensionOf("Invoice"), "");
    EXPECT_EQ(WarnExtensionOf(". . ."), "");
}

TEST_F(ListSettingsTest, TrustedSendersComeFromTheirFileOnly) {
    TrustedAddresses.Add("left@from.before");
    LoadListSetting(ListSetting::TrustedAddresses); // no file: nothing of the previous profile stays
    EXPECT_TRUE((TrustedAddresses.Count() == 0));
    EXPECT_FALSE(IsTrustedSender("left@from.before"));

    profile_.write("MList.dat", "news@mailer.example.com\r\nbob@example.test\r\n");
    LoadListSetting(ListSetting::TrustedAddresses);
    EXPECT_EQ(TrustedAddresses.Count(), 2u);
    EXPECT_TRUE(IsTrustedSender("\"Example News\" <News@Mailer.Example.COM>"));
    EXPECT_TRUE(IsTrustedSender("bob@example.test (Bob)"));
    EXPECT_FALSE(IsTrustedSender("Bob <bob@example.test.evil>"));
    EXPECT_FALSE(IsTrustedSender(""));
}

} // namespace
} // namespace zora
