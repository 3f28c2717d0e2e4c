#pragma once
// Layouts 9 and 10: the message list grows over the preview pane while the
// user scrolls it, and gives the room back when a mail is shown.

namespace zora {

// The layouts in which the list grows so.
constexpr bool ListExpandsInLayout(int layout) {
    return layout == 9 || layout == 10;
}

struct ListExpansionStep {
    bool StopDelayedPreview = false; // the list scrolled while it covers the preview
    bool Expand = false;             // hide the preview, the list takes its room
};

// One look at the list: `scrollOrigin` (ListScrollOrigin, -1 unknown) is the
// origin seen last and becomes `origin`, the list's vertical scroll origin
// now, in pixels. More than two rows' height away from the origin seen last,
// or more than two selections since a mail was shown, and the list grows.
ListExpansionStep LookAtListScroll(int& scrollOrigin, int origin, int rowHeight, int selectionsSinceShow,
                                   bool previewVisible);

} // namespace zora
