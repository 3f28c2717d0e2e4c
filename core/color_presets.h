#pragma once
// The message-list colour presets of the options dialog ("Design 1" to "Desgin 5").

#include "core/settings_store.h"

namespace zora {

constexpr int kColorPresetCount = 5;

// Sets every category's colours and all forty style toggles to the preset
// (0-based). The background of mails older than 5 days is never changed by a
// preset. Other numbers change nothing.
void ApplyColorPreset(Settings& settings, int preset);

} // namespace zora
