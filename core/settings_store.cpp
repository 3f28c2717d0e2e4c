/*
 * Keeps the current settings as one immutable object behind an atomic shared pointer and swaps in
 * a new object for each change. A reader's pointer keeps its object alive, so a swap can neither
 * alter nor free what is being read. Two number conversions and the table from message category to
 * colour and style members sit beside the store.
 */
#include "core/settings_store.h"

#include "core/number_text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace zora {

namespace {

// The function-local static is built on first use and starts with defaults, so a reader gets a
// valid object even before anything is published.
std::atomic<std::shared_ptr<const Settings>>& Store() {
    static std::atomic<std::shared_ptr<const Settings>> store{std::make_shared<const Settings>()};
    return store;
}

} // namespace

std::optional<int> AutoCheckSecondsFor(std::string_view minutes) {
    const auto value = ParseDecimal(minutes);
    if (!value) return std::nullopt;
    const double seconds = std::round(*value * 60);
    // Written as a negated <= so that NaN fails too. The bound keeps the cast defined: 35791394
    // minutes make 2147483640 seconds and pass, 35791395 make 2147483700 and give nothing.
    if (!(std::fabs(seconds) <= std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(seconds);
}

int TickerOpacity(int transparency) {
    const int t = std::clamp(transparency, 0, 100);
    // A transparency of 45 gives 0.55 x 255 = 140.25, so 140; 0 gives 255 and 100 gives 0.
    return static_cast<int>(std::lround((1.0 - t / 100.0) * 255));
}

std::shared_ptr<const Settings> CurrentSettings() {
    return Store().load();
}

void PublishSettings(Settings settings) {
    Store().store(std::make_shared<const Settings>(std::move(settings)));
}

// Works on a copy, so nothing is published if change throws. Load and store are separate steps: a
// second writer in between would have its changes overwritten, so one thread has to do all the
// writing.
void ChangeSettings(const std::function<void(Settings&)>& change) {
    Settings next = *CurrentSettings();
    change(next);
    PublishSettings(std::move(next));
}

const ListCategoryLook& ListLook(ListCategory category) {
    using S = Settings;
    // The enum value is the index, so the entries must stand in the order of ListCategory. Member
    // pointers let one entry serve for reading and writing in whichever Settings object is at
    // hand.
    static const ListCategoryLook looks[kListCategoryCount] = {
        {&S::ListColorNewMessageFont,
         &S::ListColorNewMessageBack,
         {&S::ListStyleNewMessage1, &S::ListStyleNewMessage2, &S::ListStyleNewMessage3,
          &S::ListStyleNewMessage4}},
        {&S::ListColorReadMessageFont,
         &S::ListColorReadMessageBack,
         {&S::ListStyleReadMessage1, &S::ListStyleReadMessage2, &S::ListStyleReadMessage3,
          &S::ListStyleReadMessage4}},
        {&S::ListColorAnsweredMessageFont,
         &S::ListColorAnsweredMessageBack,
         {&S::ListStyleAnsweredMessage1, &S::ListStyleAnsweredMessage2, &S::ListStyleAnsweredMessage3,
          &S::ListStyleAnsweredMessage4}},
        {&S::ListColorOlder5DaysFont,
         &S::ListColorOlder5DaysBack,
         {&S::ListStyleOlder5Days1, &S::ListStyleOlder5Days2, &S::ListStyleOlder5Days3,
          &S::ListStyleOlder5Days4}},
        {&S::ListColorOlder15DaysFont,
         &S::ListColorOlder15DaysBack,
         {&S::ListStyleOlder15Days1, &S::ListStyleOlder15Days2, &S::ListStyleOlder15Days3,
          &S::ListStyleOlder15Days4}},
        {&S::ListColorOlder30DaysFont,
         &S::ListColorOlder30DaysBack,
         {&S::ListStyleOlder30Days1, &S::ListStyleOlder30Days2, &S::ListStyleOlder30Days3,
          &S::ListStyleOlder30Days4}},
        {&S::ListColorHighestPriorityFont,
         &S::ListColorHighestPriorityBack,
         {&S::ListStyleHighestPriority1, &S::ListStyleHighestPriority2, &S::ListStyleHighestPriority3,
          &S::ListStyleHighestPriority4}},
        {&S::ListColorHighPriorityFont,
         &S::ListColorHighPriorityBack,
         {&S::ListStyleHighPriority1, &S::ListStyleHighPriority2, &S::ListStyleHighPriority3,
          &S::ListStyleHighPriority4}},
        {&S::ListColorLowPriorityFont,
         &S::ListColorLowPriorityBack,
         {&S::ListStyleLowPriority1, &S::ListStyleLowPriority2, &S::ListStyleLowPriority3,
          &S::ListStyleLowPriority4}},
        {&S::ListColorLowestPriorityFont,
         &S::ListColorLowestPriorityBack,
         {&S::ListStyleLowestPriority1, &S::ListStyleLowestPriority2, &S::ListStyleLowestPriority3,
          &S::ListStyleLowestPriority4}},
    };
    return looks[static_cast<int>(category)];
}

} // namespace zora
