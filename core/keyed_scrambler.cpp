#include "core/keyed_scrambler.h"

#include "core/scrambler_keys.h"

namespace zora {

namespace {

// 127 stays as it is, so every byte survives a round trip.
bool Shifted(int c) {
    return c >= 32 && c <= 126;
}

// Applies shift(byte, key byte) at every position, the key cycled over the text.
template <typename Shift>
void CycleKeyInPlace(std::string_view key, char* text, std::size_t size, Shift shift) {
    if (key.empty()) return;
    std::size_t p = 0;
    for (char* ch = text; ch != text + size; ++ch) {
        *ch = static_cast<char>(shift(static_cast<unsigned char>(*ch), static_cast<unsigned char>(key[p])));
        if (++p == key.size()) p = 0;
    }
}

template <typename Shift>
std::string CycleKey(std::string_view key, std::string_view text, Shift shift) {
    std::string out(text);
    CycleKeyInPlace(key, out.data(), out.size(), shift);
    return out;
}

// The key advances over every byte, shifted or not.
template <typename Shift>
auto ShiftedOnly(Shift shift) {
    return [shift](int c, int k) { return Shifted(c) ? shift(c, k) : c; };
}

} // namespace

std::string EncodeKeyed(std::string_view key, std::string_view text) {
    std::string out(text);
    EncodeKeyedInPlace(key, out.data(), out.size());
    return out;
}

void EncodeKeyedInPlace(std::string_view key, char* text, std::size_t size) {
    CycleKeyInPlace(key, text, size,
                    ShiftedOnly([](int c, int k) { return PositiveMod(c + k - 64, 95) + 32; }));
}

std::string DecodeKeyed(std::string_view key, std::string_view text) {
    std::string out(text);
    DecodeKeyedInPlace(key, out.data(), out.size());
    return out;
}

std::string AddKeyBytes(std::string_view text) {
    return CycleKey(ScramblerKeys().ProxyKey, text, [](int c, int k) { return (c + k) & 0xFF; });
}

std::string SubtractKeyBytes(std::string_view text) {
    return CycleKey(ScramblerKeys().ProxyKey, text, [](int c, int k) { return (c - k) & 0xFF; });
}

} // namespace zora
