// The formatting controls' values: colours, the font list, block formats.

#include "compose/editor_formats.h"
#include "core/colors.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ColorToHtml, RedFirstFromTheStoredOrder) {
    EXPECT_EQ(ColorToHtml(ColorRed), "#FF0000");
    EXPECT_EQ(ColorToHtml(0x00FF0000), "#0000FF"); // blue stands in the high byte of a stored colour
    EXPECT_EQ(ColorToHtml(ColorFromRgb(0x12AB3C)), "#12AB3C");
    EXPECT_EQ(ColorToHtml(ColorBlack), "#000000");
    EXPECT_EQ(ColorToHtml(ColorWhite), "#FFFFFF");
    EXPECT_EQ(ColorToHtml(static_cast<std::int32_t>(0x80000005)), ""); // a system colour
}

TEST(SortedFontNames, SortedWithoutRepeats) {
    EXPECT_EQ(SortedFontNames({"Noto Sans", "DejaVu Serif", "dejavu sans", "Noto Sans", "DejaVu Sans",
                               "Noto Sans", "Arial"}),
              (std::vector<std::string>{"Arial", "dejavu sans", "DejaVu Sans", "DejaVu Serif", "Noto Sans"}));
    EXPECT_TRUE(SortedFontNames({}).empty());
}

TEST(BlockFormats, EveryNameFindsItsCommand) {
    ASSERT_FALSE(BlockFormats().empty());
    for (const BlockFormat& format : BlockFormats())
        EXPECT_EQ(FindBlockFormat(format.name), &format);
    EXPECT_EQ(FindBlockFormat("Heading 2")->value, "h2");
    EXPECT_EQ(FindBlockFormat("Bulleted List")->command, "insertUnorderedList");
    EXPECT_EQ(FindBlockFormat("Heading 7"), nullptr);
}

} // namespace
} // namespace zora
