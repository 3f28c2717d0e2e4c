#include "mainwindow/ui/ticker_window.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/ui/screen_fit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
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
    return label;
}

} // namespace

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
}

void TMInfo::KeepInWorkArea() {
    KeepInsideScreen(*this);
}

void TMInfo::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        LockGuard guard(TickerItemsLock);
        TickerItems.Clear();
    }
    QWidget::closeEvent(event);
}

} // namespace zora
