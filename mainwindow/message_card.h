#pragma once
// The two-line card that a row of the message list becomes in the layouts
// with one wide column: which texts it shows, where each part goes and how a
// text too long for its place is cut.

#include "mainwindow/message_rows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zora {

// The texts of a card: the recipient in sent folders and the sender
// elsewhere, the subject, the time alone for a mail of today (the date
// otherwise) and the size. `now` is a day count.
struct CardTexts {
    std::string_view Name;
    std::string_view Subject;
    std::string Date;
    std::string Size;
};
CardTexts CardTextsOf(const MessageRow& row, bool showingSentFolder, double now);

// The places on a card of the rectangle (left, top, right, bottom), for a
// date `dateWidth` pixels wide.
struct CardRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const CardRect&) const = default;
};
struct CardPoint {
    int X = 0, Y = 0;
    bool operator==(const CardPoint&) const = default;
};
struct CardGeometry {
    int Top1 = 0;  // the first line's top
    int Mid = 0;   // where the first line ends
    int DateX = 0; // where the date and the size start
    CardRect Name, Date, Subject, Size, BottomLine;
    CardPoint ItemImage, PriorityImage, AttachmentImage;
    int TextWidth() const { return DateX - Name.Left; } // room for the name and the subject
};
CardGeometry CardGeometryOf(const CardRect& row, int dateWidth);

// The text as it fits `width` pixels: unchanged when it fits, else its
// longest beginning that fits followed by "..." (only "..." when none does).
// A character is never cut in two.
std::string FittedCardText(std::string_view text, int width,
                           const std::function<int(std::string_view)>& measure);

// The item image a card shows at its top left: unread and answered show
// their own, every other row image 7.
int CardItemImage(const MessageRow& row);
constexpr int CardReadImage = 7;

// A colour (0x00RRGGBB) with its luminance raised by `amount` on the HLS
// scale of 0 to 240 (held at 240, not scaled towards it).
std::uint32_t AdjustLuma(std::uint32_t rgb, int amount);
// What the second line of a card takes from the first line's colour.
constexpr int CardSecondLineLuma = 100;
// How close to the card's background (in luminance, 0 to 240) the second
// line may come.
constexpr int CardSecondLineContrast = 80;
// The second line's colour (0x00RRGGBB): the font's lightened by
// CardSecondLineLuma, but on a lighter background never closer to it than
// CardSecondLineContrast, nor darker than the font itself.
std::uint32_t CardSecondLineColor(std::uint32_t font, std::uint32_t back);

} // namespace zora
