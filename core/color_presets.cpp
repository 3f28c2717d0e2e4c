/*
 * Rewrites the message-list part of the settings from one of five built-in presets. A preset lists
 * only what differs from a plain look, so ApplyColorPreset first resets the categories and then
 * lays the listed colours and toggles over them. ListLook supplies pointers to members of
 * Settings, through which both passes write.
 */
#include "core/color_presets.h"

#include <vector>

namespace zora {

namespace {

using C = ListCategory;

struct FontColor {
    ListCategory category;
    std::int32_t color;
};

struct Toggle {
    ListCategory category;
    int number; // 1..4
};

struct Preset {
    std::vector<FontColor> fonts; // the text colours that are not black
    std::vector<Toggle> toggles;  // the toggles that are on
};

// The index must be 0 to 4 and is not checked here; ApplyColorPreset turns other numbers away
// first. The table is built on the first call and shared afterwards.
const Preset& PresetAt(int index) {
    static const Preset presets[kColorPresetCount] = {
        {{}, {{C::NewMessage, 1}}},
        {{{C::AnsweredMessage, ColorSilver},
          {C::Older15Days, ColorSkyBlue},
          {C::Older30Days, ColorSkyBlue},
          {C::HighestPriority, ColorRed}},
         {{C::NewMessage, 1},
          {C::AnsweredMessage, 4},
          {C::Older15Days, 4},
          {C::Older30Days, 4},
          {C::HighestPriority, 4}}},
        {{{C::NewMessage, ColorRed},
          {C::ReadMessage, ColorMaroon},
          {C::AnsweredMessage, ColorGreen},
          {C::Older5Days, ColorMaroon},
          {C::Older15Days, ColorFromRgb(0xFFA4A4)}},
         {{C::NewMessage, 1}}},
        {{}, {{C::NewMessage, 1}, {C::AnsweredMessage, 3}, {C::Older5Days, 4}}},
        {{{C::AnsweredMessage, ColorSilver},
          {C::Older15Days, ColorSkyBlue},
          {C::Older30Days, ColorSkyBlue},
          {C::HighestPriority, ColorRed}},
         {{C::NewMessage, 1}, {C::AnsweredMessage, 3}, {C::Older15Days, 4}, {C::Older30Days, 4}}},
    };
    return presets[index];
}

} // namespace

void ApplyColorPreset(Settings& settings, int preset) {
    if (preset < 0 || preset >= kColorPresetCount) return;
    for (int c = 0; c < kListCategoryCount; ++c) {
        const auto category = static_cast<ListCategory>(c);
        const ListCategoryLook& look = ListLook(category);
        settings.*look.font = ColorBlack;
        if (category != C::Older5Days) settings.*look.back = ColorWhite;
        for (auto style : look.style)
            settings.*style = false;
    }
    for (const FontColor& f : PresetAt(preset).fonts)
        settings.*ListLook(f.category).font = f.color;
    // Toggle numbers count from 1 and the style array from 0: preset 3 has toggle 3 for answered
    // mails, which sets style[2].
    for (const Toggle& t : PresetAt(preset).toggles)
        settings.*ListLook(t.category).style[t.number - 1] = true;
}

} // namespace zora
