/*
 * Checks the Base64 coder with tables of exact results, with text cut at awkward places, and by
 * decoding what the encoder wrote. Decoder cases compare the output and the offset of the first
 * error, counted over the whole input and not within one piece. Encoder cases compare the exact
 * text for unbroken output and for 76-character lines, with the input fed in several piece sizes.
 * A decoder may serve many inputs, because DecodeBegin starts each one afresh.
 */
#include "maillib/coders/base64.h"
#include "tests/maillib/coders/coder_test_util.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::DecodeCase;
using test::kValid;

TEST(Base64Decoder, Table) {
    // The optional fourth field is the offset of the first error. A bad character is reported
    // where it stands, 2 in "QU*JD", but a missing pad is known only when the input ends, so "QUI"
    // reports 3, its length. The NUL case gives its length 5 because the literal would otherwise
    // stop at the NUL.
    const DecodeCase cases[] = {
        {"empty", "", ""},
        {"one byte, two pads", "QQ==", "A"},
        {"two bytes, one pad", "QUI=", "AB"},
        {"whole group", "QUJD", "ABC"},
        {"pad as third character drops two bytes", "QUJDRA==", "ABCD"},
        {"line breaks between groups", "QUJD\r\nRA==\r\n", "ABCD"},
        {"lines cut inside groups", "QU\r\nJDR\nA=\r\n=", "ABCD"},
        {"blanks inside a group", "Q U\tJ D", "ABC"},
        {"decoding goes on after padding", "QQ==QUI=", "AAB"},
        {"every byte value", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",
         std::string("\0\1\2\3\4\5\6\7\x8\x9\xa\xb\xc\xd\xe\xf\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a"
                     "\x1b\x1c\x1d\x1e\x1f",
                     32)},
        {"high bytes", "/+7/", "\xFF\xEE\xFF"},
        {"character outside the alphabet is skipped", "QU*JD", "ABC", 2},
        {"8-bit byte is skipped", "\xFFQUJD", "ABC", 0},
        {"NUL is skipped", std::string("QU\0JD", 5), "ABC", 2},
        {"only the first error is reported", "Q!U?JD", "ABC", 1},
        {"unpadded last group keeps its bytes", "QUI", "AB", 3},
        {"unpadded last two characters", "QUJDQQ", "ABCA", 6},
        {"a lone last character gives nothing", "QUJDR", "ABC", 5},
        {"padding after one character", "QUJDR=", "ABC", 5},
        {"stray pads between groups are harmless", "QUJD==QUJD", "ABCABC"},
    };
    // One decoder runs all the cases, so a half-read group left by one case would spoil the next.
    TIdDecoderMIME decoder;
    for (const DecodeCase& c : cases)
        EXPECT_DECODES(decoder, c);
}

TEST(Base64Decoder, LinesOfOddLengthsDecodeAsTheJoinedText) {
    // A body split into lines of lengths that are no multiple of 4, fed line by line.
    const std::string encoded =
        TIdEncoderMIME().EncodeString("The quick brown fox jumps over the lazy dog, twice.");
    std::string fed;
    TIdDecoderMIME decoder;
    StringSink sink(fed);
    decoder.DecodeBegin(sink);
    // The step adds the length just used and only then picks the next one. Lengths run 1, 2, up to
    // 7 and then 1 again, so pieces start at 0, 1, 3, 6, 10 and so on.
    for (std::size_t at = 0, len = 1; at < encoded.size(); at += len, len = len % 7 + 1)
        decoder.Decode(std::string_view(encoded).substr(at, len));
    decoder.DecodeEnd();
    EXPECT_EQ(fed, "The quick brown fox jumps over the lazy dog, twice.");
    EXPECT_EQ(decoder.ErrorPosition(), kValid);
}

TEST(Base64Decoder, DecodeBeginForgetsEarlierInput) {
    TIdDecoderMIME decoder;
    std::string first, second;
    StringSink a(first), b(second);
    decoder.DecodeBegin(a);
    // Leaves an unfinished group and an error at offset 2, with no DecodeEnd, for the next
    // DecodeBegin to clear.
    decoder.Decode("QU*");
    decoder.DecodeBegin(b);
    decoder.Decode("QUJD");
    decoder.DecodeEnd();
    EXPECT_EQ(second, "ABC");
    EXPECT_EQ(decoder.ErrorPosition(), kValid);
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Cuts text into lines of length characters, each ended with CR LF.
std::string InLines(std::string_view text, std::size_t length) {
    std::string out;
    // The last line may be shorter and still gets its CR LF, while empty text gives no line. The
    // length must not be 0, or the loop would not advance.
    for (std::size_t at = 0; at < text.size(); at += length)
        out.append(text.substr(at, length)).append("\r\n");
    return out;
}

TEST(Base64Encoder, Table) {
    struct Case {
        std::string input;
        std::size_t lineLength;
        std::string output;
    };
    // 57 bytes are 19 groups, exactly 76 characters: a full line gets one CR LF and no empty line
    // after it.
    const std::string bytes57(57, '\xAB'); // "q6ur" per three bytes
    // Two different groups in turn, long enough for several output blocks:
    // a group lost, doubled or swapped anywhere shows.
    const std::string pairs = Repeat(std::string_view("\x00\x10\x83\x10\x51\x87", 6), 4100);
    // 00 10 83 holds the 6-bit values 0 to 3, "ABCD", and 10 51 87 holds 4 to 7, "EFGH".
    const std::string pairsText = Repeat("ABCDEFGH", 4100);
    const Case cases[] = {
        {"", 0, ""},
        {"A", 0, "QQ=="},
        {"AB", 0, "QUI="},
        {"ABC", 0, "QUJD"},
        {"ABCD", 0, "QUJDRA=="},
        {"", 76, ""},
        {"A", 76, "QQ==\r\n"},
        {bytes57, 76, Repeat("q6ur", 19) + "\r\n"},
        {bytes57 + "A", 76, Repeat("q6ur", 19) + "\r\nQQ==\r\n"},
        {pairs, 0, pairsText},
        {pairs + "AB", 76, InLines(pairsText + "QUI=", 76)},
    };
    for (const Case& c : cases) {
        // 0 feeds the input whole. The others are no multiples of 3, so bytes must carry over from
        // one call to the next.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
            TIdEncoderMIME encoder(c.lineLength);
            EXPECT_EQ(test::EncodeInPieces(encoder, c.input, piece), c.output)
                << "input of " << c.input.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST(Base64, DecoderReadsTheEncoderBack) {
    std::string all;
    for (int i = 0; i < 1000; ++i)
        all += static_cast<char>(i * 37 + i / 256);
    for (const std::size_t lineLength : {std::size_t{0}, std::size_t{76}}) {
        // Sizes grow by 13, which is 1 more than a multiple of 3, so the three possible endings
        // (no pad, two pads, one pad) take turns.
        for (std::size_t n = 0; n < 70; ++n) {
            const std::string data = all.substr(0, n * 13);
            TIdEncoderMIME encoder(lineLength);
            TIdDecoderMIME decoder;
            const std::string encoded = test::EncodeInPieces(encoder, data, 5);
            EXPECT_EQ(test::DecodeByteByByte(decoder, encoded), (test::DecodeResult{data, kValid}));
        }
    }
}

} // namespace
} // namespace zora
