/*
 * Shortens a date cell's text in the style option that the base class has filled, so the model's
 * own data keeps its seconds.
 */
#include "mainwindow/ui/date_column_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>

namespace zora {

QString DateColumnDelegate::FittedText(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    // Turns "9:05:33" into "9:05" and leaves the text around it alone. Text without such a time
    // comes back unchanged, even if it is too wide.
    static const QRegularExpression seconds(QStringLiteral("(\\d{1,2}:\\d{2}):\\d{2}"));
    QString shorter = text;
    return shorter.replace(seconds, QStringLiteral("\\1"));
}

void DateColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QWidget* view = option->widget;
    const QStyle* style = view != nullptr ? view->style() : QApplication::style();
    // The margin the item view keeps on each side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a margin of 3, a cell 100 pixels wide leaves 94 for the text.
    option->text = FittedText(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

} // namespace zora
