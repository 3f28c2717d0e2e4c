#include "maillib/coders/base64.h"

#include "maillib/coders/alphabet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zora {

namespace {

constexpr std::uint8_t kSkip = 0xFE; // blanks and line breaks
constexpr std::uint8_t kPad = 0xFD;

constexpr std::array<std::uint8_t, 256> MakeValues() {
    std::array<std::uint8_t, 256> t = kBase64Alphabet.values;
    for (const char c : {' ', '\t', '\r', '\n'})
        t[static_cast<unsigned char>(c)] = kSkip;
    t['='] = kPad;
    return t;
}
constexpr std::array<std::uint8_t, 256> kValues = MakeValues();

// One table per position of a group, each value already shifted into place;
// anything outside the alphabet sets bit 24, so one test checks four characters.
constexpr std::uint32_t kBadBit = 1u << 24;
constexpr std::array<std::uint32_t, 256> MakeShifted(int shift) {
    std::array<std::uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t v = kBase64Alphabet.values[static_cast<std::size_t>(c)];
        t[static_cast<std::size_t>(c)] = v == CoderAlphabet::kInvalid ? kBadBit : std::uint32_t{v} << shift;
    }
    return t;
}
constexpr std::array<std::uint32_t, 256> kD0 = MakeShifted(18), kD1 = MakeShifted(12), kD2 = MakeShifted(6),
                                         kD3 = MakeShifted(0);

constexpr std::size_t kBatchGroups = 4096; // 12 KiB of output per reservation

