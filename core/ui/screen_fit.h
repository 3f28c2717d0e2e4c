#pragma once
// Windows kept inside the part of the screen that panels leave free, so that
// a size made for a larger screen does not run off a smaller one.

#include <QRect>

class QWidget;

namespace zora {

// The frame rectangle made no larger than the area and moved inside it.
QRect FitInside(const QRect& frame, const QRect& area);

// Shrinks the top-level window, its frame included, to the available area of
// its screen; a window already placed is also moved inside. The frame of a
// window not shown yet is taken to be that of its owner's window.
void KeepInsideScreen(QWidget& window);

} // namespace zora
