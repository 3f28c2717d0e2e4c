#pragma once
// Reversible keyed transforms, used to keep stored lines and secrets from
// being read at a glance. They are obfuscation, not encryption. Pure
// functions, safe on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zora {

// Remainder in 0 .. divisor-1 for a positive divisor.
constexpr int PositiveMod(int value, int divisor) {
    int r = value % divisor;
    while (r < 0)
        r += divisor;
    return r;
}

// Shifts every character 32..126 by the key byte at its position (the key is
// cycled, and advances over every byte, shifted or not). Other bytes,
// 127 included, stay as they are, so every byte string survives a round trip.
// An empty key or text is returned unchanged.
std::string EncodeKeyed(std::string_view key, std::string_view text);
std::string DecodeKeyed(std::string_view key, std::string_view text);
// EncodeKeyed over `size` bytes at `text`, where they are.
void EncodeKeyedInPlace(std::string_view key, char* text, std::size_t size);

// (32 - k) mod 95 for every key byte: decoding a byte is then one addition
// and at most one subtraction, not a division.
inline constexpr std::array<std::uint8_t, 256> DecodeKeyOffsets = [] {
    std::array<std::uint8_t, 256> offsets{};
    for (int k = 0; k < 256; ++k)
        offsets[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(PositiveMod(32 - k, 95));
    return offsets;
}();

// DecodeKeyed one byte after another, the key cycled from the first: for
// readers that decode as they go. The key must not be empty.
class KeyedDecoder {
public:
    explicit KeyedDecoder(std::string_view key) : key_(key) {}
    char operator()(char byte) {
        const auto c = static_cast<unsigned char>(byte);
        const auto k = static_cast<unsigned char>(key_[at_]);
        if (++at_ == key_.size()) at_ = 0;
        if (c < 32 || c > 126) return byte;
        const int t = c - 32 + DecodeKeyOffsets[k];
        return static_cast<char>((t >= 95 ? t - 95 : t) + 32);
    }

private:
    std::string_view key_;
    std::size_t at_ = 0;
};

// DecodeKeyed over `size` bytes at `text`, where they are: a decoded text is
// as long as its encoded form. Inline, for the index decodes every line.
inline void DecodeKeyedInPlace(std::string_view key, char* text, std::size_t size) {
    if (key.empty()) return;
    KeyedDecoder decode(key);
    for (char* c = text; c != text + size; ++c)
        *c = decode(*c);
}

// Adds (subtracts) the proxy key of ScramblerKeys() byte by byte, modulo 256,
// the key cycled. With a key of lowercase letters a printable text becomes
// bytes 129..248, so a scrambled value never holds a line break.
std::string AddKeyBytes(std::string_view text);
std::string SubtractKeyBytes(std::string_view text);

} // namespace zora
