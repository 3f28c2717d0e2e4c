// Random and corrupted input through every decoder: no crash, no exception
// but the one BinHex owes a missing colon, output bounded by the input, and the
// same result however the input is cut.
#include "maillib/coders/base64.h"
#include "maillib/coders/binhex.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/coders/uue.h"
#include "maillib/mail_errors.h"
#include "tests/maillib/coders/coder_test_util.h"

#include <functional>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace zora {
namespace {

// One coder under test. The encode function supplies valid text to damage, and make supplies a new
// decoder for each round.
struct Subject {
    const char* name;
    std::function<std::unique_ptr<TIdDecoder>()> make;
    std::function<std::string(const std::string&)> encode; // valid input to corrupt
    // Upper bound on growth. A UUE line gives its length in one 6-bit character and is filled up
    // when short, so one character can yield 63 bytes; a BinHex run count is one byte, so at most
    // 255.
    std::size_t maxBytesPerInputByte;
};

std::string Corrupt(std::string text, std::mt19937& rng) {
    // Makes 0 to 7 edits, so some texts stay valid. It stops once the text is empty, as the next
    // line would divide by zero.
    for (int edits = static_cast<int>(rng() % 8); edits > 0 && !text.empty(); --edits) {
        const std::size_t at = rng() % text.size();
        switch (rng() % 4) {
        case 0:
            text[at] = static_cast<char>(rng());
            break;
        case 1:
            // May remove nothing, and erase stops at the end of the text when fewer characters are
            // left.
            text.erase(at, rng() % 16);
            break;
        case 2:
            // Picks from characters that mean something to one of the formats. The 8 is the number
            // of characters in the literal and must change with it.
            text.insert(at, 1, "=:\r\n\x90 `M"[rng() % 8]);
            break;
        default:
            // Doubles up to 63 characters in place; substr copies them first, so the insertion
            // does not read from the text it shifts.
            text.insert(at, text.substr(at, rng() % 64));
            break;
        }
    }
    return text;
}

test::DecodeResult Attempt(TIdDecoder& decoder, const std::string& input,
                           test::DecodeResult (*how)(TIdDecoder&, std::string_view), bool& raised) {
    // Only the missing colon is caught, so another exception fails the test. The result is then
    // empty for each way of cutting, and raised tells it from a real empty result. The flag is
    // only ever set, so the caller starts it at false.
    try {
        return how(decoder, input);
    } catch (const EIdMissingColon&) {
        raised = true;
        return {};
    }
}

TEST(CoderRobustness, RandomAndCorruptedInput) {
    const Subject subjects[] = {
        {"Base64", [] { return std::make_unique<TIdDecoderMIME>(); },
         [](const std::string& d) { return TIdEncoderMIME(76).EncodeString(d); }, 1},
        {"quoted-printable", [] { return std::make_unique<TIdDecoderQuotedPrintable>(); },
         [](const std::string& d) { return TIdEncoderQuotedPrintable().EncodeString(d); }, 1},
        {"UUE", [] { return std::make_unique<TIdDecoderUUE>(); },
         [](const std::string& d) { return TIdEncoderUUE().EncodeString(d); }, 63},
        {"XXE", [] { return std::make_unique<TIdDecoderXXE>(); },
         [](const std::string& d) { return TIdEncoderXXE().EncodeString(d); }, 63},
        {"BinHex", [] { return std::make_unique<TIdDecoderBinHex4>(); },
         [](const std::string& d) {
             std::string out;
             StringSink sink(out);
             TIdEncoderBinHex4::EncodeFile("f", d, sink);
             return out;
         },
         255},
    };
    for (const Subject& s : subjects) {
        // The same seed for each subject makes a failing round repeat on the next run.
        std::mt19937 rng(7);
        for (int round = 0; round < 400; ++round) {
            std::string data(rng() % 600, '\0');
            for (char& c : data)
                c = static_cast<char>(rng() % 4 == 0 ? rng() : 'a' + rng() % 3);
            // Every third round feeds raw bytes that were not encoded at all; the others feed
            // damaged text.
            const std::string input = round % 3 == 0 ? data : Corrupt(s.encode(data), rng);
            // The three attempts share one decoder, so DecodeBegin must also recover from a
            // DecodeEnd that raised.
            const auto decoder = s.make();
            bool raisedWhole = false, raisedBytes = false, raisedPieces = false;
            const test::DecodeResult whole = Attempt(*decoder, input, test::DecodeWhole, raisedWhole);
            const test::DecodeResult bytes = Attempt(*decoder, input, test::DecodeByteByByte, raisedBytes);
            test::DecodeResult pieces;
            // DecodeRandomPieces takes a seed and does not fit the function pointer of Attempt, so
            // the exception is caught here.
            try {
                pieces = test::DecodeRandomPieces(*decoder, input, static_cast<unsigned>(round));
            } catch (const EIdMissingColon&) {
                raisedPieces = true;
            }
            ASSERT_EQ(bytes, whole) << s.name << " round " << round << ": " << test::Printable(input);
            ASSERT_EQ(pieces, whole) << s.name << " round " << round;
            ASSERT_EQ(raisedBytes, raisedWhole) << s.name << " round " << round;
            ASSERT_EQ(raisedPieces, raisedWhole) << s.name << " round " << round;
            ASSERT_LE(whole.output.size(), input.size() * s.maxBytesPerInputByte + 2)
                << s.name << " round " << round;
            if (whole.errorPosition != test::kValid) {
                // Equality is allowed because an error found only at the end is reported at the
                // input length.
                ASSERT_LE(whole.errorPosition, input.size());
            }
        }
    }
}

} // namespace
} // namespace zora
