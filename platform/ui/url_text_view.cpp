#include "platform/ui/url_text_view.h"

#include <QRegularExpression>

namespace zora {

namespace {

// An address runs to the next blank, quote or angle bracket; a final
// punctuation mark belongs to the sentence.
const QRegularExpression& UrlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:(?:https?|ftp)://|www\.|mailto:)[^\s<>"']*[^\s<>"'.,;:!?)\]])"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString LinkedTextHtml(const QString& text) {
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    qsizetype at = 0;
    for (auto it = UrlPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString shown = m.captured();
        QString target = shown;
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            target.prepend(QStringLiteral("http://"));
        html += QStringLiteral("<a href=\"") + QUrl(target).toString(QUrl::FullyEncoded).toHtmlEscaped() +
                QStringLiteral("\">") + shown.toHtmlEscaped() + QStringLiteral("</a>");
        at = m.capturedEnd();
    }
    html += text.mid(at).toHtmlEscaped() + QStringLiteral("</div>");
    return html;
}

UrlTextView::UrlTextView(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, &UrlTextView::UrlClicked);
}

void UrlTextView::ShowText(const QString& text) {
    setHtml(LinkedTextHtml(text));
}

QVariant UrlTextView::loadResource(int, const QUrl&) {
    return {};
}

} // namespace zora
