// Our coders against Python's base64, quopri and binascii on the same bytes.
#include "maillib/coders/base64.h"
#include "maillib/coders/binhex.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/coders/uue.h"
#include "tests/maillib/coders/coder_test_util.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Index of the first text input: 6 fixed inputs and 40 random ones come before it. The
// quoted-printable round trip skips everything below it.
constexpr std::size_t kFirstText = 46;

// Inputs of many sizes: random bytes, then (from kFirstText on) text with
// CR LF line ends, long lines, blanks before line ends and leading dots.
std::vector<std::string> Inputs() {
    // A fixed seed gives the same inputs on each run, so an input number in a failure message can
    // be looked up again.
    std::mt19937 rng(20241221);
    // The sizes 0 to 3 cover the endings of a 3-byte group, and 45 and 46 bytes are a full UUE
    // line and one byte more.
    std::vector<std::string> inputs = {"", "a", "ab", "abc", std::string(45, 'x'), std::string(46, 'x')};
    // Filling up to kFirstText keeps the constant true even if fixed inputs are added above.
    while (inputs.size() < kFirstText) {
        std::string bytes(rng() % 3000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        inputs.push_back(bytes);
    }
    const char* words[] = {"word", "=", ".", " ", "\t", "caf\xC3\xA9", "\r\n", "x=3D", "long-word-long-word"};
    for (int n = 0; n < 40; ++n) {
        std::string text;
        for (int w = static_cast<int>(rng() % 400); w > 0; --w)
            text += words[rng() % std::size(words)];
        // The added line end makes each text finish with CR LF, as the encoder's output does.
        inputs.push_back(text + "\r\n");
    }
    return inputs;
}

// Writes each input to a file, runs the Python script once over the directory, and then serves the
// script's answers from there by input number and suffix. The directory is a member, so the files
// last as long as the object.
struct Oracle {
    test::TempDir dir;
    std::vector<std::string> inputs = Inputs();

    Oracle() {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            dir.write(Name(i, ".in"), inputs[i]);
        const std::string command =
            "python3 '" + test::SourceDir() + "/tests/maillib/oracle/coders_oracle.py' '" + dir.path() + "'";
        // Throws because a constructor cannot use ASSERT. The static in TheOracle then stays
        // unbuilt and is tried again by the next test, which fails in the same way.
        if (std::system(command.c_str()) != 0) throw std::runtime_error("python3 failed: " + command);
    }
    // Adding 1000 gives all names four digits, from 1000.in to 1085.in, so they sort in input
    // order.
    static std::string Name(std::size_t i, const char* suffix) { return std::to_string(1000 + i) + suffix; }
    std::string Python(std::size_t i, const char* suffix) const { return dir.read(Name(i, suffix)); }
};

const Oracle& TheOracle() {
    // Built on first use and shared by the tests, so Python encodes the inputs only once per run.
    static const Oracle oracle;
    return oracle;
}

TEST(CodersAgainstPython, Base64) {
    const Oracle& o = TheOracle();
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        const std::string& data = o.inputs[i];
        EXPECT_EQ(TIdEncoderMIME().EncodeString(data), o.Python(i, ".b64")) << "input " << i;
        TIdDecoderMIME decoder;
        // The input number is the seed, so each input is cut differently but in the same way on
        // each run.
        EXPECT_EQ(test::DecodeRandomPieces(decoder, o.Python(i, ".b64lines"), static_cast<unsigned>(i)),
                  (test::DecodeResult{data, test::kValid}))
            << "input " << i;
    }
}

TEST(CodersAgainstPython, QuotedPrintable) {
    const Oracle& o = TheOracle();
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        // Python's encoding, as CR LF text, decodes to what Python decodes it to.
        // Python passes a bare CR as it is, which no valid CR LF text holds.
        const std::string qp = o.Python(i, ".qp");
        bool bareCr = false;
        // For the last character, k + 1 is the size, where a string yields a NUL. A CR at the very
        // end therefore counts as bare.
        for (std::size_t k = 0; k < qp.size(); ++k)
            bareCr = bareCr || (qp[k] == '\r' && qp[k + 1] != '\n');
        if (bareCr) continue;
        TIdDecoderQuotedPrintable decoder;
        // The expected value is Python's own decoding and not the original input.
        EXPECT_EQ(test::DecodeRandomPieces(decoder, qp, static_cast<unsigned>(i)),
                  (test::DecodeResult{o.Python(i, ".qpdec"), test::kValid}))
            << "input " << i;
    }
}

TEST(CodersAgainstPython, QuotedPrintableEncoderOutputReadsBackInPython) {
    const Oracle& o = TheOracle();
    // A directory of its own, since the oracle's already holds Python's encodings under the same
    // .qp names.
    test::TempDir dir;
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        // Our encoder ends every line with CR LF: the text inputs, CR LF already, come back as they were.
        if (i < kFirstText) continue;
        dir.write(Oracle::Name(i, ".qp"), TIdEncoderQuotedPrintable().EncodeString(o.inputs[i]));
    }
    // In this mode the script decodes the .qp files, and its results are read back below under
    // .out.
    const std::string command = "python3 '" + test::SourceDir() +
                                "/tests/maillib/oracle/coders_oracle.py' --decode-qp '" + dir.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        if (i < kFirstText) continue;
        EXPECT_EQ(dir.read(Oracle::Name(i, ".out")), o.inputs[i]) << "input " << i;
    }
}

TEST(CodersAgainstPython, Uue) {
    const Oracle& o = TheOracle();
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        const std::string& data = o.inputs[i];
        EXPECT_EQ(TIdEncoderUUE().EncodeString(data), o.Python(i, ".uu")) << "input " << i;
        // The encoder must match the first form exactly, while the decoder must read both forms to
        // the same bytes.
        for (const char* suffix : {".uu", ".uusp"}) {
            TIdDecoderUUE decoder;
            EXPECT_EQ(test::DecodeRandomPieces(decoder, o.Python(i, suffix), static_cast<unsigned>(i)),
                      (test::DecodeResult{data, test::kValid}))
                << "input " << i << suffix;
        }
    }
}

TEST(CodersAgainstPython, BinHexCrc) {
    const Oracle& o = TheOracle();
    // Compared as decimal text, so the .crc file must hold the digits alone, without a line end.
    for (std::size_t i = 0; i < o.inputs.size(); ++i)
        EXPECT_EQ(std::to_string(BinHexCrc(o.inputs[i])), o.Python(i, ".crc")) << "input " << i;
}

} // namespace
} // namespace zora
