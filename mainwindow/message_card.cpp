/*
 * Works out what a card shows without drawing it. The date text from CardTextsOf has to be
 * measured first, as CardGeometryOf places the other parts by its width; TextWidth of the result
 * is then the room FittedCardText can cut the name and subject to. The colour functions turn RGB
 * into whole-number HLS, change only the lightness and turn it back. Nothing is kept between
 * calls.
 */
#include "mainwindow/message_card.h"

#include "core/date_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zora {

// Name and Subject are views into the row's own texts, so the row must outlive the result; Date
// and Size are copies.
CardTexts CardTextsOf(const MessageRow& row, bool showingSentFolder, double now) {
    CardTexts t;
    t.Name = showingSentFolder ? row.To() : row.From();
    t.Subject = row.Subject();
    t.Date = DayNumber(row.Date) == DayNumber(now) ? FormatTimeOfDay(row.Date) : FormatDateByOption(row.Date);
    t.Size = row.SizeText();
    return t;
}

CardGeometry CardGeometryOf(const CardRect& row, int dateWidth) {
    CardGeometry g;
    // For a row from 0 to 40, Top1 is 3 and half of 28 - 3 is 12.5, which rounds to 12, so Mid is
    // 15.
    g.Top1 = row.Top + 3;
    // Halves go to the even neighbour.
    g.Mid = g.Top1 + static_cast<int>(std::nearbyint(((row.Bottom - 12) - g.Top1) / 2.0));
    g.DateX = row.Right - dateWidth - 5;
    const int textLeft = row.Left + 22;
    g.Name = {textLeft, g.Top1, g.DateX, g.Mid};
    g.Date = {g.DateX, g.Top1, row.Right, g.Mid};
    g.Subject = {textLeft, g.Mid + 3, g.DateX, row.Bottom};
    g.Size = {g.DateX, g.Mid + 3, row.Right, row.Bottom};
    g.BottomLine = {row.Left, row.Bottom - 1, row.Right, row.Bottom};
    g.ItemImage = {row.Left + 2, row.Top + 3};
    g.PriorityImage = {row.Left + 2, g.Mid + 3};
    g.AttachmentImage = {row.Right - 18, g.Mid + 3};
    return g;
}

std::string FittedCardText(std::string_view text, int width,
                           const std::function<int(std::string_view)>& measure) {
    if (measure(text) <= width) return std::string(text);
    // The lengths of the beginnings that end on a character boundary.
    std::vector<std::size_t> ends{0};
    // UTF-8 continuation bytes are skipped: "aéb" gives 0, 1 and 3. The full length is left out,
    // as the whole text has already failed to fit.
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    const auto shortened = [&](std::size_t length) { return std::string(text.substr(0, length)) + "..."; };
    // The longest that fits, found by halving: a long sender on a narrow card
    // costs a few measurements, not one a character. ends[low] fits or is empty.
    std::size_t low = 0, high = ends.size();
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (measure(shortened(ends[mid])) <= width)
            low = mid;
        else
            high = mid;
    }
    return shortened(ends[low]);
}

int CardItemImage(const MessageRow& row) {
    return row.Image == ReadImage ? CardReadImage : row.Image;
}

namespace {
constexpr int kHlsMax = 240, kRgbMax = 255;

struct Hls {
    int H, L, S;
};

// Channels are 0 to 255, results 0 to 240: pure red gives H 0, L 120, S 240. Both divisors for S
// are above zero, because equal channels have returned by then.
Hls ToHls(int r, int g, int b) {
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    Hls c{};
    c.L = ((max + min) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (max == min) {
        c.S = 0;
        c.H = kHlsMax * 2 / 3; // no hue
        return c;
    }
    const int d = max - min;
    c.S = c.L <= kHlsMax / 2 ? (d * kHlsMax + (max + min) / 2) / (max + min)
                             : (d * kHlsMax + (2 * kRgbMax - max - min) / 2) / (2 * kRgbMax - max - min);
    const auto delta = [&](int v) { return ((max - v) * (kHlsMax / 6) + d / 2) / d; };
    if (r == max)
        c.H = delta(b) - delta(g);
    else if (g == max)
        c.H = kHlsMax / 3 + delta(r) - delta(b);
    else
        c.H = 2 * kHlsMax / 3 + delta(g) - delta(r);
    if (c.H < 0) c.H += kHlsMax;
    if (c.H > kHlsMax) c.H -= kHlsMax;
    return c;
}

// One channel's value around the hue circle: it climbs from n1 to n2 up to 40, holds to 120, falls
// back by 160 and stays at n1. A single wrap is enough, as callers pass at most 80 beyond either
// end.
int HueToValue(int n1, int n2, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

std::uint32_t ToRgb(const Hls& c) {
    int r, g, b;
    if (c.S == 0) {
        r = g = b = c.L * kRgbMax / kHlsMax;
    } else {
        const int m2 = c.L <= kHlsMax / 2 ? (c.L * (kHlsMax + c.S) + kHlsMax / 2) / kHlsMax
                                          : c.L + c.S - (c.L * c.S + kHlsMax / 2) / kHlsMax;
        // m1 and m2 are the lowest and highest channel values, lying evenly around L.
        const int m1 = 2 * c.L - m2;
        const auto value = [&](int hue) {
            return std::clamp((HueToValue(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
        };
        r = value(c.H + kHlsMax / 3);
        g = value(c.H);
        b = value(c.H - kHlsMax / 3);
    }
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}
} // namespace

namespace {
Hls HlsOf(std::uint32_t rgb) {
    return ToHls(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
}
} // namespace

std::uint32_t AdjustLuma(std::uint32_t rgb, int amount) {
    Hls c = HlsOf(rgb);
    c.L = std::clamp(c.L + amount, 0, kHlsMax);
    return ToRgb(c);
}

std::uint32_t CardSecondLineColor(std::uint32_t font, std::uint32_t back) {
    Hls c = HlsOf(font);
    const int backL = HlsOf(back).L;
    // On white (240), a black font gets 100, a font of 120 is held at 160 instead of 220, and one
    // of 200 stays at 200.
    int lightened = std::min(c.L + CardSecondLineLuma, kHlsMax);
    // A grey or coloured font on a light card would fade into it.
    if (backL > c.L) lightened = std::max(c.L, std::min(lightened, backL - CardSecondLineContrast));
    c.L = lightened;
    return ToRgb(c);
}

} // namespace zora
