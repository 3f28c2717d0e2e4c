#include "core/charset_decoding.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The names as the mail charsets are listed for the header decoders, in their order.
const std::vector<std::string> kExpectedNames = {
    "utf-8",        "iso-8859-1",   "iso-8859-2",   "iso-8859-3",   "iso-8859-4",   "iso-8859-5",
    "iso-8859-6",   "iso-8859-7",   "iso-8859-8",   "iso-8859-9",   "iso-8859-10",  "iso-8859-13",
    "iso-8859-14",  "iso-8859-15",  "koi8-r",       "iso-2022-jp",  "shift_jis",    "shift-jis",
    "windows-1026", "windows-1047", "windows-1140", "windows-1141", "windows-1142", "windows-1143",
    "windows-1144", "windows-1145", "windows-1146", "windows-1147", "windows-1148", "windows-1149",
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "windows-37",   "windows-437",  "windows-500",
    "windows-708",  "windows-737",  "windows-775",  "windows-850",  "windows-852",  "windows-855",
    "windows-857",  "windows-858",  "windows-861",  "windows-862",  "windows-863",  "windows-864",
    "windows-865",  "windows-866",  "windows-869",  "windows-870",  "windows-874",  "windows-875"};

bool IsEbcdic(const std::string& name) {
    static const std::vector<std::string> ebcdic = {
        "windows-37",   "windows-500",  "windows-870",  "windows-875",  "windows-1026", "windows-1047",
        "windows-1140", "windows-1141", "windows-1142", "windows-1143", "windows-1144", "windows-1145",
        "windows-1146", "windows-1147", "windows-1148", "windows-1149"};
    return std::find(ebcdic.begin(), ebcdic.end(), name) != ebcdic.end();
}

TEST(CharsetTable, HoldsTheSixtyNamesInOrder) {
    const auto names = CharsetNames();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), kExpectedNames);
}

// A missing converter would fall back to the ANSI reading silently, so each
// name is decoded through the table alone, with letters in its own encoding.
TEST(CharsetTable, EveryNameOpensAConverterThatReadsLetters) {
    for (const std::string& name : kExpectedNames) {
        const std::string input = IsEbcdic(name) ? "\xC8\x89\x40\xF7" : "Hi 7";
        const auto decoded = DecodeKnownCharset(input, name);
        ASSERT_TRUE(decoded.has_value()) << name;
        EXPECT_EQ(*decoded, "Hi 7") << name;
    }
}

struct DecodeCase {
    const char* charset;
    std::string input;
    std::string expected; // UTF-8
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << "charset \"" << c.charset << "\"";
}

