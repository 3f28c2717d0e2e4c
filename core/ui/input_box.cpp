/*
 * Builds the input dialog in code and runs it through Modal(). Positions are mostly dialog units,
 * a quarter of the average letter width across and an eighth of the font height down, so the
 * layout grows with the font. InputQueryBox calls RunInputDialog on a copy of the default text and
 * hands the result over after OK.
 */
#include "core/ui/input_box.h"

#include "core/ui/modal_windows.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zora {

namespace {

constexpr int kMaxInputLength = 255;

// a * b / c rounded half away from zero, as the dialog-unit arithmetic does.
int MulDiv(int a, int b, int c) {
    // With a letter width of 7, 50 units are (350 + 2) / 4 = 88 pixels, from 87.5.
    return (a * b + c / 2) / c;
}

} // namespace

QSize GetAverageCharSize(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

bool RunInputDialog(const QString& caption, const QString& prompt, const QString& cancelCaption,
                    const QString& okCaption, QString& text) {
    // Lives on the stack and owns the child widgets, which are deleted with it.
    QDialog form;
    form.setObjectName(QStringLiteral("InputQuery"));
    form.setWindowTitle(caption);
    const QSize units = GetAverageCharSize(QFontMetrics(form.font()));
    const int x = units.width();
    const int y = units.height();

    auto* label = new QLabel(prompt, &form);
    label->setWordWrap(true);
    const int maxWidth = MulDiv(164, x, 4);
    const int labelWidth = std::min(maxWidth, label->sizeHint().width());
    // The height is asked for after word wrap is on and the width is known, so a long prompt gets
    // the lines it needs.
    label->setGeometry(MulDiv(8, x, 4), MulDiv(8, y, 8), labelWidth, label->heightForWidth(labelWidth));

    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    // Set before the text, so a longer default is cut to the limit.
    edit->setMaxLength(kMaxInputLength);
    edit->setText(text);
    edit->selectAll();
    // bottom() is the last row inside the rectangle, so + 1 gives the first row below it and 5 is
    // the gap.
    edit->setGeometry(label->x(), label->geometry().bottom() + 1 + 5, maxWidth, edit->sizeHint().height());

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    const int buttonWidth = MulDiv(50, x, 4);
    const int buttonHeight = MulDiv(14, y, 8);
    auto* ok = new QPushButton(okCaption, &form);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    // The buttons span units 38 to 88 and 92 to 142 of 180, which centres the pair with a gap of
    // 4.
    ok->setGeometry(MulDiv(38, x, 4), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto* cancel = new QPushButton(cancelCaption, &form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(MulDiv(92, x, 4), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(MulDiv(180, x, 4), buttonTop + buttonHeight + 13);
    edit->setFocus();
    if (Modal().Exec(form) != QDialog::Accepted) return false;
    // Reached after OK alone, so a cancelled dialog leaves the caller's text as it was.
    text = edit->text();
    return true;
}

bool InputQueryBox(const QString& caption, const QString& prompt, const QString& defaultText,
                   QString& value) {
    QString text = defaultText;
    if (!RunInputDialog(caption, prompt, QStringLiteral("Cancel"), QStringLiteral("Ok"), text)) return false;
    value = text;
    return true;
}

} // namespace zora
