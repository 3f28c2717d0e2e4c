#include "core/unicode.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Ansi, EveryByteSurvivesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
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
        for (const char16_t u : Utf8ToUtf16(c)) EXPECT_EQ(u, 0xFFFD);
    }
}

TEST(Utf, SupplementaryPlaneRoundTrips) {
    const std::string s = "a\xF0\x9F\x98\x80z";
    const std::u16string u = Utf8ToUtf16(s);
    EXPECT_EQ(u.size(), 4u);
    EXPECT_EQ(Utf16ToUtf8(u), s);
}

} // namespace
} // namespace zora
