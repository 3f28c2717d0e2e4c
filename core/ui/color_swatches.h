#pragma once
// The named colours that the colour drop-down lists offer, and the small
// picture of a colour beside its name.

#include <cstdint>
#include <span>

#include <QIcon>

namespace zora {

struct NamedColor {
    const char* name;
    std::int32_t rgb; // red in the high byte
};

// The standard colours, then the extended ones.
std::span<const NamedColor> StandardColors();

QIcon ColorSwatch(std::int32_t rgb);

} // namespace zora
