#pragma once
// Reversible keyed shift over the printable ASCII characters, used to keep
// stored lines and secrets from being read at a glance. It is obfuscation,
// not encryption.

#include <string>
#include <string_view>

namespace zora {

// Remainder in 0 .. divisor-1 for a positive divisor.
constexpr int PositiveMod(int value, int divisor) {
    int r = value % divisor;
    while (r < 0) r += divisor;
    return r;
}

// Shifts every character 32..126 by the key byte at its position (the key is
// cycled, and advances over every byte, shifted or not). Other bytes,
// 127 included, stay as they are, so every byte string survives a round trip.
// An empty key or text is returned unchanged.
std::string EncodeKeyed(std::string_view key, std::string_view text);
std::string DecodeKeyed(std::string_view key, std::string_view text);

} // namespace zora
