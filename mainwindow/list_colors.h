#pragma once
// The colours and font styles of a message-list row, chosen on the options
// page "Colors": the first category the row falls into wins.

#include "core/settings_store.h"
#include "mainwindow/message_rows.h"

#include <cstdint>

namespace zora {

struct RowLook {
    bool Styled = false; // false: the window's own colours, no style
    std::int32_t Font = 0;
    std::int32_t Back = 0;
    bool Bold = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// New, answered, lowest to highest priority, older than 30, 15 and 5 days,
// read: the first that holds for the row and is not kept to incoming folders
// (its fourth toggle) while the list shows another folder. `now` is a day count.
RowLook LookOfRow(const MessageRow& row, const Settings& settings, bool showingInboxFolder, double now);

} // namespace zora
