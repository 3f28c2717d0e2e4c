#pragma once
// The 64-character alphabets of the 3-to-4 coders and their decode tables,
// built at compile time.

#include <array>
#include <cstdint>
#include <string_view>

namespace zora {

struct CoderAlphabet {
    static constexpr std::uint8_t kInvalid = 0xFF;

    std::string_view chars;                 // the 64 characters, value order
    std::array<std::uint8_t, 256> values{}; // 6-bit value per byte, kInvalid outside

    constexpr explicit CoderAlphabet(std::string_view alphabet) : chars(alphabet) {
        values.fill(kInvalid);
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    constexpr std::uint8_t Value(char c) const { return values[static_cast<unsigned char>(c)]; }
    constexpr char Char(unsigned value) const { return chars[value & 63]; }
};

inline constexpr CoderAlphabet
    kBase64Alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
// The back-quote stands for 0, then "!" to "_" in code order.
inline constexpr CoderAlphabet
    kUueAlphabet("`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_");
inline constexpr CoderAlphabet
    kXxeAlphabet("+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
inline constexpr CoderAlphabet
    kBinHexAlphabet("!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr");

// Three bytes as four characters, high bits first.
inline void EncodeGroup(const CoderAlphabet& a, const unsigned char* in, char* out) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    out[0] = a.Char(v >> 18);
    out[1] = a.Char(v >> 12);
    out[2] = a.Char(v >> 6);
    out[3] = a.Char(v);
}

} // namespace zora
