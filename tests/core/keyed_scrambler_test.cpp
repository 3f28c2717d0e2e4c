#include "core/keyed_scrambler.h"
#include "core/scrambler_keys.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

std::string Printable() {
    std::string s;
    for (int c = 32; c <= 126; ++c)
        s += static_cast<char>(c);
    return s;
}

bool IsPrintable(char c) {
    return c >= 32 && c <= 126;
}

TEST(PositiveMod, RemainderIsNeverNegative) {
    struct Case {
        int value, divisor, expected;
    };
    for (const Case c :
         {Case{-1, 95, 94}, {190, 95, 0}, {-190, 95, 0}, {-96, 95, 94}, {5, 95, 5}, {0, 95, 0}})
        EXPECT_EQ(PositiveMod(c.value, c.divisor), c.expected) << c.value << " mod " << c.divisor;
}

// Stored data depends on these exact values: a change of formula would make
// every existing index line and password unreadable.
TEST(EncodeKeyed, KnownValues) {
    struct Case {
        std::string key, text, encoded;
    };
    const Case cases[] = {
        {" ", "Hello, World!", "Hello, World!"}, // a blank key byte shifts by 0
        {"!", "az~", "b{ "},                     // by 1, wrapping from ~ to blank
        {"A", "A a", "bA#"},                     // 'A' shifts by 33
        {"\xA7", "0", "X"},                      // a key byte above 127 shifts by 135 = 40 mod 95
        {"AB", "AAAA", "bcbc"},                  // a short key cycles
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeKeyed(c.key, c.text), c.encoded) << c.key << " / " << c.text;
        EXPECT_EQ(DecodeKeyed(c.key, c.encoded), c.text) << c.key << " / " << c.encoded;
    }
}

TEST(EncodeKeyed, EveryByteRoundTripsForEveryKeyLength) {
    // Key lengths from 1 to well past the text; every byte value in the text,
    // with every printable character meeting many key characters.
    const std::string text = AllBytes() + Printable() + Printable();
    const std::string keyChars = Printable() + "\x01\x7F\xA7\xFF";
    for (std::size_t length = 1; length <= text.size() + 20; ++length) {
        std::string key;
        for (std::size_t i = 0; i < length; ++i)
            key += keyChars[(i * 7 + length) % keyChars.size()];
        const std::string encoded = EncodeKeyed(key, text);
        ASSERT_EQ(encoded.size(), text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (IsPrintable(text[i]))
                ASSERT_TRUE(IsPrintable(encoded[i])) << "key length " << length << " position " << i;
            else
                ASSERT_EQ(encoded[i], text[i]) << "key length " << length << " position " << i;
        }
        ASSERT_EQ(DecodeKeyed(key, encoded), text) << "key length " << length;
    }
}

TEST(EncodeKeyed, EveryPrintableCharacterWithEveryKeyByte) {
    for (int k = 0; k < 256; ++k) {
        const std::string key(1, static_cast<char>(k));
        for (const char c : Printable()) {
            const std::string text(1, c);
            EXPECT_EQ(DecodeKeyed(key, EncodeKeyed(key, text)), text) << "key " << k << " char " << int(c);
        }
    }
}

TEST(EncodeKeyed, KeyAdvancesOverBytesItLeavesAlone) {
    const std::string key = "XYZW";
    // The character after the untouched bytes is scrambled with the key
    // character as far on as the bytes before it count.
    struct Case {
        const char* name;
        std::string skipped;
    };
    const Case cases[] = {{"tab", "\t"}, {"127", "\x7F"}, {"CR LF", "\r\n"}, {"UTF-8 e acute", "\xC3\xA9"}};
    for (const auto& c : cases) {
        const std::string text = "a" + c.skipped + "b";
        const std::string encoded = EncodeKeyed(key, text);
        EXPECT_EQ(encoded.substr(1, c.skipped.size()), c.skipped) << c.name;
        const std::size_t at = 1 + c.skipped.size();
        EXPECT_EQ(encoded[at], EncodeKeyed(std::string(1, key[at]), "b")[0]) << c.name;
    }
}

TEST(EncodeKeyed, KeyLongerThanTextUsesOnlyItsStart) {
    const std::string text = "secret";
    EXPECT_EQ(EncodeKeyed("ABCDEFGHIJKLMNOP", text), EncodeKeyed("ABCDEF", text));
    EXPECT_EQ(EncodeKeyed("AB", "secretpassword"), EncodeKeyed("ABABABABABABAB", "secretpassword"));
}

TEST(EncodeKeyed, EmptyKeyOrTextChangesNothing) {
    EXPECT_EQ(EncodeKeyed("", "plain line"), "plain line");
    EXPECT_EQ(DecodeKeyed("", "plain line"), "plain line");
    EXPECT_EQ(EncodeKeyed("key", ""), "");
    EXPECT_EQ(DecodeKeyed("key", ""), "");
}

TEST(EncodeKeyed, WrongKeyGivesPrintableTextOfSameLength) {
    const std::string text = "user@example.com\tpassword";
    const std::string wrong = DecodeKeyed("other", EncodeKeyed("right", text));
    ASSERT_EQ(wrong.size(), text.size());
    EXPECT_NE(wrong, text);
    EXPECT_EQ(wrong[16], '\t');
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        if (i == 16) continue;
        EXPECT_TRUE(IsPrintable(wrong[i])) << i;
    }
}

TEST(AddKeyBytes, AppliesProxyKeyCycled) {
    const std::string& key = ScramblerKeys().ProxyKey;
    EXPECT_EQ(AddKeyBytes(std::string(2 * key.size() + 3, '\0')), key + key + key.substr(0, 3));
    EXPECT_EQ(SubtractKeyBytes(key + key), std::string(2 * key.size(), '\0'));
    EXPECT_EQ(AddKeyBytes(""), "");
    EXPECT_EQ(SubtractKeyBytes(""), "");
}

TEST(AddKeyBytes, EveryByteRoundTripsAtEveryKeyPosition) {
    // 256 * 17 + 5 bytes: each value meets each position of the 17-byte key, and the key wraps mid-run.
    std::string text;
    for (int round = 0; round < 17; ++round)
        text += AllBytes();
    text += "tail!";
    const std::string added = AddKeyBytes(text);
    ASSERT_EQ(added.size(), text.size());
    EXPECT_EQ(SubtractKeyBytes(added), text);
    EXPECT_EQ(AddKeyBytes(SubtractKeyBytes(text)), text);
}

TEST(AddKeyBytes, PrintableTextLandsIn129To248) {
    // Every printable character at every key position.
    const std::size_t keyLength = ScramblerKeys().ProxyKey.size();
    std::string text;
    for (const char c : Printable())
        text += std::string(keyLength, c);
    for (const char b : AddKeyBytes(text)) {
        const int v = static_cast<unsigned char>(b);
        ASSERT_GE(v, 129);
        ASSERT_LE(v, 248);
    }
}

} // namespace
} // namespace zora
