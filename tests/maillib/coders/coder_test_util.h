/*
 * Feeds a coder one input in chosen cuts and collects the output, so that tests can compare the
 * results of different cuts. The decoding helpers differ only in the piece sizes they hand to
 * DecodeInPieces, which makes the calls in the required order: DecodeBegin, Decode for each piece,
 * DecodeEnd, ErrorPosition. EXPECT_DECODES runs a table case whole and byte by byte on the same
 * decoder. Printable and PrintTo make binary results readable in failure messages.
 */
#pragma once
// Runs a coder over one input in different cuts: the result must never depend
// on how the input was cut.

#include "maillib/coders/coder.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace zora::test {

constexpr std::size_t kValid = TIdDecoder::npos;

struct DecodeResult {
    std::string output;
    std::size_t errorPosition = kValid;
    // Compares output and error position together, so right bytes with a wrong offset still fail.
    bool operator==(const DecodeResult&) const = default;
};

// Feeds input in pieces whose sizes come from nextSize (0 means the rest).
inline DecodeResult DecodeInPieces(TIdDecoder& decoder, std::string_view input,
                                   const std::function<std::size_t()>& nextSize) {
    DecodeResult r;
    StringSink sink(r.output);
    decoder.DecodeBegin(sink);
    // Empty input makes no Decode call, only DecodeBegin and DecodeEnd.
    while (!input.empty()) {
        std::size_t n = nextSize();
        // A size of 0 or one past the end becomes the rest, so each pass takes at least one byte
        // and the loop ends.
        if (n == 0 || n > input.size()) n = input.size();
        decoder.Decode(input.substr(0, n));
        input.remove_prefix(n);
    }
    decoder.DecodeEnd();
    // Read after DecodeEnd, because some errors, such as an unpadded last Base64 group, show only
    // at the end. If DecodeEnd raises, the caller gets no result.
    r.errorPosition = decoder.ErrorPosition();
    return r;
}

inline DecodeResult DecodeWhole(TIdDecoder& decoder, std::string_view input) {
    return DecodeInPieces(decoder, input, [] { return std::size_t{0}; });
}

inline DecodeResult DecodeByteByByte(TIdDecoder& decoder, std::string_view input) {
    return DecodeInPieces(decoder, input, [] { return std::size_t{1}; });
}

inline DecodeResult DecodeRandomPieces(TIdDecoder& decoder, std::string_view input, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> size(1, 100);
    // The generator is captured by reference, so each call draws a new size from 1 to 100. The
    // same seed gives the same cuts again.
    return DecodeInPieces(decoder, input, [&] { return size(rng); });
}

inline std::string EncodeInPieces(TIdEncoder& encoder, std::string_view input, std::size_t pieceSize) {
    std::string out;
    StringSink sink(out);
    encoder.EncodeBegin(sink);
    while (!input.empty()) {
        // As in decoding, 0 means the whole input, and the last piece is cut to what is left.
        const std::size_t n = pieceSize == 0 ? input.size() : std::min(pieceSize, input.size());
        encoder.Encode(input.substr(0, n));
        input.remove_prefix(n);
    }
    encoder.EncodeEnd();
    return out;
}

// A case of a decoder's table.
struct DecodeCase {
    const char* name;
    std::string input;
    std::string output;
    // Cases that leave this out expect no error.
    std::size_t errorPosition = kValid;
};

inline std::string Printable(std::string_view bytes) {
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        // Without the cast a byte such as 0xE9 could be negative and index kHex out of range; with
        // it the byte prints as \xE9.
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so text that contains "\x" cannot be mistaken for an
        // escaped byte.
        if (b >= 32 && b < 127 && b != '\\')
            out += c;
        else
            out += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
    }
    return out;
}

} // namespace zora::test

// Checks one table case whole and byte by byte.
#define EXPECT_DECODES(decoder, c)                                                                           \
    do {                                                                                                     \
        const ::zora::test::DecodeResult expected{(c).output, (c).errorPosition};                            \
        EXPECT_EQ(::zora::test::DecodeWhole(decoder, (c).input), expected)                                   \
            << (c).name << ", whole: " << ::zora::test::Printable((c).input);                                \
        EXPECT_EQ(::zora::test::DecodeByteByByte(decoder, (c).input), expected)                              \
            << (c).name << ", byte by byte: " << ::zora::test::Printable((c).input);                         \
    } while (false)

namespace zora::test {
// GoogleTest finds this through the namespace of DecodeResult, so it must stay in zora::test.
inline void PrintTo(const DecodeResult& r, std::ostream* os) {
    *os << "{\"" << Printable(r.output) << "\", error at "
        << (r.errorPosition == kValid ? std::string("none") : std::to_string(r.errorPosition)) << "}";
}
} // namespace zora::test
