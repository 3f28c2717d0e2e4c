/*
 * Checks the value types behind the settings: number texts, stored colours, colour presets,
 * password verifiers and the shared settings store. The first four are tested through plain calls
 * on local values. The store is process-wide: PublishSettings replaces its content, ChangeSettings
 * edits it, and CurrentSettings hands out a snapshot that later changes must not touch. Its test
 * therefore publishes a known state first and then reads from a second thread while this one
 * writes.
 */
#include "core/color_presets.h"
#include "core/colors.h"
#include "core/number_text.h"
#include "core/password_verifier.h"
#include "core/settings_store.h"

#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(NumberText, OnlyWholeNumbersConvert) {
    // The last two rows probe the limits of a 32-bit int: 2147483648 is one too large and gives no
    // value, while the lowest int still converts. It is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int.
    const std::pair<const char*, std::optional<int>> ints[] = {
        {"0", 0},
        {"76", 76},
        {"-12", -12},
        {"+5", 5},
        {"007", 7},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
        {"0x10", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ParseInt(text), value) << '"' << text << '"';

    // A decimal point needs digits on both sides, and neither a comma, an exponent nor a word such
    // as inf is accepted.
    const std::pair<const char*, std::optional<double>> decimals[] = {
        {"3", 3.0},           {"1.5", 1.5},          {"-0.25", -0.25},      {"2.", std::nullopt},
        {".5", std::nullopt}, {"1,5", std::nullopt}, {"1e3", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& [text, value] : decimals)
        EXPECT_EQ(ParseDecimal(text), value) << '"' << text << '"';

    // The text is in minutes: 0.75 * 60 gives 45 seconds. The long number has no result because
    // its seconds do not fit an int.
    EXPECT_EQ(AutoCheckSecondsFor("3"), 180);
    EXPECT_EQ(AutoCheckSecondsFor("0.75"), 45);
    EXPECT_EQ(AutoCheckSecondsFor("99999999999"), std::nullopt);
    EXPECT_EQ(AutoCheckSecondsFor("three"), std::nullopt);
}

TEST(Colors, StoredOrderAndSystemColors) {
    // Stored colours keep red in the low byte; the file holds them as signed decimal.
    EXPECT_EQ(ColorNavy, 8388608);
    EXPECT_EQ(ColorWhite, 16777215);
    EXPECT_EQ(ColorRed, 255);
    // The two outer bytes change places: red 0x12 moves from the high byte to the low one, and
    // green 0x34 stays.
    EXPECT_EQ(ColorFromRgb(0x123456), 0x563412);
    EXPECT_EQ(RgbOfColor(0x563412), 0x123456);
    EXPECT_EQ(RgbOfColor(ColorSkyBlue), 0xA6CAF0);
    for (const std::int32_t system : {-2147483643, -2147483633, -1})
        EXPECT_EQ(RgbOfColor(system), system) << "system colours pass through";
}

TEST(ColorPresets, SetColoursAndTogglesButNeverTheOlderThan5DaysBackground) {
    // These starting values differ from what preset 3 sets, so the checks can tell a field that
    // was overwritten from one left alone.
    Settings s;
    s.ListColorOlder5DaysBack = ColorSilver;
    s.ListColorReadMessageBack = ColorNavy;
    s.ListStyleLowestPriority2 = true;

    ApplyColorPreset(s, 3);
    EXPECT_TRUE(s.ListStyleNewMessage1);
    EXPECT_TRUE(s.ListStyleAnsweredMessage3);
    EXPECT_TRUE(s.ListStyleOlder5Days4);
    EXPECT_FALSE(s.ListStyleLowestPriority2);
    EXPECT_EQ(s.ListColorReadMessageBack, ColorWhite);
    EXPECT_EQ(s.ListColorOlder5DaysBack, ColorSilver);

    ApplyColorPreset(s, 2);
    EXPECT_EQ(RgbOfColor(s.ListColorNewMessageFont), 0xFF0000);
    EXPECT_EQ(RgbOfColor(s.ListColorReadMessageFont), 0x800000);
    EXPECT_EQ(RgbOfColor(s.ListColorAnsweredMessageFont), 0x008000);
    EXPECT_EQ(RgbOfColor(s.ListColorOlder15DaysFont), 0xFFA4A4);
    EXPECT_EQ(s.ListColorHighestPriorityFont, ColorBlack);
    // Preset 3 had turned this on, so a preset must also clear toggles it does not use.
    EXPECT_FALSE(s.ListStyleAnsweredMessage3);

    ApplyColorPreset(s, 1);
    EXPECT_EQ(RgbOfColor(s.ListColorOlder30DaysFont), 0xA6CAF0);
    EXPECT_TRUE(s.ListStyleHighestPriority4);
    EXPECT_EQ(s.ListColorNewMessageFont, ColorBlack);

    const Settings before = s;
    // A number without a preset leaves the two fields checked here as they were.
    ApplyColorPreset(s, 5);
    EXPECT_EQ(s.ListColorHighestPriorityFont, before.ListColorHighestPriorityFont);
    EXPECT_EQ(s.ListStyleHighestPriority4, before.ListStyleHighestPriority4);
}

TEST(PasswordVerifier, SaltedOneWayAndNamedScheme) {
    const std::string a = MakePasswordVerifier("correct horse \xC3\xA9");
    const std::string b = MakePasswordVerifier("correct horse \xC3\xA9");
    EXPECT_EQ(a.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_NE(a, b) << "a fresh salt every time";
    EXPECT_EQ(a.find("correct"), std::string::npos);
    for (const char c : a)
        EXPECT_TRUE(c > 32 && c < 127) << "one line of printable characters";
    EXPECT_TRUE(CheckPasswordVerifier(a, "correct horse \xC3\xA9"));
    EXPECT_TRUE(CheckPasswordVerifier(b, "correct horse \xC3\xA9"));
    EXPECT_FALSE(CheckPasswordVerifier(a, "correct horse"));
    EXPECT_FALSE(CheckPasswordVerifier(a, ""));
    // An empty password yields an empty line rather than a hash, so an empty line stands for no
    // password.
    EXPECT_EQ(MakePasswordVerifier(""), "");
}

TEST(PasswordVerifier, MalformedLinesNeverMatch) {
    const std::string good = MakePasswordVerifier("pw");
    // Returns the part after the n-th '$', counting from 0. For the last part find gives npos, and
    // substr then stops at the end of the text.
    const auto field = [&](int n) {
        std::size_t start = 0;
        for (int i = 0; i < n; ++i)
            start = good.find('$', start) + 1;
        return good.substr(start, good.find('$', start) - start);
    };
    const std::string salt = field(2), key = field(3);
    // The long lines each spoil one part of a good verifier: the scheme, the count, the salt, the
    // key's length or the number of parts. The last one keeps a correct start of the key, so
    // comparing only a prefix would wrongly match.
    const std::string lines[] = {
        "",
        "pw",
        "md5$210000$" + salt + "$" + key,
        "pbkdf2-sha256$0$" + salt + "$" + key,
        "pbkdf2-sha256$999999999$" + salt + "$" + key,
        "pbkdf2-sha256$x$" + salt + "$" + key,
        "pbkdf2-sha256$210000$" + salt + "$" + key.substr(1),
        "pbkdf2-sha256$210000$" + salt + "$" + key + "$",
        "pbkdf2-sha256$210000$zz$" + key,
        "pbkdf2-sha256$210000$" + salt + "$" + key.substr(0, 8),
    };
    // Proves that the unspoiled line matches; otherwise the refusals below would say nothing.
    ASSERT_TRUE(CheckPasswordVerifier(good, "pw"));
    for (const auto& line : lines)
        EXPECT_FALSE(CheckPasswordVerifier(line, "pw")) << line;
}

TEST(SettingsStore, ReadersKeepTheirSnapshotWhileTheStoreChanges) {
    PublishSettings(Settings{});
    const auto before = CurrentSettings();
    std::thread reader([] {
        for (int i = 0; i < 2000; ++i) {
            const auto s = CurrentSettings();
            ASSERT_EQ(s->CustomBrowserPath.size() % 7, 0u); // never a half-changed text
        }
    });
    for (int i = 0; i < 2000; ++i)
        ChangeSettings(
            [i](Settings& s) { s.CustomBrowserPath.assign(static_cast<std::size_t>(i % 50) * 7, 'x'); });
    reader.join();
    EXPECT_EQ(before->CustomBrowserPath, "");
    // The last round has i = 1999, and 1999 % 50 is 49, so the text ends up 49 * 7 = 343
    // characters long.
    EXPECT_EQ(CurrentSettings()->CustomBrowserPath.size(), 1999u % 50 * 7);
}

} // namespace
} // namespace zora
