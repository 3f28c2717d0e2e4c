#pragma once
// TZCCalendar: the self-drawn month view of the calendar window. One cell a
// day, Monday to Sunday, each labelled with its date and listing its items
// as small boxes. It knows nothing of calendar entries: its owner hands it
// items of three lines (the day as a whole-day number, the caption in UTF-8,
// a line of the owner's) and the month, and hears of clicks through signals.

#include "calendar/month_grid_layout.h"
#include "core/string_list.h"

#include <optional>

#include <QColor>
#include <QFrame>

namespace zora {

class TZCCalendar : public QFrame {
    Q_OBJECT

public:
    explicit TZCCalendar(QWidget* parent = nullptr);

    const StringList& Items() const { return items_; }
    void SetItems(const StringList& items); // copied
    double Month() const { return month_; }
    void SetMonth(double month);

    QColor Color{235, 235, 235};
    QColor TodayFontColor, SundayFontColor, GeneralFontColor;
    QColor TodayMarginColor, SundayMarginColor, WeekdayMaringColor;
    QColor DayBackgroundColor, DayBackgroundColor2, ItemColor, ItemMarginColor;
    int DateStyle = 0; // 0 month.day.year, 1 day.month.year, 2 year.month.day
    Qt::Alignment TextAlignment = Qt::AlignLeft;

    // First-line index of the item box under the point, -1 for none.
    long GetItemAtPos(int x, int y) const;
    // The day of the cell or item box under the point, -1 for none.
    double GetDayAtPos(int x, int y) const;
    MonthGridLayout Layout() const;
    int ItemHeightInUse() const { return ItemHeight(fontHeight_); }

signals:
    void OnCalendar(bool item, double day, long index);
    void OnDblCalendar(bool item, double day, long index);
    void MouseUp(Qt::MouseButton button, QPoint at);
    // Mails of the main window's list dropped on a day.
    void MailsDropped(double day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void NoteHit(const QPoint& at);

    StringList items_;
    int fontHeight_ = 0; // of the last paint
    double month_;
    std::optional<GridHit> lastHit_;
    bool releaseOfDoubleClick_ = false;
};

} // namespace zora
