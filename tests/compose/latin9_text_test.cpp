// Whether a text part can go out in ISO-8859-15, and what it becomes there.

#include "compose/latin9_text.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Latin9Text, FitsOnlyWhatTheCharsetHolds) {
    const struct {
        const char* name;
        std::string text;
        bool fits;
        std::string latin9;
    } cases[] = {
        {"ASCII", "Dear Ann,\r\nsee you.", true, "Dear Ann,\r\nsee you."},
        {"euro and accents", "5 \xE2\x82\xAC caf\xC3\xA9", true, "5 \xA4 caf\xE9"},
        {"the letters Latin-9 adds", "\xC5\xA0\xC5\x93\xC5\xB8", true, "\xA6\xBD\xBE"},
        {"the Latin-1 sign it gave up", "\xC2\xA4 \xC2\xBD", false, "? ?"},
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", false, "???"},
        {"an emoji is one character", "ok \xF0\x9F\x98\x80!", false, "ok ?!"},
        {"empty", "", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFitsLatin9(c.text), c.fits) << c.name;
        EXPECT_EQ(TextToLatin9(c.text), c.latin9) << c.name;
    }
    EXPECT_FALSE(TextFitsLatin9("broken \xC3")); // not UTF-8: sent as it is read, never narrowed
}

} // namespace
} // namespace zora
