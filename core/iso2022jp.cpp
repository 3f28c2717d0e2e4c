/*
 * Converts between the two encodings by arithmetic on byte pairs, with a table only for half-width
 * katakana. Both directions walk the text once and keep a doubleByte flag for the current mode:
 * the decoder sets it from escape sequences, the encoder writes an escape whenever it has to
 * change. Incomplete pairs at the end are dropped.
 */
#include "core/iso2022jp.h"

#include <cstdint>

namespace zora {

namespace {

constexpr char kEsc = '\x1B';

// The full-width JIS X 0208 characters of the half-width katakana 0xA1-0xDF.
constexpr std::uint16_t kFullWidthKana[63] = {
    0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523, 0x2525, 0x2527, 0x2529, 0x2563, 0x2565,
    0x2567, 0x2543, 0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, 0x252F, 0x2531, 0x2533,
    0x2535, 0x2537, 0x2539, 0x253B, 0x253D, 0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C,
    0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F, 0x2560, 0x2561, 0x2562, 0x2564,
    0x2566, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C};

constexpr unsigned char kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

// The full-width character of a half-width katakana, with a following
// voiced or semi-voiced mark taken into it where such a character exists.
std::uint16_t FullWidthKana(unsigned char kana, unsigned char next, bool& markUsed) {
    // The caller must pass a kana from 0xA1 to 0xDF, or the index leaves the table.
    std::uint16_t jis = kFullWidthKana[kana - 0xA1];
    markUsed = false;
    const bool haRow = kana >= 0xCA && kana <= 0xCE;
    if (next == kVoicedMark) {
        // The voiced form of u does not follow it in the code table, so it cannot be reached by
        // adding 1 as below.
        if (kana == 0xB3) { // u becomes vu
            markUsed = true;
            return 0x2574;
        }
        // Voiced forms directly follow their plain ones: 0xB6 gives 0x252B, and with the mark
        // 0x252C. In the ha row the semi-voiced form comes next, so 0xCA gives 0x254F, 0x2550 or
        // 0x2551.
        if ((kana >= 0xB6 && kana <= 0xC4) || haRow) {
            markUsed = true;
            return static_cast<std::uint16_t>(jis + 1);
        }
    } else if (next == kSemiVoicedMark && haRow) {
        markUsed = true;
        jis = static_cast<std::uint16_t>(jis + 2);
    }
    return jis;
}

} // namespace

std::string Decode2022JP(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool doubleByte = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == kEsc) {
            const std::string_view seq = text.substr(i + 1, 2);
            if (seq == "$B")
                doubleByte = true;
            else if (seq == "(B")
                doubleByte = false;
            // At the end of the text seq may be shorter than two bytes; adding its real size keeps
            // i within the text.
            i += 1 + seq.size();
            continue;
        }
        if (!doubleByte) {
            out += text[i++];
            continue;
        }
        if (i + 1 >= text.size()) break; // half a pair
        const int c1 = static_cast<unsigned char>(text[i]);
        const int c2 = static_cast<unsigned char>(text[i + 1]);
        i += 2;
        // Two JIS rows share one Shift_JIS lead byte, and the second constant jumps over
        // 0xA0-0xDF, the half-width katakana. For 0x24 0x22, first is 35 / 2 + 113 = 0x82 and
        // second is 34 + 126 = 0xA0.
        const int first = ((c1 - 1) / 2) + (c1 < 95 ? 113 : 177);
        int second = c2 + 126;
        // Odd rows take the lower half of the trail bytes; the extra 1 from 96 on skips 0x7F,
        // which is no trail byte.
        if (c1 % 2 != 0) second = c2 < 96 ? c2 + 31 : c2 + 32;
        out += static_cast<char>(first & 0xFF);
        out += static_cast<char>(second & 0xFF);
    }
    return out;
}

std::string Encode2022JP(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    bool doubleByte = false;
    // The escape is written only on a change of mode, so neighbouring pairs share one.
    const auto putPair = [&](std::uint16_t jis) {
        if (!doubleByte) {
            out += "\x1B$B";
            doubleByte = true;
        }
        out += static_cast<char>(jis >> 8);
        out += static_cast<char>(jis & 0xFF);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // 0 at the end of the text is neither a voiced mark nor a valid trail byte.
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Line breaks are in this range too, so a line is back in ASCII mode before it ends.
        if (b < 0x80) {
            if (doubleByte) {
                out += "\x1B(B";
                doubleByte = false;
            }
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            bool markUsed = false;
            putPair(FullWidthKana(b, next, markUsed));
            i += markUsed ? 2 : 1;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
            if (i + 1 >= text.size()) break; // a lead byte without its trail
            i += 2;
            if ((next < 0x40 || next > 0x7E) && (next < 0x80 || next > 0xFC)) continue;
            // The reverse of the decoder's sums: for 0x82 0xA0, row is 18, high is 36 = 0x24 and
            // low is 0xA0 - 0x7E = 0x22. A trail below 0x9F means the odd row of the two.
            const int row = b < 0xA0 ? b - 0x70 : b - 0xB0;
            const int high = next < 0x9F ? row * 2 - 1 : row * 2;
            const int low = next < 0x9F ? next - (next >= 0x80 ? 0x20 : 0x1F) : next - 0x7E;
            putPair(static_cast<std::uint16_t>((high << 8) | low));
        } else if (b >= 0xF0 && b <= 0xFC) {
            i += 2; // user-defined characters have no JIS code
        } else {
            ++i; // 0x80, 0xA0, 0xFD-0xFF are no characters
        }
    }
    // Leaves the text in ASCII mode, so whatever is appended to it is not read as pairs.
    if (doubleByte) out += "\x1B(B";
    return out;
}

} // namespace zora
