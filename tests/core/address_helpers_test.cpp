#include "core/address_helpers.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(SplitAddressList, CollectsEachAddressOnceLastFoundFirst) {
    const struct {
        const char* text;
        const char* excluded;
        const char* expected;
    } cases[] = {
        // To and Cc joined by "; ", the first address repeated in the Cc
        {"Ann <ann@a.org>, bob@b.org; ann@a.org", "", "bob@b.org; ann@a.org; "},
        {"\"Ann\" <ANN@A.org>; ann@a.ORG", "", "ann@a.org; "},
        // a display name holding "@" gives no address
        {"\"support@shop (via list)\" <list@lists.org>", "", "list@lists.org; "},
        {"me@home.org, you@there.org", "ME@home.org", "you@there.org; "},
        // a lone quote is blanked out of the way; the address after it still counts
        {"\"broken <x@y.org>", "", "x@y.org; "},
        {"a@b,c@d;e@f", "", "e@f; c@d; a@b; "},
        {"no address here", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAddressList(c.text, c.excluded), c.expected) << c.text;
}

TEST(ExtractAddress, TakesTheBareAddressLowerCased) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"Ann Smith\" <Ann@Example.ORG>", "ann@example.org"},
        {"ann@example.org (Ann Smith)", "ann@example.org"},
        {"Ann@Example.org", "ann@example.org"},
        {"Ann <ann@example.org", "ann@example.org"}, // no closing bracket
        {"<>", "<>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractAddress(c.text), c.expected) << c.text;
}

TEST(AddressOfFromField, GivesTheDisplayForm) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"Ann Smith\" <Ann@Example.org>", "\"ann smith\" <ann@example.org>"},
        {"ann@example.org", "ann@example.org"},
        // a bare address with capitals differs from its lower-cased self
        {"Ann@Example.org", "\"ann@example.org\" <ann@example.org>"},
        {"ann@example.org (Ann Smith)", "\"ann smith\" <ann@example.org>"},
        {"Mailing List via Lists <list@lists.org>", "\"mailing list via lists \" <list@lists.org>"},
        {"\"list@lists.org\" <list@lists.org>", "list@lists.org"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressOfFromField(c.text), c.expected) << c.text;
}

TEST(ContainsText, IgnoresAsciiCase) {
    EXPECT_TRUE(ContainsText("SENT BY", "this was sent by zora-mail"));
    EXPECT_TRUE(ContainsText("", ""));
    EXPECT_TRUE(ContainsText("", "x"));
    EXPECT_FALSE(ContainsText("zora", "zor"));
    EXPECT_FALSE(ContainsText("\xC3\x89", "\xC3\xA9")); // É and é: only A to Z fold
}

TEST(NormalizeLookalikes, FoldsDisguisedWords) {
    const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"0", "0"}, // a single character stays as it is
        {"A", "a"},
        {"\xC3\xA9", "\xC3\xA9"}, // é is one character
        {"V-i.a g_r*a", "viagra"},
        {"FR33 M0N3Y", "fr33mon3y"},
        {"$ex 4 @ll", "sexaall"},
        {"V|@GR4", "viagra"},
        {"1nv1t\xE2\x82\xAC", "invite"},                         // euro sign
        {"c\xC3\xA0sh c\xC3\xA1sh c\xC3\xA2sh", "cashcashcash"}, // à á â
        {"v\xC3\xAC\xC3\xAD\xC3\xAEp", "viiip"},                 // ì í î
        {"pr\xC3\xAA\xC3\xA8\xC3\xA9", "preee"},                 // ê è é
        {"\xC3\x89t\xC3\xA9", "\xC3\x89te"},                     // capital É is left alone
        {"\xE2\x80\x93 dash", "\xE2\x80\x93"
                              "dash"}, // other UTF-8 stays whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeLookalikes(c.word), c.expected) << c.word;
}

} // namespace
} // namespace zora
