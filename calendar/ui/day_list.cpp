/*
 * Gives the day lists their input and their look. DayList turns a double click or a mail drop into
 * a signal that carries at most a row number, asking IsMailRowsDrag at each stage of a drag.
 * DayLineDelegate draws a row from its kHourLineRole value, so whoever fills the list has to set
 * that on every row; an unset one counts as an entry line.
 */
#include "calendar/ui/day_list.h"

#include "store/ui/folder_tree_view.h"

#include <QDropEvent>
#include <QPainter>

namespace zora {

namespace {
constexpr int kLineHeight = 18;
}

DayList::DayList(QWidget* parent) : QListWidget(parent) {
    // Lets Qt measure one row and reuse the result, which fits DayLineDelegate's fixed height.
    setUniformItemSizes(true);
}

void DayList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

void DayList::dragEnterEvent(QDragEnterEvent* event) {
    if (IsMailRowsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DayList::dragMoveEvent(QDragMoveEvent* event) {
    if (IsMailRowsDrag(event->mimeData())) {
        event->acceptProposedAction();
        viewport()->update();
    } else {
        event->ignore();
    }
}

void DayList::dropEvent(QDropEvent* event) {
    if (!IsMailRowsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Forced to a copy, because a move would invite the source to remove the dragged rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QModelIndex at = indexAt(event->position().toPoint());
    emit MailsDropped(at.isValid() ? at.row() : -1);
}

void DayLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool hour = index.data(kHourLineRole).toBool();
    QRect r = option.rect.adjusted(1, 1, -1, -1);
    QFont font = option.font;
    QColor background, text;
    if (selected) {
        background = option.palette.color(QPalette::Highlight);
        text = option.palette.color(QPalette::HighlightedText);
    } else {
        background = hour ? QColor(248, 248, 248) : QColor(235, 235, 235);
        text = Qt::black;
        font.setPointSize(hour ? 11 : 10);
    }
    // The painter is shared by the rows, so its state is put back at the end. Base fills the whole
    // row and the band is one pixel smaller on each side: 18 pixels high leaves 16.
    painter->save();
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    painter->fillRect(r, background);
    painter->setFont(font);
    painter->setPen(text);
    r.adjust(2, 0, -2, 0);
    const Qt::Alignment side = option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter->drawText(r, static_cast<int>(side | Qt::AlignVCenter | Qt::TextSingleLine),
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize DayLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kLineHeight};
}

} // namespace zora
