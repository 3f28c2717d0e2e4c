/*
 * Decides how a message row is drawn by walking a fixed table of categories and taking the first
 * that applies. Each table entry pairs a test with pointers to the settings that style it, so
 * LookOfRow needs no code for a single category. The order of the table is therefore the order of
 * precedence.
 */
#include "mainwindow/list_colors.h"

namespace zora {

namespace {

using S = Settings;

// One row of the table. The member pointers name settings without holding values, so the table can
// be constant and a changed option shows at the next call.
struct Category {
    bool (*holds)(const MessageRow& row, long ageDays);
    std::int32_t S::*font;
    std::int32_t S::*back;
    bool S::*bold;
    bool S::*underline;
    bool S::*strikeOut;
    bool S::*inboxOnly;
};

// In the order they are tested.
constexpr Category kCategories[] = {
    {[](const MessageRow& r, long) { return r.Image == UnreadImage; }, &S::ListColorNewMessageFont,
     &S::ListColorNewMessageBack, &S::ListStyleNewMessage1, &S::ListStyleNewMessage2,
     &S::ListStyleNewMessage3, &S::ListStyleNewMessage4},
    {[](const MessageRow& r, long) { return r.Image == AnsweredImage; }, &S::ListColorAnsweredMessageFont,
     &S::ListColorAnsweredMessageBack, &S::ListStyleAnsweredMessage1, &S::ListStyleAnsweredMessage2,
     &S::ListStyleAnsweredMessage3, &S::ListStyleAnsweredMessage4},
    {[](const MessageRow& r, long) { return r.PriorityImage == PriorityImageOf(1); },
     &S::ListColorLowestPriorityFont, &S::ListColorLowestPriorityBack, &S::ListStyleLowestPriority1,
     &S::ListStyleLowestPriority2, &S::ListStyleLowestPriority3, &S::ListStyleLowestPriority4},
    {[](const MessageRow& r, long) { return r.PriorityImage == PriorityImageOf(2); },
     &S::ListColorLowPriorityFont, &S::ListColorLowPriorityBack, &S::ListStyleLowPriority1,
     &S::ListStyleLowPriority2, &S::ListStyleLowPriority3, &S::ListStyleLowPriority4},
    {[](const MessageRow& r, long) { return r.PriorityImage == PriorityImageOf(4); },
     &S::ListColorHighPriorityFont, &S::ListColorHighPriorityBack, &S::ListStyleHighPriority1,
     &S::ListStyleHighPriority2, &S::ListStyleHighPriority3, &S::ListStyleHighPriority4},
    {[](const MessageRow& r, long) { return r.PriorityImage == PriorityImageOf(5); },
     &S::ListColorHighestPriorityFont, &S::ListColorHighestPriorityBack, &S::ListStyleHighestPriority1,
     &S::ListStyleHighestPriority2, &S::ListStyleHighestPriority3, &S::ListStyleHighestPriority4},
    {[](const MessageRow&, long age) { return age > 30; }, &S::ListColorOlder30DaysFont,
     &S::ListColorOlder30DaysBack, &S::ListStyleOlder30Days1, &S::ListStyleOlder30Days2,
     &S::ListStyleOlder30Days3, &S::ListStyleOlder30Days4},
    {[](const MessageRow&, long age) { return age > 15; }, &S::ListColorOlder15DaysFont,
     &S::ListColorOlder15DaysBack, &S::ListStyleOlder15Days1, &S::ListStyleOlder15Days2,
     &S::ListStyleOlder15Days3, &S::ListStyleOlder15Days4},
    {[](const MessageRow&, long age) { return age > 5; }, &S::ListColorOlder5DaysFont,
     &S::ListColorOlder5DaysBack, &S::ListStyleOlder5Days1, &S::ListStyleOlder5Days2,
     &S::ListStyleOlder5Days3, &S::ListStyleOlder5Days4},
    {[](const MessageRow&, long) { return true; }, &S::ListColorReadMessageFont, &S::ListColorReadMessageBack,
     &S::ListStyleReadMessage1, &S::ListStyleReadMessage2, &S::ListStyleReadMessage3,
     &S::ListStyleReadMessage4},
};

} // namespace

// An inbox-only category that is skipped does not end the search: an unread row in another folder
// can still take a priority, age or read look. When each category that holds is skipped, the
// result stays unstyled.
RowLook LookOfRow(const MessageRow& row, const Settings& settings, bool showingInboxFolder, double now) {
    // The fraction is cut off: 30.9 days count as 30, which is not over 30, so the row falls to
    // the 15-day category. A date ahead of now gives zero or less and matches no age test.
    const auto ageDays = static_cast<long>(now - row.Date); // whole days
    for (const Category& c : kCategories) {
        if (settings.*c.inboxOnly && !showingInboxFolder) continue;
        if (!c.holds(row, ageDays)) continue;
        // The leading true is Styled; the rest must follow the order of RowLook's members.
        return {true,
                settings.*c.font,
                settings.*c.back,
                settings.*c.bold,
                settings.*c.underline,
                settings.*c.strikeOut};
    }
    return {};
}

} // namespace zora
