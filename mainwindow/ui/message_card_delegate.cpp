/*
 * Paints a row of the message list as a two-line card. The paint method takes the MessageRow
 * straight from the model, lets helpers supply texts, colours and geometry, and then draws in a
 * fixed order in which later parts cover earlier ones. The font is settled before the geometry,
 * because the measured width of the date decides how much room the name has. Row heights come from
 * one stored number, so no row is measured for its size.
 */
#include "mainwindow/ui/message_card_delegate.h"

#include "core/day_count.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/message_card.h"
#include "mainwindow/ui/message_list_model.h"

#include <QPainter>

namespace zora {

namespace {
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect ToQt(const CardRect& r) {
    // CardRect excludes its right and bottom edges while QRect's corner points are included: Left
    // 0 and Right 10 become the pixels 0 to 9, still 10 wide.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// A card's text on one line from the rectangle's top left; it may reach into
// the gap below, and across it is already cut to fit.
void MessageListDrawText(QPainter& painter, const QString& text, const QRect& rect) {
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

struct CardColors {
    QColor Font, Back;
};

// The colour rule's colours, then those of the row's state.
CardColors ColorsOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QPalette& p = option.palette;
    const QVariant font = index.data(Qt::ForegroundRole), back = index.data(Qt::BackgroundRole);
    // An invalid value from the model means that no rule colours the row, so the palette's own
    // colour stands in, separately for font and background.
    CardColors c{font.isValid() ? font.value<QColor>() : p.color(QPalette::Text),
                 back.isValid() ? back.value<QColor>() : p.color(QPalette::Base)};
    const bool focused = option.widget != nullptr && option.widget->hasFocus();
    if (!(option.state & QStyle::State_Enabled) || ((option.state & QStyle::State_Selected) && !focused))
        c = {p.color(QPalette::Inactive, QPalette::HighlightedText),
             p.color(QPalette::Inactive, QPalette::Highlight)};
    else if (option.state & QStyle::State_Selected)
        c = {p.color(QPalette::Active, QPalette::HighlightedText),
             p.color(QPalette::Active, QPalette::Highlight)};
    return c;
}
} // namespace

QSize MessageCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight_};
}

void MessageCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    // The cast gives null for any other model, a proxy included, and nothing is painted then.
    if (model == nullptr || index.column() != 0) return; // the card spans the row's only column
    const MessageRow& row = model->Row(index.row());
    const CardTexts texts = CardTextsOf(row, ShowingSentFolder, NowDayCount());
    const CardColors colors = ColorsOf(option, index);

    QFont font = option.font;
    // Only the three styles are copied: the model's font says nothing about family or size, which
    // stay those of the view.
    if (const QVariant styled = index.data(Qt::FontRole); styled.isValid()) {
        const QFont styles = styled.value<QFont>();
        font.setBold(styles.bold());
        font.setUnderline(styles.underline());
        font.setStrikeOut(styles.strikeOut());
    }
    const QFontMetrics metrics(font);
    const QString date = Text(texts.Date);
    const QRect r = option.rect;
    // The metrics must belong to the styled font, as a bold date is wider. Adding 1 turns QRect's
    // included edge into CardRect's excluded one: right() 99 becomes 100.
    const CardGeometry g =
        CardGeometryOf({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, metrics.horizontalAdvance(date));
    const auto measure = [&](std::string_view s) { return metrics.horizontalAdvance(Text(s)); };

    painter->save();
    painter->fillRect(r, colors.Back);
    painter->setFont(font);
    painter->setPen(colors.Font);
    MessageListDrawText(*painter, Text(FittedCardText(texts.Name, g.TextWidth(), measure)), ToQt(g.Name));
    // Wipes whatever of the name reaches into the date's area, so it has to stand between the two
    // texts.
    painter->fillRect(ToQt(g.Date), colors.Back);
    MessageListDrawText(*painter, date, ToQt(g.Date));

    // The mask drops the alpha byte that rgb() carries: opaque black, 0xFF000000, becomes 0.
    painter->setPen(
        QColor::fromRgb(CardSecondLineColor(colors.Font.rgb() & 0xFFFFFFu, colors.Back.rgb() & 0xFFFFFFu)));
    MessageListDrawText(*painter, Text(texts.Size), ToQt(g.Size));
    MessageListDrawText(*painter, Text(FittedCardText(texts.Subject, g.TextWidth(), measure)),
                        ToQt(g.Subject));

    const QList<QPixmap>& images = model->Images();
    const auto draw = [&](const CardPoint& at, int image) {
        // Numbers outside the list draw nothing, which also covers a model that has no images yet.
        if (image >= 0 && image < images.size()) painter->drawPixmap(at.X, at.Y, images[image]);
    };
    // The row's value only tells whether there is a picture; the one drawn is the constant
    // AttachmentImage.
    if (row.AttachmentImage >= 0) draw(g.AttachmentImage, AttachmentImage);
    draw(g.PriorityImage, row.PriorityImage);
    painter->fillRect(ToQt(g.BottomLine), Qt::black);
    draw(g.ItemImage, CardItemImage(row));
    // The view uses the same painter for its next rows, so pen and font must not leak out.
    painter->restore();
}

} // namespace zora
