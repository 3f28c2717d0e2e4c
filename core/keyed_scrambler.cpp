#include "core/keyed_scrambler.h"

namespace zora {

namespace {

bool Shifted(unsigned char c) { return c >= 32 && c <= 126; }

template <typename Shift>
std::string Walk(std::string_view key, std::string_view text, Shift shift) {
    std::string out(text);
    if (key.empty()) return out;
    std::size_t p = 0;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (Shifted(c)) ch = static_cast<char>(shift(c, static_cast<unsigned char>(key[p])));
        if (++p == key.size()) p = 0;
    }
    return out;
}

} // namespace

std::string EncodeKeyed(std::string_view key, std::string_view text) {
    return Walk(key, text, [](int c, int k) { return PositiveMod(c + k - 64, 95) + 32; });
}

std::string DecodeKeyed(std::string_view key, std::string_view text) {
    return Walk(key, text, [](int c, int k) { return PositiveMod(c - k, 95) + 32; });
}

} // namespace zora
