#pragma once
// The message list's rows as two-line cards, in the layouts with one wide
// column: name and date above, subject and size below in a lighter colour,
// the row's icons at the sides and a line under each card.

#include <QStyledItemDelegate>

namespace zora {

class MessageCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of a card (the row pictures' height).
    void SetRowHeight(int height) { rowHeight_ = height; }
    int RowHeight() const { return rowHeight_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int rowHeight_ = 38;
};

} // namespace zora
