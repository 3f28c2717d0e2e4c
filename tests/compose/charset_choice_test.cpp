// The charset a compose window's mail goes out in.

#include "compose/charset_choice.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Checks that mode 0, Latin-9, needs both switches off and a text whose characters all exist in
// Latin-9; each other case gives 1. An empty text fits trivially.
TEST(ChooseCharsetMode, Latin9OnlyForAPlainTextItHoldsWhole) {
    // The euro sign took byte A4 from the currency sign U+00A4, so the former fits and the latter
    // does not.
    const struct {
        const char* name;
        bool unicode, html;
        std::string text;
        int mode;
    } cases[] = {
        {"plain text in Latin-9", false, false, "5 \xE2\x82\xAC caf\xC3\xA9", 0},
        {"Cyrillic in a plain mail", false, false, "\xD0\x9F\xD1\x80\xD0\xB8", 1},
        {"the sign Latin-9 gave up", false, false, "\xC2\xA4", 1},
        {"an emoji", false, false, "ok \xF0\x9F\x98\x80", 1},
        {"Unicode checked", true, false, "plain", 1},
        {"HTML checked", false, true, "plain", 1},
        {"empty", false, false, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCharsetMode(c.unicode, c.html, c.text), c.mode) << c.name;
}

} // namespace
} // namespace zora
