#pragma once
// A panel that scrolls its lines upwards in an endless loop, a few pixels a
// tick of its own timer. Each frame is drawn off screen and shown in one step.

#include "core/string_list.h"

#include <QFont>
#include <QFrame>
#include <QPixmap>

class QTimer;

namespace zora {

// Where the scrolling stands: the line drawn at the top is item TopItem + 1,
// PixelOffset from 0 down to -(line height - 1) its place.
struct TextScroll {
    int TopItem = 0;
    int PixelOffset = 0;
    // One tick: up by step; a whole line scrolled out makes the next item
    // the top one. At most one line a tick.
    void Tick(int step, int lineHeight, int itemCount);
};

class TTextPanel : public QFrame {
public:
    explicit TTextPanel(QWidget* parent = nullptr);

    void SetItems(const StringList& items);
    const StringList& Items() const { return items_; }
    void SetTextFont(const QFont& font);
    const QFont& TextFont() const { return font_; }
    void SetEnableTimer(bool on);
    bool EnableTimer() const;
    void SetInterval(int milliseconds);
    int Interval() const;
    int StepSize = 1;
    Qt::Alignment TextAlignment = Qt::AlignLeft;
    const TextScroll& Scroll() const { return scroll_; }

    // The timer's tick: only while the panel is visible.
    void TimerTick();
    // The frame as it would be drawn now.
    QPixmap Frame();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StringList items_;
    QFont font_;
    QTimer* timer_;
    TextScroll scroll_;
    QPixmap shown_; // the last frame: an empty list keeps it
};

} // namespace zora
