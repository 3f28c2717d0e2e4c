#pragma once
// What the formatting controls of the compose window offer and send to the
// editing surface: colours as HTML writes them, the font-name list, and the
// block formats with the editing command each one runs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// "#" and six hexadecimal digits, red, green, blue, of a colour as the
// settings store it (0x00BBGGRR, core/colors.h). A system colour has no
// fixed value: it gives "" (the command then leaves the colour alone).
std::string ColorToHtml(std::int32_t color);

// The font box's list: sorted as the box sorts (letter case ignored), and
// every name equal to the one after it removed.
std::vector<std::string> SortedFontNames(std::vector<std::string> names);

// A block format of the block-format box: the name shown and the editing
// command with its value that gives the selected blocks that format.
struct BlockFormat {
    std::string_view name;
    std::string_view command; // "formatBlock", "insertOrderedList", "insertUnorderedList"
    std::string_view value;   // the element of formatBlock; empty otherwise
};

// The formats in the order of the box.
std::span<const BlockFormat> BlockFormats();

// The format of that name; nullptr for a name that is none.
const BlockFormat* FindBlockFormat(std::string_view name);

} // namespace zora
