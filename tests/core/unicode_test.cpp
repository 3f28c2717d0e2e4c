#include "core/unicode.h"
#include "core/unicode_case.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Ansi, EveryByteSurvivesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string utf8 = AnsiToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToAnsi(utf8), all);
}

TEST(Ansi, Windows1252Specials) {
    EXPECT_EQ(AnsiToUtf8("\x80\x9F\xE9"), "\xE2\x82\xAC\xC5\xB8\xC3\xA9");
    EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5x"), "?x"); // not in the code page
    EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");           // truncated sequence
}

TEST(Utf, MalformedUtf8BecomesReplacement) {
    const char* cases[] = {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"};
    for (const char* c : cases) {
        EXPECT_FALSE(IsValidUtf8(c)) << c;
        for (const char16_t u : Utf8ToUtf16(c))
            EXPECT_EQ(u, 0xFFFD);
    }
}

TEST(Utf, SupplementaryPlaneRoundTrips) {
    const std::string s = "a\xF0\x9F\x98\x80z";
    const std::u16string u = Utf8ToUtf16(s);
    EXPECT_EQ(u.size(), 4u);
    EXPECT_EQ(Utf16ToUtf8(u), s);
}

TEST(WideTextToUtf8, LinesReEncodedAndEndedWithCrLf) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"one", "one\r\n"},
        {u"a\r\nb\r\n", "a\r\nb\r\n"},
        {u"a\rb\nc", "a\r\nb\r\nc\r\n"},
        {u"a\n\n\r\rb", "a\r\n\r\n\r\n\r\nb\r\n"}, // LF, LF, CR, CR: four breaks, empty lines kept
        {u"caf\u00E9 \u20AC\u2028\U0001F600", "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xA8\xF0\x9F\x98\x80\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideTextToUtf8(c.wide), c.utf8) << c.utf8;
}

// ASCII takes a short way and every other run of bytes goes through UTF-16:
// the runs must come out as they would within the whole text.
TEST(UnicodeCase, AsciiAndOtherRunsMappedAlike) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
        const char* wordStartsUp;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"Mixed CASE 42!", "mixed case 42!", "MIXED CASE 42!", "Mixed CASE 42!"},
        {"\xC3\x9C"
         "BER \xC3\xBC"
         "ber",
         "\xC3\xBC"
         "ber \xC3\xBC"
         "ber",
         "\xC3\x9C"
         "BER \xC3\x9C"
         "BER",
         "\xC3\x9C"
         "BER \xC3\x9C"
         "ber"},
        // The Kelvin sign and the dotted capital I lower to ASCII letters.
        {"\xE2\x84\xAA"
         "elvin \xC4\xB0"
         "z",
         "kelvin iz",
         "\xE2\x84\xAA"
         "ELVIN \xC4\xB0"
         "Z",
         "\xE2\x84\xAA"
         "elvin \xC4\xB0"
         "z"},
        // A sequence cut short by an ASCII byte, a lone continuation byte, a surrogate.
        {"\xC3"
         "A\x80"
         "b\xED\xA0\x80",
         "\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD"
         "A\xEF\xBF\xBD"
         "B\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD"
         "A\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Beyond the first plane letters keep their case.
        {"\xF0\x90\x90\x80"
         "A \xCE\xA3\xCE\xA3",
         "\xF0\x90\x90\x80"
         "a \xCF\x83\xCF\x83",
         "\xF0\x90\x90\x80"
         "A \xCE\xA3\xCE\xA3",
         "\xF0\x90\x90\x80"
         "A \xCE\xA3\xCE\xA3"},
        {"\xCF\x83\xCF\x83 \xCF\x83", "\xCF\x83\xCF\x83 \xCF\x83", "\xCE\xA3\xCE\xA3 \xCE\xA3",
         "\xCE\xA3\xCF\x83 \xCE\xA3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeLowerCase(c.text), c.lower);
        EXPECT_EQ(UnicodeUpperCase(c.text), c.upper);
        EXPECT_EQ(ChangeCaseOfWordStarts(c.text, true), c.wordStartsUp);
    }
}

} // namespace
} // namespace zora
