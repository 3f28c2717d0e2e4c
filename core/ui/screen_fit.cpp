/*
 * Fits a window into the free area of its screen by working on the rectangle that includes the
 * frame. The margins are added to the client area, FitInside limits size and position, and the
 * margins are taken off again for resize.
 */
#include "core/ui/screen_fit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zora {

namespace {

QMargins FrameMargins(const QWidget& w) {
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

QRect FitInside(const QRect& frame, const QRect& area) {
    const QSize size = frame.size().boundedTo(area.size());
    // The size is already bounded, so the upper limit cannot fall below the lower one, as clamp
    // requires. In an area from 0 to 1000, a frame 300 wide at 900 moves to 700.
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

void KeepInsideScreen(QWidget& window) {
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QMargins frame = FrameMargins(window);
    if (!window.isVisible() && window.parentWidget() != nullptr &&
        window.parentWidget()->window()->isVisible())
        frame = FrameMargins(*window.parentWidget()->window());
    const QRect placed = window.geometry() + frame;
    const QRect fitted = FitInside(placed, screen->availableGeometry());
    // The minimum size wins over the area.
    window.resize((fitted - frame).size().expandedTo(window.minimumSize()));
    if (window.testAttribute(Qt::WA_Moved) && fitted.topLeft() != placed.topLeft())
        window.move(fitted.topLeft());
}

} // namespace zora
