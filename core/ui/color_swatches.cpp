/*
 * Supplies a fixed table of named colours and paints a plain 16 x 12 icon for a colour value.
 */
#include "core/ui/color_swatches.h"

#include <QColor>
#include <QPixmap>

namespace zora {

std::span<const NamedColor> StandardColors() {
    // Static, so the returned span stays valid after the call.
    static constexpr NamedColor colors[] = {
        {"Black", 0x000000},       {"Maroon", 0x800000},   {"Green", 0x008000}, {"Olive", 0x808000},
        {"Navy", 0x000080},        {"Purple", 0x800080},   {"Teal", 0x008080},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0},      {"Red", 0xFF0000},      {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},        {"Fuchsia", 0xFF00FF},  {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
        {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xA6CAF0}, {"Cream", 0xFFFBF0}, {"Medium Gray", 0xA0A0A4},
    };
    return colors;
}

QIcon ColorSwatch(std::int32_t rgb) {
    QPixmap swatch(16, 12);
    // fromRgb ignores the alpha byte, so 0xFF0000 gives opaque red although its top byte is 0.
    swatch.fill(QColor::fromRgb(static_cast<QRgb>(rgb)));
    return QIcon(swatch);
}

} // namespace zora