// "iso-8859-1" in row 3 gives "iso_8859_1_3".
std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) {
    std::string name;
    for (const char ch : std::string(info.param.charset)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name + "_" + std::to_string(info.index);
}

class DecodeCharsetTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCharsetTest, DecodesToUtf8) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeCharset(c.input, c.charset), c.expected);
    EXPECT_EQ(DecodeCharsetText(c.input, c.charset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Families, DecodeCharsetTest,
    testing::Values(
        // UTF-8, in any letter case; a broken sequence costs one character
        DecodeCase{"utf-8",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e"},
        DecodeCase{"UTF-8", "\xC3\xA9", "\xC3\xA9"}, DecodeCase{"Utf-8", "a\xC3(", "a\xEF\xBF\xBD("},
        // ISO 8859
        DecodeCase{"iso-8859-1", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        DecodeCase{"ISO-8859-2", "\xB1", "\xC4\x85"},
        DecodeCase{"iso-8859-3",
                   "a\xA5"
                   "b",
                   "a\xEF\xBF\xBD"
                   "b"}, // byte the part leaves undefined
        DecodeCase{"iso-8859-5", "\xD0\xDE", "\xD0\xB0\xD0\xBE"},
        DecodeCase{"iso-8859-7", "\xE1", "\xCE\xB1"}, DecodeCase{"iso-8859-15", "\xA4", "\xE2\x82\xAC"},
        // KOI8-R
        DecodeCase{"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        // Windows
        DecodeCase{"windows-1250", "\x9A", "\xC5\xA1"},
        DecodeCase{"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2",
                   "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        DecodeCase{"windows-1252", "\x80\x81", "\xE2\x82\xAC\xC2\x81"},
        DecodeCase{"windows-1253", "\xE1", "\xCE\xB1"}, DecodeCase{"windows-1255", "\xF9", "\xD7\xA9"},
        DecodeCase{"windows-1256", "\xC7", "\xD8\xA7"},
        DecodeCase{"windows-1258", "\xC3", "\xC4\x82"}, // a converter that holds back its last character
        DecodeCase{"windows-708", "\xC7", "\xD8\xA7"}, DecodeCase{"windows-874", "\xA1", "\xE0\xB8\x81"},
        // DOS
        DecodeCase{"windows-437", "\x82\xC9", "\xC3\xA9\xE2\x95\x94"},
        DecodeCase{"windows-737", "\x80", "\xCE\x91"}, DecodeCase{"windows-850", "\x82", "\xC3\xA9"},
        DecodeCase{"windows-852", "\xA5", "\xC4\x85"}, DecodeCase{"windows-862", "\x80", "\xD7\x90"},
        DecodeCase{"windows-866", "\x8F\xE0", "\xD0\x9F\xD1\x80"},
        // EBCDIC: the national variants differ in their punctuation
        DecodeCase{"windows-37", "\xC8\x85\x93\x93\x96\x4F", "Hello|"},
        DecodeCase{"windows-500", "\x4F", "!"}, DecodeCase{"windows-1047", "\xAD", "["},
        DecodeCase{"windows-1140", "\x9F", "\xE2\x82\xAC"},
        // Japanese: code page 932, not the older JIS reading of the wave dash
        DecodeCase{"shift_jis", "\x82\xA0\x81\x60\xB1", "\xE3\x81\x82\xEF\xBD\x9E\xEF\xBD\xB1"},
        DecodeCase{"Shift-JIS", "\x82\xA0", "\xE3\x81\x82"},
        DecodeCase{"SHIFT_JIS", "\x82\xA0", "\xE3\x81\x82"},
        DecodeCase{"iso-2022-jp", "a\x1B$B$\"!A\x1B(Bz", "a\xE3\x81\x82\xEF\xBD\x9Ez"},
        DecodeCase{"ISO-2022-JP", "\x1B$B-!-j\x1B(B",
                   "\xE2\x91\xA0\xE3\x88\xB1"}, // NEC row 13: circled 1, (kabu)
        // Anything outside the table reads as the ANSI code page
        DecodeCase{"", "\xE9", "\xC3\xA9"}, DecodeCase{" utf-8", "\xC3\xA9", "\xC3\x83\xC2\xA9"},
        DecodeCase{"utf8", "\xC3\xA9", "\xC3\x83\xC2\xA9"}, DecodeCase{"us-ascii", "\xE9", "\xC3\xA9"},
        DecodeCase{"iso-8859-11", "\xA1", "\xC2\xA1"}, DecodeCase{"iso-8859-16", "\xA4", "\xC2\xA4"},
        DecodeCase{"big5", "\xA4\x40", "\xC2\xA4@"}),
    CaseName);

TEST(DecodeCharset, EmptyTextGivesEmptyTextForEveryCharset) {
    for (const std::string& name : kExpectedNames)
        EXPECT_EQ(DecodeCharset("", name), "") << name;
    EXPECT_EQ(DecodeCharset("", "x-unknown"), "");
}

TEST(DecodeKnownCharset, NothingForNamesOutsideTheTable) {
    EXPECT_FALSE(DecodeKnownCharset("a", "latin1").has_value());
    EXPECT_FALSE(DecodeKnownCharset("a", "").has_value());
}

// HTML whose bytes the browser would have read in their own charset.
TEST(DecodeHtmlCharset, ReadsTheTableAndTheSystemsOtherCharsets) {
    const struct {
        const char* charset;
        std::string input;
        std::string expected;
    } cases[] = {
        {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"GB2312", "\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"euc-kr", "\xBE\xC8\xB3\xE7", "\xEC\x95\x88\xEB\x85\x95"},
        {"us-ascii", "caf\xE9", "caf\xC3\xA9"}, // mislabelled 8-bit text reads as ANSI, as browsers do
        {"", "caf\xE9", "caf\xC3\xA9"},
        {"x-unknown-charset", "caf\xE9", "caf\xC3\xA9"},
        {"utf-8//IGNORE", "caf\xE9", "caf\xC3\xA9"}, // no converter options from a mail
        {"GB2312 ", "\xC4\xE3", "\xC3\x84\xC3\xA3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHtmlCharset(c.input, c.charset), c.expected) << c.charset;
}

// The converters are kept between texts: each text still starts in the
// initial state, and a thread that meets many charsets still reads them all.
TEST(DecodeHtmlCharset, EveryTextStartsAfreshWithAKeptConverter) {
    EXPECT_EQ(DecodeHtmlCharset("+AHoAZQ", "utf-7"), "ze"); // ends inside a shifted run
    EXPECT_EQ(DecodeHtmlCharset("ab+AGM-", "utf-7"), "abc");
    std::vector<std::string> names;
    for (int n = 1; n <= 16; ++n)
        if (n != 12) names.push_back("iso-8859-" + std::to_string(n));
    for (int n = 1250; n <= 1258; ++n)
        names.push_back("cp" + std::to_string(n));
    for (const char* n : {"ibm437", "ibm850", "ibm852", "ibm866", "koi8-u", "koi8-r", "mac", "latin1",
                          "utf-7", "euc-kr", "big5", "gb2312", "euc-jp"})
        names.push_back(n);
    ASSERT_GT(names.size(), 32u);
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names)
            EXPECT_EQ(DecodeHtmlCharset("plain", name), "plain") << name;
}

TEST(ExtractCharsetParam, FindsTheValue) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"text/plain; charset=utf-8", "utf-8"}, // at the very end of the value
        {"text/plain; charset=iso-8859-1; format=flowed", "iso-8859-1"},
        {"text/plain; charset=  koi8-r ; x=y", "koi8-r"},
        {"Content-Type: text/plain; charset=windows-1251\r\nContent-Transfer-Encoding: 8bit\r\n",
         "windows-1251"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">", "iso-8859-2"},
        {"text/plain; charset=\"UTF-8\"", ""}, // a quoted value is not read
        {"text/plain; Charset=utf-8", ""},     // the name is matched with its case
        {"text/plain", ""},
        {"text/plain; charset=", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractCharsetParam(c.text), c.expected) << c.text;
}

TEST(IsUnicodeCharset, OnlyUtf8AndUnicodeInAnyCase) {
    for (const char* yes : {"utf-8", "UTF-8", "Unicode"})
        EXPECT_TRUE(IsUnicodeCharset(yes)) << yes;
    for (const char* no : {"utf8", "utf-16", "iso-8859-1", ""})
        EXPECT_FALSE(IsUnicodeCharset(no)) << no;
}

TEST(DecodeCodePage, ConvertsByNumber) {
    EXPECT_EQ(DecodeCodePage("\x82\xA0", 932), "\xE3\x81\x82");
    EXPECT_EQ(DecodeCodePage("\xC0", 1251), "\xD0\x90");
    EXPECT_EQ(DecodeCodePage("\xC3\xA9", 65001), "\xC3\xA9");
    EXPECT_EQ(DecodeCodePage("", 932), "");
    EXPECT_EQ(DecodeCodePage("abc", 99999), ""); // no such code page
}

} // namespace
} // namespace zora
