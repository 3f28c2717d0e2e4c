/*
 * Turns the web and mail addresses of a plain text into links and reports a chosen one as a
 * signal. FindTextLinks finds and trims the addresses, LinkedTextHtml escapes the text and wraps
 * them in anchors, and ShowText hands the result to the browser. A mouse press then reads the
 * address back from the anchor under the pointer.
 */
#include "platform/ui/url_text_view.h"

#include <QMouseEvent>
#include <QRegularExpression>

namespace zora {

namespace {

// The look-behind keeps an address from starting inside a word, a path or another address:
// "awww.b.org" gives no match. The pattern is built once, on first use.
const QRegularExpression& UrlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@.\-/])(?:(?:https?|ftp)://|www\.|mailto:)[^\s<>"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool IsTrailingPunctuation(QChar c) {
    return QStringLiteral(".,;:!?").contains(c);
}

// A closing bracket at the end that the address does not open itself.
bool IsUnmatchedClose(const QString& link) {
    // Needs a link that is not empty, which the trimming loop tests first.
    const QChar last = link.back();
    const QChar open = last == QLatin1Char(')')   ? QLatin1Char('(')
                       : last == QLatin1Char(']') ? QLatin1Char('[')
                                                  : QChar();
    if (open.isNull()) return false;
    return link.count(open) < link.count(last);
}

bool IsOnlyTheStart(const QString& link) {
    static const QRegularExpression start(QStringLiteral(R"(^(?:(?:https?|ftp)://|www\.|mailto:)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return start.match(link).hasMatch();
}

} // namespace

QList<TextLink> FindTextLinks(const QString& text) {
    QList<TextLink> links;
    for (auto it = UrlPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString link = m.captured();
        while (!link.isEmpty() && (IsTrailingPunctuation(link.back()) || IsUnmatchedClose(link)))
            link.chop(1);
        if (link.isEmpty() || IsOnlyTheStart(link)) continue;
        QString target = link;
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            target.prepend(QStringLiteral("http://"));
        links.append({m.capturedStart(), link.size(), QUrl(target)});
    }
    return links;
}

QString LinkedTextHtml(const QString& text) {
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    qsizetype at = 0;
    for (const TextLink& link : FindTextLinks(text)) {
        // The text between links is escaped too, so that a "<" in it is shown and not read as
        // markup. This relies on the links being in order and not overlapping.
        html += text.mid(at, link.start - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"") + link.target.toString(QUrl::FullyEncoded).toHtmlEscaped() +
                QStringLiteral("\">") + text.mid(link.start, link.length).toHtmlEscaped() +
                QStringLiteral("</a>");
        at = link.start + link.length;
    }
    html += text.mid(at).toHtmlEscaped() + QStringLiteral("</div>");
    return html;
}

UrlTextView::UrlTextView(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    // With both switched off the browser only emits anchorClicked and does not navigate.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // A link chosen by the keyboard (Tab to it, Enter); the mouse reports on its press.
    connect(this, &QTextBrowser::anchorClicked, this, &UrlTextView::UrlClicked);
}

void UrlTextView::ShowText(const QString& text) {
    setHtml(LinkedTextHtml(text));
}

// An empty answer for whatever is asked keeps pictures and pages named in the HTML from being
// loaded.
QVariant UrlTextView::loadResource(int, const QUrl&) {
    return {};
}

void UrlTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The base class does not see this press, so it neither starts a selection nor handles the
        // anchor itself.
        if (const QString href = anchorAt(event->position().toPoint()); !href.isEmpty()) {
            event->accept();
            emit UrlClicked(QUrl(href));
            return;
        }
    }
    QTextBrowser::mousePressEvent(event);
}

void UrlTextView::mouseReleaseEvent(QMouseEvent* event) {
    // The press on a link reported it; the release would report it again.
    if (event->button() == Qt::LeftButton && !anchorAt(event->position().toPoint()).isEmpty()) {
        event->accept();
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

} // namespace zora
