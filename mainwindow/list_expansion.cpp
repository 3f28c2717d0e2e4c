/*
 * Compares the list's scroll origin with that of the previous look, not with a fixed start, so
 * slow scrolling does not add up.
 */
#include "mainwindow/list_expansion.h"

namespace zora {

ListExpansionStep LookAtListScroll(int& scrollOrigin, int origin, int rowHeight, int selectionsSinceShow,
                                   bool previewVisible) {
    if (scrollOrigin == -1) scrollOrigin = origin;
    int low = 0, high = 0; // with many selections any origin is far enough
    if (selectionsSinceShow <= 2) {
        const int reach = 2 * rowHeight;
        low = scrollOrigin - reach;
        // With 20-pixel rows and a last origin of 100, origins 61 to 139 change nothing; 60 or 140
        // expands.
        high = scrollOrigin + reach;
    }
    ListExpansionStep step;
    step.StopDelayedPreview = origin != scrollOrigin && !previewVisible;
    scrollOrigin = origin;
    step.Expand = previewVisible && (origin <= low || origin >= high);
    return step;
}

} // namespace zora
