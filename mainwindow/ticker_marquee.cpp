#include "mainwindow/ticker_marquee.h"

#include "core/unicode.h"
#include "mainwindow/mainwindow_globals.h"

#include <algorithm>

namespace zora {

namespace {
constexpr std::size_t kEntryLines = 3;
constexpr std::size_t kShortText = 30; // a single entry this short stands still
constexpr std::size_t kTailLength = 1000;
const std::u16string kSeparator = u" -- ";
} // namespace

MarqueeFrame MarqueeStep(const StringList& entries, const std::string& senderPrefix) {
    MarqueeFrame frame;
    const std::size_t count = entries.Count() / kEntryLines * kEntryLines;
    if (TickerEntryIndex + kEntryLines > count) {
        TickerEntryIndex = 0;
        return frame;
    }
    frame.Shown = true;
    // An empty subject is shown empty, as the list shows it, and gets no
    // separator, so that no run of bare separators moves along.
    const auto separated = [&](std::size_t entry) {
        const std::u16string text = Utf8ToUtf16(entries[entry + 1]);
        return text.empty() ? text : text + kSeparator;
    };
    std::u16string text = Utf8ToUtf16(entries[TickerEntryIndex + 1]);
    if (count == kEntryLines && text.size() < kShortText) {
        TickerCharPos = 1;
        frame.StandStill = true;
    } else {
        text = separated(TickerEntryIndex);
    }
    std::u16string tail;
    for (std::size_t e = TickerEntryIndex + kEntryLines; e < count; e += kEntryLines)
        tail += separated(e);
    for (std::size_t e = 0; e < TickerEntryIndex; e += kEntryLines)
        tail += separated(e);
    const std::string& sender = entries[TickerEntryIndex + 2];
    frame.Sender = sender.empty() ? std::string() : senderPrefix + sender; // no label without a sender
    // TickerCharPos counts from 1.
    const std::size_t start = std::min(TickerCharPos - 1, text.size());
    frame.Moving = Utf16ToUtf8(text.substr(start) + tail.substr(0, kTailLength) + text.substr(0, start));
    if (TickerCharPos >= text.size()) {
        TickerEntryIndex += kEntryLines;
        TickerCharPos = 1;
    } else {
        ++TickerCharPos;
    }
    return frame;
}

} // namespace zora
