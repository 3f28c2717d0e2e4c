#include "core/unicode.h"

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

} // namespace
} // namespace zora
