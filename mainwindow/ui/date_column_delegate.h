#pragma once
// The message list's Date column: where the whole date and time do not fit
// the column, the time is shown without its seconds, so that the column's
// width still shows the hour and minute; narrower still, the view elides.

#include <QStyledItemDelegate>

class QFontMetrics;

namespace zora {

class DateColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as shown in `width` pixels.
    static QString FittedText(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace zora
