// "ServerSettings.dat": the preset names, a preset applied to the dialog's
// controls line by line, and a file that ends in a partial preset.
#include "core/core_globals.h"
#include "core/string_list.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "transfer/server_presets.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

std::vector<std::string> Preset(const std::string& name, const std::string& protocol,
                                const std::string& message = "") {
    return {name,   "in." + name, "995", "out." + name, "465",   name + ".login", "True",
            "True", "4",          "1",   "dav." + name, message, protocol};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> presets) {
    std::vector<std::string> lines;
    for (const auto& p : presets)
        lines.insert(lines.end(), p.begin(), p.end());
    return lines;
}

TEST(ServerPresetsTest, TheNamesAreEveryThirteenthLineSortedAlsoOfAPartialLastPreset) {
    std::vector<std::string> lines = Joined({Preset("zeta", "0"), Preset("Alpha", "1"), Preset("beta", "0")});
    lines.resize(lines.size() + 3, "x");
    lines[39] = "Cut short";
    EXPECT_EQ(ServerPresetNames(lines), (std::vector<std::string>{"Alpha", "beta", "Cut short", "zeta"}));
    EXPECT_TRUE(ServerPresetNames({}).empty());
}

TEST(ServerPresetsTest, APresetFillsItsControlsWithTheProtocolFirst) {
    const std::vector<std::string> lines =
        Joined({Preset("Other", "0"), Preset("Imap", "1", "Ask your provider for the password.")});
    AccountForm f;
    // Both start with values the preset must replace, so that a control left alone would be
    // noticed.
    f.CheckBox23 = true;
    f.Edit3 = "typed";
    const std::vector<std::string> messages = ApplyServerPreset(lines, "Imap", f);
    EXPECT_EQ(messages, (std::vector<std::string>{"Ask your provider for the password."}));
    EXPECT_EQ(f.RadioGroup2, 1);
    EXPECT_FALSE(f.CheckBox23); // the IMAP switch ran
    EXPECT_EQ(f.Edit6, "in.Imap");
    EXPECT_EQ(f.Edit8, "995"); // the preset's port won over the switch's
    EXPECT_EQ(f.Edit7, "out.Imap");
    EXPECT_EQ(f.Edit14, "465");
    // One login line of the preset fills two controls.
    EXPECT_EQ(f.Edit3, "Imap.login");
    EXPECT_EQ(f.Edit12, "Imap.login");
    EXPECT_TRUE(f.CheckBox24);
    EXPECT_TRUE(f.CheckBox2);
    EXPECT_EQ(f.ComboBox1, 4);
    EXPECT_EQ(f.ComboBox8, 1);
    EXPECT_EQ(f.Edit20, "dav.Imap");

    AccountForm none;
    EXPECT_TRUE(ApplyServerPreset(lines, "Other", none).empty()); // no message to show
    EXPECT_TRUE(ApplyServerPreset(lines, "Missing", none).empty());
}

TEST(ServerPresetsTest, APresetEndsAtItsFirstLineThatIsMissingOrDoesNotRead) {
    struct Case {
        const char* what;
        std::size_t line;         // the line made wrong
        const char* text;         // its text; nullptr cuts the file before it
        bool protocolApplied;     // line 12 goes first
        bool hostsApplied;        // lines 1-4
        bool smtpSecurityApplied; // line 8
    };
    const Case cases[] = {
        {"the file ends before the protocol", 12, nullptr, false, false, false},
        {"a protocol out of range", 12, "3", false, false, false},
        {"a protocol that is no number", 12, "IMAP", false, false, false},
        {"an SMTP security out of range", 8, "9", true, true, false},
        {"an incoming security that is no number", 9, "x", true, true, true},
        {"the file ends in the message line", 11, nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = Joined({Preset("Good", "0"), Preset("Bad", "1")});
        if (c.text)
            lines[13 + c.line] = c.text;
        else
            lines.resize(13 + c.line);
        AccountForm f;
        ApplyServerPreset(lines, "Bad", f);
        EXPECT_EQ(f.RadioGroup2 == 1, c.protocolApplied);
        EXPECT_EQ(f.Edit6 == "in.Bad", c.hostsApplied);
        EXPECT_EQ(f.ComboBox1 == 4, c.smtpSecurityApplied);
        EXPECT_NE(f.ComboBox8, 1);      // line 9 never applied
        EXPECT_NE(f.Edit20, "dav.Bad"); // nor line 10

        AccountForm good; // the presets before it are whole
        ApplyServerPreset(lines, "Good", good);
        EXPECT_EQ(good.Edit20, "dav.Good");
    }
}

TEST(ServerPresetsTest, ThePresetsBesideTheProgramAreReadAndAMissingFileOffersNone) {
    const std::string savedProgram = ProgramFolder, savedInstall = InstallFolder;
    test::TempDir empty;
    // Both folders are pointed at the empty one, so that neither can supply a file. Afterwards
    // only the install folder changes, which shows that the file is found there when the program
    // folder has none.
    ProgramFolder = empty.path() + "/";
    InstallFolder = empty.path() + "/";
    EXPECT_TRUE(ReadServerPresetFile().empty());

    // The file the program ships: whole presets, each of them applies to its end.
    InstallFolder = test::SourceDir() + "/resources/";
    const std::vector<std::string> shipped = ReadServerPresetFile();
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(shipped.size() % kServerPresetLines, 0u);
    for (const std::string& name : ServerPresetNames(shipped)) {
        AccountForm f;
        f.Edit20 = "unset";
        ApplyServerPreset(shipped, name, f);
        EXPECT_EQ(f.Edit20, "") << name; // line 10 reached
    }
    // The folders are globals that other tests in the same program use as well.
    ProgramFolder = savedProgram;
    InstallFolder = savedInstall;
}

} // namespace
} // namespace zora
