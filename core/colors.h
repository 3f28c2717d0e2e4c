#pragma once
// Colour values as the settings store them: 0x00BBGGRR for a plain colour,
// a negative number (0x80000000 | index) for a system colour that the
// windows resolve from the desktop's palette.

#include <cstdint>

namespace zora {

constexpr bool IsSystemColor(std::int32_t color) {
    return color < 0;
}

// Swaps between the stored order (blue in the high byte) and RGB hexadecimal
// (red in the high byte). The swap is its own inverse; system colours pass
// through unchanged.
constexpr std::int32_t SwapColorOrder(std::int32_t color) {
    if (IsSystemColor(color)) return color;
    const auto c = static_cast<std::uint32_t>(color);
    return static_cast<std::int32_t>(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
}

constexpr std::int32_t ColorFromRgb(std::int32_t rgb) {
    return SwapColorOrder(rgb);
}
constexpr std::int32_t RgbOfColor(std::int32_t color) {
    return SwapColorOrder(color);
}

// The named colours the program's defaults and presets use.
constexpr std::int32_t ColorBlack = ColorFromRgb(0x000000);
constexpr std::int32_t ColorWhite = ColorFromRgb(0xFFFFFF);
constexpr std::int32_t ColorNavy = ColorFromRgb(0x000080);
constexpr std::int32_t ColorMaroon = ColorFromRgb(0x800000);
constexpr std::int32_t ColorGreen = ColorFromRgb(0x008000);
constexpr std::int32_t ColorRed = ColorFromRgb(0xFF0000);
constexpr std::int32_t ColorSilver = ColorFromRgb(0xC0C0C0);
constexpr std::int32_t ColorSkyBlue = ColorFromRgb(0xA6CAF0);

} // namespace zora
