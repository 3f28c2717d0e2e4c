#pragma once
// Reversible keyed transforms, used to keep stored lines and secrets from
// being read at a glance. They are obfuscation, not encryption. Pure
// functions, safe on any thread.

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
// DecodeKeyed over `size` bytes at `text`, where they are: a decoded text is
// as long as its encoded form.
void DecodeKeyedInPlace(std::string_view key, char* text, std::size_t size);

// Adds (subtracts) the proxy key of ScramblerKeys() byte by byte, modulo 256,
// the key cycled. With a key of lowercase letters a printable text becomes
// bytes 129..248, so a scrambled value never holds a line break.
std::string AddKeyBytes(std::string_view text);
std::string SubtractKeyBytes(std::string_view text);

} // namespace zora
