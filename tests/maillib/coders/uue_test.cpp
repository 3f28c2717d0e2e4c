/*
 * Checks the UUE and XXE coders side by side, as both pack up to 45 bytes into a line headed by a
 * count character and differ in their alphabets. Tables fix the exact text and the handling of
 * short lines, stray characters and trailing junk. A round trip over growing sizes then joins each
 * encoder with its decoder.
 */
#include "maillib/coders/uue.h"
#include "tests/maillib/coders/coder_test_util.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::DecodeCase;

TEST(UueDecoder, Table) {
    // The first character of a line is its byte count plus 32: "#" is 3 and "M" is 45. In "#86)"
    // the missing fourth character counts as 0, which turns the third byte from "c" into "@", and
    // the error is offset 4, where the line stops. The literal "\x02" is kept apart from "c"
    // because the two would otherwise read as one escape.
    const DecodeCase cases[] = {
        {"empty", "", ""},
        {"one line", "#86)C\r\n", "abc"},
        {"no line break at the end", "#86)C", "abc"},
        {"LF line ends", "#86)C\n#86)C\n", "abcabc"},
        {"an M line carries 45 bytes", "M04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!\r\n",
         std::string(45, 'A')},
        {"fill groups at the end", "+:&5L;&\\@=V]R;&0`\r\n", "hello world"},
        {"back-quote and space both decode as 0", "#`` `\r\n", std::string(3, '\0')},
        {"zero-count lines and empty lines carry nothing", "`\r\n \r\n\r\n#86)C\r\n", "abc"},
        {"characters after the count are ignored", "!80``trailing junk\r\n", "a"},
        {"a short line is filled with zero bits", "#86)\r\n", "ab@", 4},
        {"a character outside the alphabet counts as 0", "#8a)C\r\n",
         "`\x02"
         "c",
         2},
    };
    TIdDecoderUUE decoder;
    for (const DecodeCase& c : cases)
        EXPECT_DECODES(decoder, c);
}

TEST(XxeDecoder, Table) {
    // XXE has its own digits: "1" is 3 and "h" is 45. The back-quote, a zero in UUE, is an error
    // here but still counts as 0, so "1MK`X" gives "a`#" with error 3.
    const DecodeCase cases[] = {
        {"one line", "1MK7X\r\n", "abc"},
        {"an h line carries 45 bytes", "hEI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-\r\n",
         std::string(45, 'A')},
        {"fill groups at the end", "8++20+kE3-UQ60E++\r\n", std::string("\0\1\2\3\4\5\6\7\x8\x9", 10)},
        {"a back-quote is no XXE character", "1MK`X\r\n", "a`#", 3},
    };
    TIdDecoderXXE decoder;
    for (const DecodeCase& c : cases)
        EXPECT_DECODES(decoder, c);
}

TEST(UueEncoder, LinesOf45Bytes) {
    struct Case {
        std::string input;
        std::string uue, xxe;
    };
    // The 46th byte opens a second line with count 1 and a whole group, "!00``", where back-quotes
    // stand for the zero bits that fill it. No zero-count line follows the data, and empty input
    // writes nothing.
    const Case cases[] = {
        {"", "", ""},
        {"abc", "#86)C\r\n", "1MK7X\r\n"},
        {"hello world", "+:&5L;&\\@=V]R;&0`\r\n", "9O4JgP4wURqxmP4E+\r\n"},
        {std::string(45, 'A'), "M04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!\r\n",
         "hEI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-\r\n"},
        {std::string(46, 'A'), "M04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!\r\n!00``\r\n",
         "hEI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-\r\n-EE++\r\n"},
    };
    for (const Case& c : cases) {
        // With 44 the first call stops one byte short of a full line, so the next call must
        // complete it and, for 46 bytes, start another.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{44}}) {
            TIdEncoderUUE uue;
            TIdEncoderXXE xxe;
            EXPECT_EQ(test::EncodeInPieces(uue, c.input, piece), c.uue) << c.input.size() << " bytes";
            EXPECT_EQ(test::EncodeInPieces(xxe, c.input, piece), c.xxe) << c.input.size() << " bytes";
        }
    }
}

TEST(Uue, DecodersReadTheEncodersBack) {
    std::string data;
    for (int i = 0; i < 500; ++i)
        data += static_cast<char>(i * 7 + 3);
    // Steps of 17 leave each remainder of 3 in turn, so last groups with one, two and three bytes
    // occur, on one line or on several.
    for (std::size_t n = 0; n <= data.size(); n += 17) {
        const std::string part = data.substr(0, n);
        TIdEncoderUUE uue;
        TIdEncoderXXE xxe;
        TIdDecoderUUE fromUue;
        TIdDecoderXXE fromXxe;
        // Fixed seeds cut the text the same way on each run.
        EXPECT_EQ(test::DecodeRandomPieces(fromUue, test::EncodeInPieces(uue, part, 0), 1).output, part);
        EXPECT_EQ(test::DecodeRandomPieces(fromXxe, test::EncodeInPieces(xxe, part, 0), 2).output, part);
    }
}

} // namespace
} // namespace zora
