#pragma once
// A read-only text view whose web and mail addresses are links: a click on
// one is handed to the owner (UrlClicked), never followed by the view itself,
// and the view loads nothing, neither pictures nor pages.

#include <QTextBrowser>

namespace zora {

class UrlTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit UrlTextView(QWidget* parent = nullptr);

    // Shows plain text; "http://", "https://", "ftp://", "www." and "mailto:"
    // addresses become links.
    void ShowText(const QString& text);
    // The text shown, without the links' markup.
    QString Text() const { return toPlainText(); }

signals:
    void UrlClicked(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// The text as HTML with its addresses as links (for tests and other views).
QString LinkedTextHtml(const QString& text);

} // namespace zora
