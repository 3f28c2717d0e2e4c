/*
 * Checks the built-in scrambler keys, the file that can override them, and the rule that the keys
 * in force are fixed once loaded or used. ReadScramblerKeys returns a fresh set of keys for a
 * folder, so its tests run side by side in one process. LoadScramblerKeys and ScramblerKeys share
 * process-wide state, so their cases run in death-test children that report the outcome through
 * the exit code.
 */
#include "core/scrambler_keys.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace zora {
namespace {

// These helpers compare plain ASCII ranges, so the locale has no say. They take unsigned char
// because a plain char above 127 may be negative.
bool Upper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool Lower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool Digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// Covers 33 to 126 without letters and digits, so a blank (32) is not punctuation here.
bool Punct(unsigned char c) {
    return c > 32 && c < 127 && !Upper(c) && !Lower(c) && !Digit(c);
}

TEST(ScramblerKeys, DefaultsHaveTheirSizeAndKindOfCharacters) {
    struct Case {
        const char* name;
        std::string_view key;
        std::size_t length;
        std::function<bool(unsigned char)> allowed;
    };
    const Case cases[] = {
        {"options password", kDefaultOptionsPasswordKey, 23, [](auto c) { return Upper(c) || Punct(c); }},
        {"account", kDefaultAccountKey, 23, [](auto c) { return Upper(c) || Punct(c); }},
        {"address", kDefaultAddressKey, 17,
         [](auto c) { return Upper(c) || Lower(c) || Digit(c) || Punct(c) || c > 127; }},
        {"contact", kDefaultContactKey, 13, [](auto c) { return Upper(c) || Lower(c) || Digit(c); }},
        {"proxy", kDefaultProxyKey, 17, [](auto c) { return Lower(c); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.size(), c.length) << c.name;
        for (const char ch : c.key)
            EXPECT_TRUE(c.allowed(static_cast<unsigned char>(ch))) << c.name << ": " << ch;
    }
    // The loop above merely permits bytes above 127 in the address key; this count demands exactly
    // one, so a key re-encoded as UTF-8 would fail.
    EXPECT_EQ(std::count_if(kDefaultAddressKey.begin(), kDefaultAddressKey.end(),
                            [](char c) { return static_cast<unsigned char>(c) > 127; }),
              1);
    EXPECT_NE(kDefaultOptionsPasswordKey, kDefaultAccountKey);
}

TEST(ReadScramblerKeys, WithoutFileGivesDefaults) {
    test::TempDir dir;
    const BuiltInKeys keys = ReadScramblerKeys(dir.path());
    EXPECT_EQ(keys.OptionsPasswordKey, kDefaultOptionsPasswordKey);
    EXPECT_EQ(keys.AccountKey, kDefaultAccountKey);
    EXPECT_EQ(keys.AddressKey, kDefaultAddressKey);
    EXPECT_EQ(keys.ContactKey, kDefaultContactKey);
    EXPECT_EQ(keys.ProxyKey, kDefaultProxyKey);
}

TEST(ReadScramblerKeys, FileOverridesTheKeysItNames) {
    test::TempDir dir;
    // The text mixes CRLF, a bare LF and a last line with no ending, along with a comment and a
    // blank line, and the reader must accept them together.
    dir.write(kScramblerKeyFileName, "; installation keys\r\n"
                                     "\r\n"
                                     "AccountKey=A=B C \r\n" // everything after the first "=", blanks kept
                                     "AddressKey=x\xE9y\n"   // ANSI bytes as they are
                                     "ProxyKey=abc");
    const BuiltInKeys keys = ReadScramblerKeys(dir.path());
    EXPECT_EQ(keys.AccountKey, "A=B C ");
    EXPECT_EQ(keys.AddressKey, "x\xE9y");
    EXPECT_EQ(keys.ProxyKey, "abc");
    EXPECT_EQ(keys.OptionsPasswordKey, kDefaultOptionsPasswordKey);
    EXPECT_EQ(keys.ContactKey, kDefaultContactKey);
}

TEST(ReadScramblerKeys, DoubtfulLinesAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        // Looked for as a part of the exception text, so a case may leave out the line number.
        std::string message;
    };
    const Case cases[] = {
        {"no equals sign", "ContactKey=abc\r\nAccountKey\r\n", "line 2: expected Name=value"},
        {"unknown name", "AdressKey=abc\r\n", "line 1: unknown key name 'AdressKey'"},
        {"name in other case", "contactkey=abc\r\n", "unknown key name 'contactkey'"},
        {"empty key", "ContactKey=\r\n", "line 1: key 'ContactKey' is empty"},
        {"given twice", "ContactKey=a\r\nContactKey=b\r\n", "line 2: key 'ContactKey' given twice"},
        {"proxy key not lowercase", "ProxyKey=abcD\r\n", "line 1: ProxyKey may hold only letters a to z"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write(kScramblerKeyFileName, c.text);
        try {
            ReadScramblerKeys(dir.path());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const KeyFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            // The message must also name the file, so that a user knows what to correct.
            EXPECT_NE(std::string(e.what()).find(kScramblerKeyFileName), std::string::npos) << c.name;
        }
    }
}

// A death-test child re-runs the test body and makes its own folder; exit()
// skips destructors, so the child removes it before leaving.
[[noreturn]] void ExitRemoving(const std::string& folder, int code) {
    // The error_code overload does not throw on a failed removal, so the exit code still reaches
    // the parent.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::exit(code);
}

// The keys in force are process-wide and fixed once used, so each case runs in a child process.
TEST(ScramblerKeysDeathTest, LoadedOnceThenFixed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    dir.write(kScramblerKeyFileName, "ContactKey=Zz9\r\n");
    const std::string folder = dir.path();
    // Exit code 0 means the second load threw logic_error as required, 1 that the loaded keys were
    // wrong, and 2 that the second load was accepted.
    EXPECT_EXIT(
        {
            LoadScramblerKeys(folder);
            if (ScramblerKeys().ContactKey != "Zz9" || ScramblerKeys().ProxyKey != kDefaultProxyKey)
                ExitRemoving(folder, 1);
            try {
                LoadScramblerKeys(folder);
            } catch (const std::logic_error&) {
                ExitRemoving(folder, 0);
            }
            ExitRemoving(folder, 2);
        },
        ::testing::ExitedWithCode(0), "");
    // Here the first ScramblerKeys call fixes the defaults, so even the first load must throw.
    // Code 3 means it threw but still changed the contact key.
    EXPECT_EXIT(
        {
            // Keys used before start-up loads them stay the defaults for good.
            if (ScramblerKeys().ContactKey != kDefaultContactKey) ExitRemoving(folder, 1);
            try {
                LoadScramblerKeys(folder);
            } catch (const std::logic_error&) {
                ExitRemoving(folder, ScramblerKeys().ContactKey == kDefaultContactKey ? 0 : 3);
            }
            ExitRemoving(folder, 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zora
