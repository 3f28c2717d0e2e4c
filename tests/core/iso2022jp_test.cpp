#include "core/iso2022jp.h"
#include "tests/support/paths.h"

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

namespace zora {
namespace {

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(Iso2022Jp, DecodesToShiftJis) {
    struct Case {
        std::string jis, sjis;
    };
    const Case cases[] = {
        {"\x1B$B$F$9$H\x1B(B", "\x82\xC4\x82\xB7\x82\xC6"}, // hiragana te su to
        {"abc\x1B$B0!\x1B(Bdef", "abc\x88\x9F"
                                 "def"}, // JIS 3021 is Shift_JIS 889F
        {"\x1B$B~~\x1B(B", "\xEF\xFC"},  // the last row and cell
        {"\x1B(Jplain", "plain"},        // other escapes are dropped
        {"\x1B$B$F$", "\x82\xC4"},       // half a pair at the end
        {"no escapes", "no escapes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode2022JP(c.jis), c.sjis) << c.jis;
}

TEST(Iso2022Jp, EncodesShiftJis) {
    struct Case {
        std::string sjis, jis;
    };
    const Case cases[] = {
        {"\x82\xC4\x82\xB7\x82\xC6", "\x1B$B$F$9$H\x1B(B"},
        {"a\x88\x9F"
         "b",
         "a\x1B$B0!\x1B(Bb"},
        {"\xB6\xDE", "\x1B$B%,\x1B(B"},   // half-width ka and the voiced mark: ga
        {"\xCA\xDF", "\x1B$B%Q\x1B(B"},   // ha and the semi-voiced mark: pa
        {"\xB3\xDE", "\x1B$B%t\x1B(B"},   // u and the voiced mark: vu
        {"\xA6\xDE", "\x1B$B%r!+\x1B(B"}, // wo has no voiced form: the mark stays a character
        {"\xB1\xB2", "\x1B$B%\"%$\x1B(B"},
        {"\xF0\x40x", "x"},             // user-defined characters are dropped
        {"\x80\xA0\xFD\xFE\xFFx", "x"}, // so are bytes that are no characters
        {"\x88\x20x", "x"},             // a trail byte out of range gives nothing
        {"x\x88", "x"},                 // a lead byte without its trail
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode2022JP(c.sjis), c.jis) << c.sjis;
}

TEST(Iso2022Jp, AgreesWithPythonOnEveryCharacter) {
    const std::string command = "python3 '" + test::SourceDir() + "/tests/core/oracle/jis_oracle.py'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    char line[64];
    int checked = 0;
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        char sjisHex[16], jisHex[16];
        ASSERT_EQ(std::sscanf(line, "%15s %15s", sjisHex, jisHex), 2);
        const std::string sjis = FromHex(sjisHex), jis = "\x1B$B" + FromHex(jisHex) + "\x1B(B";
        ASSERT_EQ(Encode2022JP(sjis), jis) << sjisHex;
        const auto lead = static_cast<unsigned char>(sjis[0]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
        if (doubleByte) {
            ASSERT_EQ(Decode2022JP(jis), sjis) << jisHex;
        }
        ++checked;
    }
    EXPECT_GT(checked, 6000); // the oracle really ran
}

} // namespace
} // namespace zora
