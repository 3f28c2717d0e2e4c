/*
 * Shortens a caption before the style gets to draw it. ShownCaption and paintSection both fill a
 * style option and pass it through Elided, so the caption reported for a width is the one painted
 * at that width.
 */
#include "mainwindow/ui/eliding_header.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace zora {

ElidingHeader::ElidingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // As the tree view's own header.
    setSectionsMovable(true);
    setStretchLastSection(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
}

QString ElidingHeader::Elided(const QStyleOptionHeader& option, int width) const {
    // The margin counts on both sides: with 4 pixels each, a section of 100 leaves 92 for the
    // caption.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    return option.fontMetrics.elidedText(option.text, textElideMode(), width - margins);
}

QString ElidingHeader::ShownCaption(int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    return Elided(option, sectionSize(logicalIndex));
}

void ElidingHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    option.text = Elided(option, rect.width());
    // Patterned brushes are aligned to the section's corner while the style draws. The old origin
    // is put back because the same painter goes on to other sections.
    const QPointF origin = painter->brushOrigin();
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}

} // namespace zora