#if defined(__x86_64__)
// Decodes 32 alphabet characters into 24 bytes (storing 32) with AVX2;
// false, and nothing decoded, when any of them is outside the alphabet. After
// W. Mula and D. Lemire, "Faster Base64 Encoding and Decoding Using AVX2
// Instructions".
__attribute__((target("avx2"))) bool DecodeBlockAvx2(const unsigned char* in, char* out) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                           0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                           0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                             19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), mask2F);
    const __m256i lo = _mm256_shuffle_epi8(lutLo, _mm256_and_si256(text, mask2F));
    const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
    if (!_mm256_testz_si256(lo, hi)) return false;
    const __m256i roll =
        _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(_mm256_cmpeq_epi8(text, mask2F), hiNibbles));
    const __m256i values = _mm256_add_epi8(text, roll);
    // Four 6-bit values to one 24-bit value per 32-bit lane, then the bytes packed high first.
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i bytes =
        _mm256_shuffle_epi8(groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                                     2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    return true;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Decodes whole groups of four alphabet characters, stepping over the CR LF
// that ends a line between two groups; stops at anything else. Returns the
// number of input bytes used. With kVector, runs of 32 characters go through
// AVX2; after a run that holds something else the groups are taken one by
// one up to the next line break.
template <bool kVector>
__attribute__((always_inline)) inline std::size_t DecodeGroups(const unsigned char* in, std::size_t size,
                                                               SinkBuffer& out) {
    const unsigned char* p = in;
    const unsigned char* const end = in + size;
    bool vector = kVector;
    while (end - p >= 4) {
        const std::size_t groups = std::min(static_cast<std::size_t>(end - p) / 4, kBatchGroups);
        // A vector run stores 32 bytes for its 24: the reservation has room to spare.
        char* const first = out.Reserve(groups * 3 + 8);
        char* o = first;
        char* const last = first + groups * 3;
        while (o < last && end - p >= 4) {
#if defined(__x86_64__)
            if constexpr (kVector) {
                if (vector && end - p >= 32 && last - o >= 24) {
                    if (DecodeBlockAvx2(p, o)) {
                        p += 32;
                        o += 24;
                        continue;
                    }
                    vector = false;
                }
            }
#endif
            const std::uint32_t v = kD0[p[0]] | kD1[p[1]] | kD2[p[2]] | kD3[p[3]];
            if (v & kBadBit) {
                if (p[0] != '\r' || p[1] != '\n') break;
                p += 2;
                vector = kVector;
                continue;
            }
            const std::uint32_t be = __builtin_bswap32(v << 8);
            std::memcpy(o, &be, 4);
            o += 3;
            p += 4;
        }
        out.Commit(static_cast<std::size_t>(o - first));
        if (o < last) break;
    }
    return static_cast<std::size_t>(p - in);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t DecodeFastAvx2(const unsigned char* in, std::size_t size,
                                                           SinkBuffer& out) {
    return DecodeGroups<true>(in, size, out);
}
#endif

std::size_t DecodeFast(const unsigned char* in, std::size_t size, SinkBuffer& out) {
#if defined(__x86_64__)
    if (HasAvx2()) return DecodeFastAvx2(in, size, out);
#endif
    return DecodeGroups<false>(in, size, out);
}

// The two characters of every 12 bits of input, so that a group takes two
// look-ups instead of four.
constexpr std::array<std::array<char, 2>, 4096> MakePairs() {
    std::array<std::array<char, 2>, 4096> t{};
    for (unsigned v = 0; v < 4096; ++v)
        t[v] = {kBase64Alphabet.Char(v >> 6), kBase64Alphabet.Char(v)};
    return t;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairs();

// Output groups per reservation, with room for a CR LF after them.
constexpr std::size_t kEncodeBatchGroups = (16384 - 2) / 4;

void PutPair(char* out, std::uint64_t twelveBits) {
    std::memcpy(out, kPairs[twelveBits & 0xFFF].data(), 2);
}

// Encodes whole groups of three bytes. Two groups at a time come from one
// 8-byte load, which stays inside the input while a third group follows.
void EncodeGroups(const unsigned char* in, std::size_t groups, char* out) {
    for (; groups >= 3; groups -= 2, in += 6, out += 8) {
        std::uint64_t w;
        std::memcpy(&w, in, 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        PutPair(out, w >> 52);
        PutPair(out + 2, w >> 40);
        PutPair(out + 4, w >> 28);
        PutPair(out + 6, w >> 16);
    }
    for (; groups > 0; --groups, in += 3, out += 4) {
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        PutPair(out, v >> 12);
        PutPair(out + 2, v);
    }
}

} // namespace

void TIdDecoderMIME::Reset() {
    acc_ = 0;
    have_ = 0;
}

void TIdDecoderMIME::Decode(std::string_view input) {
    SinkBuffer out(Sink());
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    std::size_t i = 0;
    while (i < size) {
        if (have_ == 0) {
            i += DecodeFast(in + i, size - i, out);
            if (i == size) break;
        }
        const std::uint8_t v = kValues[in[i]];
        if (v < 64) {
            acc_ = (acc_ << 6) | v;
            if (++have_ == 4) {
                const char bytes[3] = {static_cast<char>(acc_ >> 16), static_cast<char>(acc_ >> 8),
                                       static_cast<char>(acc_)};
                out.Put(std::string_view(bytes, 3));
                acc_ = 0;
                have_ = 0;
            }
        } else if (v == kPad) {
            if (have_ == 2) {
                out.Put(static_cast<char>(acc_ >> 4));
            } else if (have_ == 3) {
                out.Put(static_cast<char>(acc_ >> 10));
                out.Put(static_cast<char>(acc_ >> 2));
            } else if (have_ == 1) {
                NoteError(consumed_ + i, "padding after one character of a group");
            }
            // A second pad, or one after a whole group, has nothing to end.
            acc_ = 0;
            have_ = 0;
        } else if (v != kSkip) {
            NoteError(consumed_ + i, "character outside the Base64 alphabet");
        }
        ++i;
    }
    consumed_ += size;
    out.Flush();
}

void TIdDecoderMIME::DecodeEnd() {
    if (have_ == 0) return;
    NoteError(consumed_, have_ == 1 ? "input ends inside a group" : "last group without padding");
    SinkBuffer out(Sink());
    if (have_ >= 2) out.Put(static_cast<char>(acc_ >> (have_ == 2 ? 4 : 10)));
    if (have_ == 3) out.Put(static_cast<char>(acc_ >> 2));
    out.Flush();
    Reset();
}

void TIdEncoderMIME::Reset() {
    column_ = 0;
    heldCount_ = 0;
}

void TIdEncoderMIME::PutGroups(SinkBuffer& out, const unsigned char* in, std::size_t groups) {
    // Up to the end of the line (or a batch) at a time.
    while (groups > 0) {
        std::size_t now = std::min(groups, kEncodeBatchGroups);
        if (lineLength_ != 0) now = std::min(now, (lineLength_ - column_ + 3) / 4);
        char* const o = out.Reserve(now * 4 + 2);
        EncodeGroups(in, now, o);
        std::size_t n = now * 4;
        column_ += n;
        if (lineLength_ != 0 && column_ >= lineLength_) {
            o[n++] = '\r';
            o[n++] = '\n';
            column_ = 0;
        }
        out.Commit(n);
        in += now * 3;
        groups -= now;
    }
}

void TIdEncoderMIME::Encode(std::string_view input) {
    SinkBuffer out(Sink());
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t size = input.size();
    while (heldCount_ > 0 && heldCount_ < 3 && size > 0) {
        held_[heldCount_++] = *in++;
        --size;
    }
    if (heldCount_ == 3) {
        PutGroups(out, held_, 1);
        heldCount_ = 0;
    }
    const std::size_t whole = size / 3 * 3;
    PutGroups(out, in, whole / 3);
    for (in += whole, size -= whole; size > 0; --size)
        held_[heldCount_++] = *in++;
    out.Flush();
}

void TIdEncoderMIME::EncodeEnd() {
    SinkBuffer out(Sink());
    if (heldCount_ > 0) {
        unsigned char group[3] = {held_[0], static_cast<unsigned char>(heldCount_ > 1 ? held_[1] : 0), 0};
        char chars[4];
        EncodeGroup(kBase64Alphabet, group, chars);
        chars[3] = '=';
        if (heldCount_ == 1) chars[2] = '=';
        out.Put(std::string_view(chars, 4));
        column_ += 4;
    }
    if (lineLength_ != 0 && column_ > 0) out.Put("\r\n");
    out.Flush();
    Reset();
}

} // namespace zora
