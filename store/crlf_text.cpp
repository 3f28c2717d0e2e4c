#include "store/crlf_text.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) && !defined(ZORA_PORTABLE_BYTE_SEARCH)
#include <emmintrin.h>
#define ZORA_SSE2_BYTE_SEARCH 1
#endif

namespace zora {

namespace {

#ifndef ZORA_SSE2_BYTE_SEARCH
constexpr std::uint64_t OneEachByte = 0x0101010101010101, Low7Bits = 0x7F7F7F7F7F7F7F7F;

std::uint64_t LoadWord(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word; // the byte at `at` lowest
}

// One bit per byte of the word that is `c`, byte i at bit i. The test of a
// byte borrows nothing from the next, and the gathering multiply carries
// nothing into the top byte.
std::uint64_t WordMask(std::uint64_t word, char c) {
    const std::uint64_t t = word ^ (OneEachByte * static_cast<unsigned char>(c));
    const std::uint64_t highs = ~(((t & Low7Bits) + Low7Bits) | t | Low7Bits);
    return ((highs >> 7) * 0x0102040810204080) >> 56;
}
#endif

// Bit i set where byte i of the 64 from `at` on is `c`; the bytes from `end`
// on count as none.
std::uint64_t Mask64(const char* at, const char* end, char c) {
    std::uint64_t mask = 0;
    if (end - at < 64) {
        for (const char* p = at; p < end; ++p)
            if (*p == c) mask |= std::uint64_t{1} << (p - at);
        return mask;
    }
#ifdef ZORA_SSE2_BYTE_SEARCH
    const __m128i wanted = _mm_set1_epi8(c);
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        mask |= static_cast<std::uint64_t>(bits) << (16 * i);
    }
#else
    for (int i = 0; i < 8; ++i)
        mask |= WordMask(LoadWord(at + 8 * i), c) << (8 * i);
#endif
    return mask;
}

} // namespace

bool MarkCrLfLines(std::string_view text, std::vector<std::uint64_t>& marks, std::size_t& lines,
                   std::size_t every) {
    marks.clear();
    lines = 0;
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (size == 0) return true;
    if (data[size - 1] != '\n') return false;
    marks.push_back(0);
    std::size_t toMark = every; // the LFs before the next marked line starts
    std::uint64_t carry = 0;    // bit 0 when the block before ended in CR
    for (std::size_t at = 0; at < size; at += 64) {
        // Every LF must be a CR one byte on, and nothing else.
        const std::uint64_t cr = Mask64(data + at, data + size, '\r');
        std::uint64_t lf = Mask64(data + at, data + size, '\n');
        if (lf != ((cr << 1) | carry)) return false;
        carry = cr >> 63;
        lines += static_cast<std::size_t>(std::popcount(lf));
        for (; lf != 0; lf &= lf - 1)
            if (--toMark == 0) {
                toMark = every;
                const std::size_t next = at + static_cast<std::size_t>(std::countr_zero(lf)) + 1;
                if (next < size) marks.push_back(next);
            }
    }
    return true;
}

const char* ReadCrLfLines(const char* at, const char* end, std::string_view* lines, std::size_t count) {
    const char* block = at;
    std::uint64_t lfs = Mask64(block, end, '\n');
    for (std::size_t k = 0; k < count; ++k) {
        while (lfs == 0) {
            block += 64;
            lfs = Mask64(block, end, '\n');
        }
        const char* const lf = block + std::countr_zero(lfs);
        lfs &= lfs - 1;
        lines[k] = std::string_view(at, static_cast<std::size_t>(lf - 1 - at));
        at = lf + 1;
    }
    return at;
}

const char* SkipCrLfLines(const char* at, const char* end, std::size_t count) {
    if (count == 0) return at;
    const char* block = at;
    std::uint64_t lfs = Mask64(block, end, '\n');
    // Whole blocks of LFs counted at once; in the last one the count-th LF found.
    for (auto n = static_cast<std::size_t>(std::popcount(lfs)); n < count;
         n = static_cast<std::size_t>(std::popcount(lfs))) {
        count -= n;
        block += 64;
        lfs = Mask64(block, end, '\n');
    }
    for (; count > 1; --count)
        lfs &= lfs - 1;
    return block + std::countr_zero(lfs) + 1;
}

} // namespace zora
