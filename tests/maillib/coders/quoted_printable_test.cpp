/*
 * Checks the quoted-printable decoder and encoder with tables of exact results and then decodes
 * the encoder's own output. The decoder cases settle which blanks survive, what counts as a soft
 * break and how a broken escape passes through with its offset reported. The encoder cases settle
 * what is escaped, where long lines break and that each line ends with CR LF. Both directions are
 * also run byte by byte, so a decision that depends on later characters must carry over between
 * calls.
 */
#include "maillib/coders/quoted_printable.h"
#include "tests/maillib/coders/coder_test_util.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::DecodeCase;

TEST(QuotedPrintableDecoder, Table) {
    // A broken escape stays in the output, and the error is the offset of its "=": 1 for "a=4xb".
    // In "==41" only the first "=" is broken, and the second still starts a good escape, giving
    // "=A" with error 0. A "=" followed only by blanks up to the line end, or by the end of the
    // input, is a soft break and no error.
    const DecodeCase cases[] = {
        {"empty", "", ""},
        {"plain text with its line breaks", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
        {"escape", "=3D", "="},
        {"small hexadecimal letters", "=3d=c3=a9", "=\xC3\xA9"},
        {"soft break with CR LF", "ab=\r\ncd\r\n", "abcd\r\n"},
        {"soft break with LF", "ab=\ncd", "abcd"},
        {"soft break at the end", "ab=", "ab"},
        {"blanks at the end of a line are dropped", "ab  \t\r\ncd \r\n", "ab\r\ncd\r\n"},
        {"blanks at the end of the input are dropped", "ab \t", "ab"},
        {"blanks inside a line stay", "a \t b", "a \t b"},
        {"blanks after a soft break marker", "ab= \t\r\ncd", "abcd"},
        {"encoded blank before the line end stays", "ab=20\r\n", "ab \r\n"},
        {"8-bit bytes pass", "\xE9t\xE9", "\xE9t\xE9"},
        {"= and two non-hexadecimal characters stay as they stand", "a=xyb", "a=xyb", 1},
        {"= and one hexadecimal digit stays", "a=4xb", "a=4xb", 1},
        {"= and one digit at the end", "ab=4", "ab=4", 2},
        {"= before a blank inside a line", "a = b", "a = b", 2},
        {"= before a blank and a digit", "= 41", "= 41", 0},
        {"only the first error is reported", "=zz=yy", "=zz=yy", 0},
        {"== then a valid escape", "==41", "=A", 0},
        {"lone CR after a soft break", "a=\rb", "ab"},
        // Found by the fuzzer: blanks before a soft break belong to the line.
        {"blanks before a soft break stay", "\x15=\r\n\t=\r\n", "\x15\t"},
        {"blanks before a soft break, then text", "a \t=\r\nb", "a \tb"},
    };
    // Shared by all the cases, so blanks held back at the end of one input must not appear in the
    // next.
    TIdDecoderQuotedPrintable decoder;
    for (const DecodeCase& c : cases)
        EXPECT_DECODES(decoder, c);
}

TEST(QuotedPrintableEncoder, Table) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const std::string letters80(80, 'a');
    const std::string letters70(70, 'a');
    // A soft break is written as soon as a line reaches 70 characters, without waiting to see
    // whether more follows. Exactly 70 letters therefore end with "=" and then an empty line. Only
    // a dot at the start of an output line is escaped, which includes the line after a soft break.
    const Case cases[] = {
        {"empty", "", ""},
        {"a line ends with CR LF", "abc", "abc\r\n"},
        {"LF, CR and CR LF all end lines", "a\nb\rc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
        {"80 letters break after 70", letters80, letters70 + "=\r\n" + std::string(10, 'a') + "\r\n"},
        {"exactly 70 letters", letters70, letters70 + "=\r\n\r\n"},
        {"a trailing space is encoded", "ab \r\n", "ab=20\r\n"},
        {"a trailing tab is encoded", "ab\t", "ab=09\r\n"},
        {"inner blanks stay", "a b\tc", "a b\tc\r\n"},
        {"a leading dot is encoded", ".x\r\n..\r\n", "=2Ex\r\n=2E.\r\n"},
        {"equals, controls and 8-bit bytes are encoded", "a=b\x01\xE9\x7F", "a=3Db=01=E9=7F\r\n"},
        {"an escape can end a line past 70", std::string(69, 'a') + "\xFF" + "b",
         std::string(69, 'a') + "=FF=\r\nb\r\n"},
        {"a dot after a soft break is encoded", std::string(70, 'a') + ".b",
         std::string(70, 'a') + "=\r\n=2Eb\r\n"},
        {"empty lines stay", "\r\n\r\n", "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Byte by byte, CR and LF arrive in separate calls and must still make one line end, and a
        // blank must wait until the encoder knows whether the line ends after it.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
            TIdEncoderQuotedPrintable encoder;
            EXPECT_EQ(test::EncodeInPieces(encoder, c.input, piece), c.output)
                << c.name << ", pieces " << piece;
        }
    }
}

TEST(QuotedPrintable, DecoderReadsTheEncoderBack) {
    // Lines end with CR LF, as the writer feeds them; every byte value, blanks
    // at line ends, dots at line starts and long lines.
    std::string text;
    for (int i = 0; i < 256; ++i) {
        // CR and LF are left out because the encoder turns either one alone into CR LF, so they
        // would not come back as they were.
        if (i != '\r' && i != '\n') text += static_cast<char>(i);
    }
    // Ends with CR LF because the encoder would add a missing line end and the texts would then
    // differ.
    text += " \r\n.dot\r\n\t\r\n" + std::string(150, 'x') + " \r\n=\r\n";
    TIdEncoderQuotedPrintable encoder;
    TIdDecoderQuotedPrintable decoder;
    const std::string encoded = test::EncodeInPieces(encoder, text, 3);
    for (std::size_t start = 0; start < encoded.size();) {
        const std::size_t end = encoded.find("\r\n", start);
        // The longest line has 69 characters, then an escape of 3, which is not split, and the "="
        // of the soft break: 69 + 3 + 1 = 73, without the CR LF.
        EXPECT_LE(end - start, 73u) << "line at " << start;
        start = end + 2;
    }
    EXPECT_EQ(test::DecodeByteByByte(decoder, encoded), (test::DecodeResult{text, test::kValid}));
}

} // namespace
} // namespace zora
