/*
 * Paints a month as a grid of day cells with item boxes and turns mouse clicks and mail drops into
 * signals. Painting and hit testing both work from Layout() and ItemHeightInUse(), so a point is
 * matched to the boxes as they were drawn. The item height depends on the font height that
 * paintEvent records. A press or double click stores its hit in lastHit_, and the click signals
 * report that hit.
 */
#include "calendar/ui/month_grid.h"

#include "calendar/calendar_days.h"
#include "calendar/reminders.h"
#include "core/date_format.h"
#include "store/ui/folder_tree_view.h"

#include <QDragEnterEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>

namespace zora {

namespace {

QRect ToQRect(const GridRect& r) {
    // GridRect excludes its right and bottom edges while QRect's corner points are included: Left
    // 0 and Right 10 cover pixels 0 to 9.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// A filled rectangle whose outline runs along its inside edge.
void DrawBox(QPainter& p, const GridRect& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    // A one-pixel outline reaches one pixel past the given width and height, so both are reduced:
    // a box 10 wide is drawn with 9 and ends on its tenth pixel.
    p.drawRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
}

} // namespace

TZCCalendar::TZCCalendar(QWidget* parent) : QFrame(parent), month_(CalendarNow()) {
    // Qt no longer clears the background, so paintEvent has to cover the whole widget; its
    // fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

void TZCCalendar::SetItems(const StringList& items) {
    items_ = items;
    update();
}

void TZCCalendar::SetMonth(double month) {
    month_ = month;
    update();
}

MonthGridLayout TZCCalendar::Layout() const {
    return LayoutMonthGrid(month_, width(), height());
}

long TZCCalendar::GetItemAtPos(int x, int y) const {
    // Index is the item's first line in items_. A hit on a cell outside its item boxes has a day
    // but no item, so it gives -1 here.
    const std::optional<GridHit> hit = HitGrid(Layout(), items_, ItemHeightInUse(), x, y);
    return hit && hit->Item ? hit->Index : -1;
}

double TZCCalendar::GetDayAtPos(int x, int y) const {
    const std::optional<GridHit> hit = HitGrid(Layout(), items_, ItemHeightInUse(), x, y);
    return hit ? hit->Day : -1.0;
}

void TZCCalendar::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.fillRect(rect(), Color);
    // The panel's raised frame.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);

    const int flags =
        static_cast<int>(TextAlignment) | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine;
    QFont bold = font();
    bold.setBold(true);
    // Kept for hit testing, which runs outside painting. Until the first paint the height is 0.
    fontHeight_ = QFontInfo(font()).pixelSize();
    const int h = ItemHeightInUse();
    const double today = WholeDay(CalendarNow());
    for (const GridCell& cell : Layout().Cells) {
        QColor margin = WeekdayMaringColor, label = GeneralFontColor;
        // Tested before the Sunday column, so a Sunday that is today gets today's colours.
        if (cell.Day == today) {
            margin = TodayMarginColor;
            label = TodayFontColor;
        } else if (cell.Column == 6) {
            margin = SundayMarginColor;
            label = SundayFontColor;
        }
        const auto drawCell = [&](const QColor& fill) {
            p.setPen(margin);
            p.setBrush(fill);
            DrawBox(p, cell.Cell);
            p.setFont(bold);
            p.setPen(label);
            p.drawText(ToQRect(cell.Label), flags,
                       QString::fromStdString(FormatDateByOption(cell.Day, DateStyle)));
        };
        drawCell(DayBackgroundColor);
        const std::vector<long> dayItems = ItemsOfDay(items_, cell.Day);
        // The second fill covers the date label too, which is why drawCell draws box and label
        // together.
        if (!dayItems.empty()) drawCell(DayBackgroundColor2);
        // n counts the boxes within the cell from 1, while index points into items_; the caption
        // is the line after the item's first.
        int n = 0;
        for (const long index : dayItems) {
            ++n;
            p.setPen(ItemMarginColor);
            p.setBrush(ItemColor);
            DrawBox(p, ItemBox(cell, n, h));
            p.setFont(font());
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(ToQRect(ItemCaption(cell, n, h)), flags,
                       QString::fromUtf8(items_[static_cast<std::size_t>(index) + 1]));
        }
    }
}

void TZCCalendar::NoteHit(const QPoint& at) {
    // An empty spot hits nothing: a click there must not report the previous hit again.
    lastHit_ = HitGrid(Layout(), items_, ItemHeightInUse(), at.x(), at.y());
}

void TZCCalendar::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    releaseOfDoubleClick_ = false;
    NoteHit(event->position().toPoint());
}

// MouseUp goes out for every button and place. OnCalendar needs the left button and a release
// inside the widget, and it reports the pressed spot, even if the pointer has moved to another day
// since.
void TZCCalendar::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    emit MouseUp(event->button(), event->position().toPoint());
    if (event->button() != Qt::LeftButton || releaseOfDoubleClick_) return;
    if (lastHit_ && rect().contains(event->position().toPoint()))
        emit OnCalendar(lastHit_->Item, lastHit_->Day, lastHit_->Index);
}

void TZCCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    // Qt sends press, release, double click, release. The first release has already emitted
    // OnCalendar; this flag keeps the second from emitting it again, and the next press clears it.
    releaseOfDoubleClick_ = true;
    NoteHit(event->position().toPoint());
    if (event->button() == Qt::LeftButton && lastHit_)
        emit OnDblCalendar(lastHit_->Item, lastHit_->Day, lastHit_->Index);
}

void TZCCalendar::dragEnterEvent(QDragEnterEvent* event) {
    if (IsMailRowsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TZCCalendar::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint at = event->position().toPoint();
    // dragEnterEvent accepts mail rows anywhere on the widget, so the check for a day is made here
    // on each move and once more at the drop.
    if (IsMailRowsDrag(event->mimeData()) && GetDayAtPos(at.x(), at.y()) != -1.0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TZCCalendar::dropEvent(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    const double day = GetDayAtPos(at.x(), at.y());
    if (!IsMailRowsDrag(event->mimeData()) || day == -1.0) {
        event->ignore();
        return;
    }
    // The mails stay in their folder.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit MailsDropped(day);
}

} // namespace zora
