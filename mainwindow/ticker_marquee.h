#pragma once
// The marquee of the new-mail ticker: the sender of the entry being shown in
// the upper line; in the lower line its text, then the texts of the other
// entries, moving one character a step. Entries are three lines of
// TickerItems (recipient, text, sender), all UTF-8.

#include "core/string_list.h"

#include <string>

namespace zora {

struct MarqueeFrame {
    bool Shown = false;      // false: no entry at TickerEntryIndex, which went back to 0
    bool StandStill = false; // a single short entry: the marquee stops moving
    std::string Sender;      // the upper line
    std::string Moving;      // the lower line
};

// One step at TickerEntryIndex and TickerCharPos, which it advances; entries
// is a copy of TickerItems.
MarqueeFrame MarqueeStep(const StringList& entries, const std::string& senderPrefix);

} // namespace zora
