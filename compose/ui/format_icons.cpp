/*
 * Draws each toolbar picture with a QPainter on a transparent 16 by 16 pixmap and returns it as an
 * icon. DrawnFormatIcon sets up a common dark pen, then the chosen case draws with it or replaces
 * it; the two arrows and the three alignments share helpers.
 */
#include "compose/ui/format_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zora {

namespace {

constexpr int kSize = 16;

void Lines(QPainter& p, Qt::Alignment side) {
    const int widths[] = {12, 8, 12, 8};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = side == Qt::AlignLeft ? 2 : side == Qt::AlignRight ? 14 - w : 8 - w / 2;
        p.drawLine(x, 3 + i * 3, x + w, 3 + i * 3);
    }
}

// The two directions mirror each other about x = 8, so a point at x in one lies at 16 - x in the
// other: the curve starts at 13 or at 3.
void Arrow(QPainter& p, bool back) {
    QPainterPath path;
    if (back) {
        path.moveTo(13, 12);
        path.cubicTo(13, 5, 6, 4, 4, 8);
    } else {
        path.moveTo(3, 12);
        path.cubicTo(3, 5, 10, 4, 12, 8);
    }
    p.drawPath(path);
    const int tipX = back ? 4 : 12;
    const QPolygonF head(
        {QPointF(tipX, 10.5), QPointF(tipX + (back ? -1.5 : 1.5), 5), QPointF(tipX + (back ? 4 : -4), 8)});
    // Set only after the curve is drawn, since drawPath would fill the curve's area with this
    // brush as well.
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
}

} // namespace

QIcon DrawnFormatIcon(FormatIcon icon) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    switch (icon) {
    case FormatIcon::Undo:
        Arrow(p, true);
        break;
    case FormatIcon::Redo:
        Arrow(p, false);
        break;
    case FormatIcon::AlignLeft:
        Lines(p, Qt::AlignLeft);
        break;
    case FormatIcon::AlignCenter:
        Lines(p, Qt::AlignHCenter);
        break;
    case FormatIcon::AlignRight:
        Lines(p, Qt::AlignRight);
        break;
    case FormatIcon::TextColor: {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        // The letter keeps to the upper 12 rows, leaving rows 12 to 14 for the colour bar.
        p.drawText(QRect(0, 0, kSize, 12), Qt::AlignCenter, QStringLiteral("A"));
        p.fillRect(2, 12, 12, 3, QColor(210, 30, 30));
        break;
    }
    case FormatIcon::Picture:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(200, 225, 255));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(60, 150, 60));
        p.drawPolygon(
            QPolygonF({QPointF(2, 13), QPointF(7, 7), QPointF(10, 10), QPointF(12, 8), QPointF(14, 13)}));
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
        break;
    case FormatIcon::Page:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 250, 235));
        p.drawPolygon(QPolygonF(
            {QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5), QPointF(13, 14.5), QPointF(3, 14.5)}));
        p.fillRect(QRectF(5, 7, 6, 5), QColor(150, 190, 240));
        break;
    case FormatIcon::Link:
        p.setPen(QPen(QColor(30, 80, 180), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 5.5, 7, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(7.5, 5.5, 7, 5), 2.5, 2.5);
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace zora
