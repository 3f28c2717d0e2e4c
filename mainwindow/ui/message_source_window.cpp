/*
 * Shows a mail's stored text in a window that does not wrap its lines. The constructor builds the
 * controls once. Each ShowSource call then replaces caption and text and brings the window
 * forward, so one instance can serve mail after mail.
 */
#include "mainwindow/ui/message_source_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace zora {

TForm23* Form23 = nullptr;

TForm23::TForm23(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Sourcecode"));
    resize(590, 343);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void TForm23::ShowSource(const std::string& subject, const std::string& text) {
    setWindowTitle(QString::fromStdString(subject));
    // Stateless makes a sequence cut off at the very end count as an error, instead of being kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString shown = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // One bad byte switches the whole text to Latin-1, where every byte has a character: a lone E9
    // shows as é.
    if (utf8.hasError()) shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    Memo1->setPlainText(shown);
    show();
    raise();
}

} // namespace zora
