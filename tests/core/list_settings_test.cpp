// The warn list and the trusted senders: their files at login, the tests
// the mail views make with them, and trusted senders added while workers
// read the list.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/list_settings.h"
#include "core/text_file.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <filesystem>
#include <thread>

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
        BlackList = StringList();
        SpamWords = StringList();
    }
    test::TempDir profile_;
    std::string saved_;
};

TEST_F(ListSettingsTest, MissingWarnListIsWrittenWithTheBuiltInOne) {
    LoadWarnList();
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
    LoadWarnList();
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
    LoadTrustedAddresses(); // no file: nothing of the previous profile stays
    EXPECT_EQ(TrustedAddresses.Count(), 0u);
    EXPECT_FALSE(IsTrustedSender("left@from.before"));

    profile_.write("MList.dat", "news@mailer.example.com\r\nbob@example.test\r\n");
    LoadTrustedAddresses();
    EXPECT_EQ(TrustedAddresses.Count(), 2u);
    EXPECT_TRUE(IsTrustedSender("\"Example News\" <News@Mailer.Example.COM>"));
    EXPECT_TRUE(IsTrustedSender("bob@example.test (Bob)"));
    EXPECT_FALSE(IsTrustedSender("Bob <bob@example.test.evil>"));
    EXPECT_FALSE(IsTrustedSender(""));
}

TEST_F(ListSettingsTest, AnAddedAddressIsSavedOnceAsItsBareLowerCaseForm) {
    profile_.write("MList.dat", "bob@example.test\r\n");
    LoadTrustedAddresses();
    EXPECT_TRUE(AddTrustedAddress("Ann Example <Ann@Example.ORG>"));
    EXPECT_FALSE(AddTrustedAddress("ann@example.org"));
    EXPECT_FALSE(AddTrustedAddress("BOB@example.test"));
    EXPECT_FALSE(AddTrustedAddress(""));
    EXPECT_EQ(profile_.read("MList.dat"), "ann@example.org\r\nbob@example.test\r\n");
    LoadTrustedAddresses();
    EXPECT_TRUE(IsTrustedSender("ann@example.org"));
}

// A worker's look-up while the main thread adds: each reader keeps the list
// it took, so none walks one that is being replaced.
TEST_F(ListSettingsTest, WorkersReadWhileTheMainThreadAdds) {
    LoadTrustedAddresses();
    std::atomic<bool> done{false};
    std::atomic<long> found{0};
    std::thread reader([&] {
        do {
            if (IsTrustedSender("first@example.test")) ++found;
        } while (!done);
    });
    for (int i = 0; i < 100; ++i)
        AddTrustedAddress(i == 0 ? std::string("first@example.test")
                                 : "r" + std::to_string(i) + "@example.test");
    done = true;
    reader.join();
    EXPECT_EQ(TrustedAddresses.Count(), 100u);
    EXPECT_TRUE(IsTrustedSender("r99@example.test"));
    EXPECT_GT(found.load(), 0);
}

// The spam words: the built-in ones while no file exists, else the file's
// UTF-16 lines; the black list only from its file.
TEST_F(ListSettingsTest, SpamListsComeFromTheirFilesOrTheBuiltInWords) {
    SpamWords = StringList();
    LoadSpamWords();
    EXPECT_EQ(SpamWords.Count(), BuiltInSpamWords.size());
    EXPECT_GE(SpamWords.IndexOf("\xC3\x96l"), 0);
    SaveUtf16LeTextFile(profile_.file("SpamWords.dat"), {"größe", "casino"});
    LoadSpamWords();
    EXPECT_EQ(SpamWords.Lines(), (std::vector<std::string>{"casino", "größe"}));

    BlackList.Add("left@over");
    LoadBlackList();
    EXPECT_TRUE(BlackList.Empty());
    WriteStringToFile("spam@example.net\r\nbad@example.org\r\n", profile_.file("SpamList.dat"));
    LoadBlackList();
    EXPECT_EQ(BlackList.Lines(), (std::vector<std::string>{"bad@example.org", "spam@example.net"}));
}

} // namespace
} // namespace zora
