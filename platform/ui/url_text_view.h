#pragma once
// A read-only text view whose web and mail addresses are links: a press of
// the left mouse button on one hands it to the owner (UrlClicked), never
// followed by the view itself; other buttons only select. The view loads
// nothing, neither pictures nor pages.

#include <QList>
#include <QTextBrowser>
#include <QUrl>

namespace zora {

class UrlTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit UrlTextView(QWidget* parent = nullptr);

    // Shows plain text; "http://", "https://", "ftp://", "www." and "mailto:"
    // addresses become links (FindTextLinks).
    void ShowText(const QString& text);
    // The text shown, without the links' markup.
    QString Text() const { return toPlainText(); }

signals:
    void UrlClicked(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An address found in a text: where it stands and where it leads ("www."
// addresses lead to "http://www.").
struct TextLink {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl target;
};

// The addresses of the text, in order. An address starts at a word's start
// and runs to the next blank, quote or angle bracket; punctuation at its end
// belongs to the sentence, and so does a closing bracket that no opening one
// inside the address matches ("(see http://a.org/x)" ends before ")",
// "http://a.org/F_(b)" keeps it).
QList<TextLink> FindTextLinks(const QString& text);

// The text as HTML with its addresses as links (for tests and other views).
QString LinkedTextHtml(const QString& text);

} // namespace zora
