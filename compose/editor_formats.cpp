/*
 * Turns stored settings and box choices into values for the editor. The block formats live in one
 * constant table that both the listing and the lookup by name read, so the two cannot disagree.
 */
#include "compose/editor_formats.h"

#include "core/ascii.h"
#include "core/colors.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zora {

namespace {

constexpr std::array<BlockFormat, 12> kBlockFormats{{
    {"Normal", "formatBlock", "p"},
    {"Formatted", "formatBlock", "pre"},
    {"Address", "formatBlock", "address"},
    {"Heading 1", "formatBlock", "h1"},
    {"Heading 2", "formatBlock", "h2"},
    {"Heading 3", "formatBlock", "h3"},
    {"Heading 4", "formatBlock", "h4"},
    {"Heading 5", "formatBlock", "h5"},
    {"Heading 6", "formatBlock", "h6"},
    {"Numbered List", "insertOrderedList", ""},
    {"Bulleted List", "insertUnorderedList", ""},
    {"Normal (DIV)", "formatBlock", "div"},
}};

} // namespace

std::string ColorToHtml(std::int32_t color) {
    if (IsSystemColor(color)) return {};
    char text[8];
    // The mask keeps the number to six digits, which with "#" and the closing zero fill the eight
    // bytes exactly.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(RgbOfColor(color)) & 0xFFFFFFu);
    return text;
}

std::vector<std::string> SortedFontNames(std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return AsciiCompareIgnoreCase(a, b) < 0;
    });
    // Only exact duplicates standing side by side go: "Arial" and "arial" both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::span<const BlockFormat> BlockFormats() {
    return kBlockFormats;
}

// The match is exact, letter case included; the pointer stays valid throughout the run.
const BlockFormat* FindBlockFormat(std::string_view name) {
    for (const BlockFormat& format : kBlockFormats)
        if (format.name == name) return &format;
    return nullptr;
}

} // namespace zora
