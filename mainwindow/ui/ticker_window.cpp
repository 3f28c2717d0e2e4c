/*
 * Runs a small translucent window that stays on top, takes no focus and can be dragged or clicked.
 * A left press records where the drag began, moves shift the window and are counted, and the
 * release uses that count to tell a click from a drag. What a click or a timer tick does is left
 * to the callbacks its owner sets.
 */
#include "mainwindow/ui/ticker_window.h"

#include "core/core_globals.h"
#include "core/locks.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zora {

TMInfo* MInfo = nullptr;

namespace {

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QLabel* Line(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("background: navy; color: white;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // the window takes the clicks and drags
    // A long marquee line must not widen the window past the screen: the text is clipped instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

} // namespace

// QRect::right() is the last column inside, hence the + 1. In an area 1920 wide starting at 0, a
// window 284 wide may start at 1636 at most: 1700 becomes 1636, while 100 or -50 stays.
QPoint KeptInWorkArea(QPoint position, QSize size, const QRect& area) {
    return {std::min(position.x(), area.right() + 1 - size.width()),
            std::min(position.y(), area.bottom() + 1 - size.height())};
}

TMInfo::TMInfo(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("MInfo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(100.0 / 255.0);
    resize(284, 55);
    Label4 = Line("Label4", this);
    Label3 = Line("Label3", this);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Label4);
    layout->addWidget(Label3, 1);
    const QRect area = WorkArea();
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    // The callback is tested at each tick, since it is set after construction or not at all.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (Timer1Tick) Timer1Tick();
    });
    Timer1->start();
}

void TMInfo::KeepInWorkArea() {
    move(KeptInWorkArea(pos(), size(), WorkArea()));
}

void TMInfo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (menu_ != nullptr) menu_->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The pressed point stays under the cursor: pressed at (40, 10) and dragged to (500, 300) on
    // the screen, the window moves to (460, 290).
    DragOffset = event->position().toPoint();
    MoveCount = 0;
    Dragging = true;
}

void TMInfo::mouseMoveEvent(QMouseEvent* event) {
    if (!Dragging) return;
    // Moves with a modifier key held count too, although they do not shift the window.
    ++MoveCount;
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        move(event->globalPosition().toPoint() - DragOffset);
}

void TMInfo::mouseReleaseEvent(QMouseEvent* event) {
    Dragging = false;
    // Ten counted moves still make a click, eleven a drag.
    if (MoveCount < kTickerClickMoves && event->button() == Qt::LeftButton && Clicked) Clicked();
}

// Closing a ticker that is shown also empties the shared entries; closing a hidden one leaves
// them. The lock is released before the base class handles the event.
void TMInfo::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        LockGuard guard(TickerItemsLock);
        TickerItems.Clear();
    }
    QWidget::closeEvent(event);
}

} // namespace zora
