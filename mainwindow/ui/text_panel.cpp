/*
 * Draws a list of lines that moves upwards without end. A timer tick advances the scroll position
 * and repaints at once; the paint event has Frame build a full picture from that position and
 * copies it to the panel. Items, font and step can change at any time, as the next frame reads
 * them afresh.
 */
#include "mainwindow/ui/text_panel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace zora {

void TextScroll::Tick(int step, int lineHeight, int itemCount) {
    PixelOffset -= step;
    // With a line height of 15 and a step of 4, an offset of -12 becomes -16, then -1 with the
    // next item on top. Of 5 items, item 4 is followed by item 0.
    if (lineHeight > 0 && -PixelOffset >= lineHeight) {
        PixelOffset += lineHeight;
        TopItem = itemCount > 0 ? (TopItem + 1) % itemCount : 0;
    }
}

TTextPanel::TTextPanel(QWidget* parent) : QFrame(parent), timer_(new QTimer(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    timer_->setInterval(30);
    connect(timer_, &QTimer::timeout, this, &TTextPanel::TimerTick);
    timer_->start();
}

// The scroll position is kept: after a shorter list the modulo in Tick and Frame brings TopItem
// back into range.
void TTextPanel::SetItems(const StringList& items) {
    items_ = items;
    update();
}

void TTextPanel::SetTextFont(const QFont& font) {
    font_ = font;
    update();
}

void TTextPanel::SetEnableTimer(bool on) {
    if (on)
        timer_->start();
    else
        timer_->stop();
}

bool TTextPanel::EnableTimer() const {
    return timer_->isActive();
}

void TTextPanel::SetInterval(int milliseconds) {
    timer_->setInterval(milliseconds);
}

int TTextPanel::Interval() const {
    return timer_->interval();
}

void TTextPanel::TimerTick() {
    if (!isVisible()) return;
    scroll_.Tick(StepSize, QFontMetrics(font_).height(), static_cast<int>(items_.Count()));
    repaint();
}

QPixmap TTextPanel::Frame() {
    QPixmap frame(size());
    frame.fill(palette().color(QPalette::Window));
    QPainter painter(&frame);
    painter.setFont(font_);
    const int lineHeight = QFontMetrics(font_).height();
    const int visible = lineHeight > 0 ? height() / lineHeight : 0;
    const int count = static_cast<int>(items_.Count());
    QRect line(3, scroll_.PixelOffset, width() - 6, lineHeight);
    // One line more than fits is drawn because the top one may be partly out: height 50 and line
    // height 15 give 3 whole lines, so 4 are drawn. A short list repeats within the frame.
    for (int k = 1; k <= visible + 1 && count > 0; ++k) {
        const std::string& item = items_[static_cast<std::size_t>((scroll_.TopItem + k) % count)];
        painter.drawText(line, static_cast<int>(TextAlignment | Qt::AlignVCenter | Qt::TextExpandTabs),
                         QString::fromStdString(item));
        line.translate(0, lineHeight);
    }
    // A pixmap takes one painter at a time, so this one ends before the border's begins.
    painter.end();
    QPainter border(&frame); // the bevel over the lines, as the panel draws it
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &border, this);
    return frame;
}

void TTextPanel::paintEvent(QPaintEvent*) {
    if (!items_.Empty() || shown_.isNull()) shown_ = Frame();
    QPainter(this).drawPixmap(0, 0, shown_);
}

} // namespace zora
