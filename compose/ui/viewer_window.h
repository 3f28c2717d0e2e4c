#pragma once
// The viewer window of a stored mail or a mail file: its header, a toolbar
// that answers it, its body in the browser control (HTML) or the URL-aware
// text view (plain text), and its attachments. Links never open inside: the
// browser control hands them over and they open outside, where the mail's
// folder allows links.

#include "store/mail_records.h"

#include <string>

#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

namespace zora {

class MailBrowser;
class UrlTextView;

class TZViewer : public QWidget {
public:
    explicit TZViewer(QWidget* parent = nullptr);

    QLabel* Label2;    // from
    QLabel* Label6;    // to
    QLabel* TntLabel1; // cc
    QLabel* Label8;    // subject
    QToolButton *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton4, *ToolButton9, *ToolButton10;
    MailBrowser* EmbeddedWB1;
    UrlTextView* RichEdit1;
    QListWidget* ListView1; // attachments: caption the file name, Qt::UserRole the path

    // Fills the header and the attachment list from ViewedMail and shows
    // ViewFile: as a page in the browser (remote content only when
    // allowed), or as text in the text view.
    void ShowViewedMail(bool asPage, bool remoteAllowed);

    TMailFile ViewedMail;      // the shown mail's header fields
    std::string ViewFile;      // the page or text file shown
    std::string OutsideFileId; // "ASDFASDF" for a message file, empty for a stored mail
    int SlotIndex = -1;        // its place in ViewerWindows

private:
    void Answer(int mode);
    void OpenLink(const QUrl& url);
};

extern TZViewer* ZViewer;

} // namespace zora
