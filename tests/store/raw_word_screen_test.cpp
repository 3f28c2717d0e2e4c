// The quick look at a stored text before the full search parses it: when it
// may answer, and that its charsets keep ASCII where it stands.

#include "core/charset_decoding.h"
#include "core/unicode_case.h"
#include "store/raw_word_screen.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Decoded between two ASCII letters, a byte must stay that byte when it is
// ASCII, and otherwise give characters none of which lowers to ASCII: then
// ASCII runs of the text read stand as they stand in the stored text.
TEST(RawWordScreen, ScreenedCharsetsKeepAsciiInPlace) {
    for (const std::string_view charset : ScreenedCharsets()) {
        for (int b = 0; b < 256; ++b) {
            const std::string text = std::string("a") + static_cast<char>(b) + "z";
            for (const bool html : {false, true}) {
                SCOPED_TRACE(std::string(charset) + " byte " + std::to_string(b) + (html ? " as HTML" : ""));
                const std::string decoded = UnicodeLowerCase(html ? DecodeHtmlCharset(text, charset)
                                                                  : DecodeCharsetText(text, charset));
                ASSERT_GE(decoded.size(), 3u);
                EXPECT_EQ(decoded.front(), 'a');
                EXPECT_EQ(decoded.back(), 'z');
                const std::string_view middle = std::string_view(decoded).substr(1, decoded.size() - 2);
                if (b < 0x80) {
                    EXPECT_EQ(middle, UnicodeLowerCase(std::string(1, static_cast<char>(b))));
                } else {
                    for (const char c : middle)
                        EXPECT_GE(static_cast<unsigned char>(c), 0x80);
                }
            }
        }
    }
}

TEST(RawWordScreen, AnswersOnlyForTextsReadAsStored) {
    struct Case {
        const char* lowered;
        bool asStored;
    };
    const Case cases[] = {
        {"subject: x\r\n\r\nplain words\r\n", true},
        {"content-type: text/plain; charset=\"utf-8\"\r\ncontent-transfer-encoding: 8bit\r\n\r\nx", true},
        {"content-type: text/html; charset=iso-8859-15\r\n\r\n<meta charset='windows-1252'>", true},
        {"content-disposition: attachment; filename=a.txt\r\n\r\nx", true},
        {"content-transfer-encoding: base64\r\n\r\neg==", false},
        {"content-transfer-encoding: quoted-printable\r\n\r\nx=3d", false},
        {"content-transfer-encoding:\r\n base64\r\n\r\neg==", false}, // the value on the next line
        {"content-transfer-encoding: x-uuencode\r\n\r\n", false},
        {"content-type: text/plain; charset=utf-7\r\n\r\n+ahoazqbiahiayq-", false},
        {"content-type: text/plain; charset=iso-8859-9\r\n\r\n\xDDstanbul", false}, // the dotted capital I
        {"content-type: text/plain; charset*=utf-8''x\r\n\r\n", false},             // an encoded parameter
        {"content-type: text/plain; charset=\r\n utf-7\r\n\r\n", false},
        {"content-type: text/plain; charset=utf-8\\x\r\n\r\n", false},
        {"content-type: text/html\r\n\r\n<meta content=\"text/html; charset=utf-16\">", false},
        {"the charset is unknown\r\n", false},
        {"content-disposition: inline\r\n\r\n", false},
        {"content-type: application/mac-binhex40\r\n\r\n", false},
        {"\r\nbegin 644 a.html\r\n", false},
        {"\r\n.begin 644 a.html\r\n", false},
        {"we begin here\r\n", true},
        {"\xE2\x84\xAA"
         "elvin\r\n",
         false}, // the Kelvin sign lowers to "k"
        {"\xC4\xB0"
         "stanbul\r\n",
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReachesReaderAsStored(c.lowered), c.asStored) << c.lowered;
}

TEST(RawWordScreen, RulesOutOnlyWhatTheStoredTextCannotHold) {
    const std::string plain = "Subject: x\r\nContent-Type: text/html\r\n\r\n<p>Zebra \xC3\x9C"
                              "BER</p>\r\n";
    const std::string encoded = "Content-Transfer-Encoding: base64\r\n\r\nemVicmE=\r\n";
    struct Case {
        const char* word; // lowered, as the search has it
        const std::string& stored;
        bool rulesOut;
    };
    const Case cases[] = {
        {"zebra", plain, false},
        {"okapi", plain, true},
        {"\xC3\xBC"
         "ber",
         plain, false}, // its ASCII part stands there
        {"\xC3\xBC"
         "bel",
         plain, true},                      // "bel" does not
        {"</p>", plain, false},             // "/p" stands there
        {"charset=utf-8", plain, false},    // the HTML may be wrapped in a head that says it
        {"</head><p>zebra", plain, false},  // across the wrapping's end
        {"\xC3\xBC\xC3\xBC", plain, false}, // no ASCII to look for
        {"okapi", encoded, false},          // the text must be decoded first
    };
    std::string scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const RawWordScreen screen({c.word});
        const std::size_t wanted[] = {0};
        EXPECT_EQ(screen.RulesOut(c.stored, wanted, scratch), c.rulesOut);
        EXPECT_FALSE(screen.RulesOut(c.stored, {}, scratch)); // no word wanted: nothing to rule out
    }
    // Any one word missing is enough.
    const RawWordScreen two({"zebra", "okapi"});
    const std::size_t both[] = {0, 1};
    const std::size_t first[] = {0};
    EXPECT_TRUE(two.RulesOut(plain, both, scratch));
    EXPECT_FALSE(two.RulesOut(plain, first, scratch));
}

} // namespace
} // namespace zora
