#pragma once
// The new-mail ticker: a small window at the lower right of the screen above
// the others, the sender of the current entry in its upper line, the texts of
// the new entries moving through its lower line (the main window's marquee
// fills them).

#include <functional>

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QMenu;
class QTimer;

namespace zora {

// A ticker dragged beyond the right or bottom edge of the work area comes
// back inside; anywhere else it stays where the user put it.
QPoint KeptInWorkArea(QPoint position, QSize size, const QRect& area);

// A press and release with fewer moves between them is a click, not a drag.
inline constexpr int kTickerClickMoves = 11;

class TMInfo : public QWidget {
public:
    explicit TMInfo(QWidget* parent = nullptr);

    QLabel* Label4; // sender line
    QLabel* Label3; // moving line

    // Keeps the window inside the screen's work area on the right and at the bottom.
    void KeepInWorkArea();

    // A click (not a drag) with the left button.
    std::function<void()> Clicked;
    // Every 3 s: the main window brings the ticker back when it is to stay visible.
    std::function<void()> Timer1Tick;
    QTimer* Timer1;
    // The tray menu, on a right click.
    void SetMenu(QMenu* menu) { menu_ = menu; }

    bool Dragging = false;
    QPoint DragOffset;
    int MoveCount = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMenu* menu_ = nullptr;
};

extern TMInfo* MInfo;

} // namespace zora
