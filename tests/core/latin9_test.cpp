/*
 * Checks two conversions from UTF-8 to Latin-9: one gives no result at all when a character has no
 * Latin-9 byte, the other puts a question mark in its place.
 */
#include "core/latin9.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Utf8ToLatin9, TheEightLettersOfLatin9AndNothingBeyond) {
    EXPECT_EQ(Utf8ToLatin9("Preis: 5 € Œuvre Šťž"), std::nullopt); // ť is not in Latin-9
    EXPECT_EQ(Utf8ToLatin9("5 € Œ œ Š š Ž ž Ÿ"), "5 \xA4 \xBC \xBD \xA6 \xA8 \xB4 \xB8 \xBE");
    EXPECT_EQ(Utf8ToLatin9("Grüße à"), "Gr\xFC\xDF"
                                       "e \xE0");
    EXPECT_EQ(Utf8ToLatin9("¤"), std::nullopt); // the sign the euro replaced
    EXPECT_EQ(Utf8ToLatin9("\xFF"), std::nullopt);
    EXPECT_EQ(Utf8ToLatin9(""), "");
}

TEST(Utf8ToLatin9Replacing, OneQuestionMarkForEachCharacterLatin9Lacks) {
    EXPECT_EQ(Utf8ToLatin9Replacing("5 € café"), "5 \xA4 caf\xE9");
    // U+00BD is missing from Latin-9, where the byte BD stands for œ, so copying the code point
    // would give a wrong letter.
    EXPECT_EQ(Utf8ToLatin9Replacing("¤ ½ Šť"), "? ? \xA6?");
    EXPECT_EQ(Utf8ToLatin9Replacing("Привет"), "??????");
    EXPECT_EQ(Utf8ToLatin9Replacing("ok \xF0\x9F\x98\x80!"), "ok ?!"); // an emoji is one character
    EXPECT_EQ(Utf8ToLatin9Replacing(""), "");
}

} // namespace
} // namespace zora
