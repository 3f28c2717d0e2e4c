#pragma once
// The viewer window of a stored mail or a mail file: its header, a toolbar
// that answers it, its body in the browser control (HTML) or the URL-aware
// text view (plain text), and its attachments. Links never open inside: the
// browser control hands them over and they open outside, where the mail's
// folder allows links.

#include "store/mail_records.h"

#include <functional>
#include <string>

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;

namespace zora {

class MailBrowser;
class UrlTextView;

// What the viewers need of the main window, which sets these when it is made
// (the viewers cannot reach its windows themselves). Unset: the folder
// chooser is never shown and nothing is refilled.
struct ViewerHooks {
    // The folder chooser; the chosen folder, empty when it was cancelled.
    std::function<std::string(QWidget* owner)> ChooseFolder;
    // A mail left this folder (moved or removed): the message list follows.
    std::function<void(const std::string& folder)> MailLeftFolder;
    // The print command: the mail shown in the main window's preview.
    std::function<void()> Print;
};
extern ViewerHooks ViewerMainWindowHooks;

class TZViewer : public QWidget {
public:
    explicit TZViewer(QWidget* parent = nullptr);

    QLabel* Label2;    // from
    QLabel* Label6;    // to
    QLabel* TntLabel1; // cc
    QLabel* Label8;    // subject
    QToolButton *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton4, *ToolButton9, *ToolButton5,
        *ToolButton10;
    MailBrowser* EmbeddedWB1;
    UrlTextView* RichEdit1;
    // Attachments: caption the file name; Qt::UserRole the path of a mail
    // file's attachment, the listed name of a stored mail's.
    QListWidget* ListView1;
    QMenu* PopupMenu1; // "Save", "Execute" of the attachment list
    QAction *Save1, *Execute1;

    // Captions and hints from the language texts.

    // Fills the header and the attachment list from ViewedMail and shows
    // ViewFile: as a page in the browser (remote content only when
    // allowed), or as text in the text view.
    void ShowViewedMail(bool asPage, bool remoteAllowed);

    // Delete: the shown mail into its account's deleted items; in a
    // deleted-items folder removed for good, after the question when the
    // options ask it. Then the viewer closes.
    void ToolButton5Click();
    // The selected attachments into a folder the user chooses, each under a
    // name of its own there: an existing file is never overwritten.
    void Save1Click();
    // The selected attachments opened in the desktop's program for their
    // type, each from a copy in the profile's "temp" folder that is not
    // executable; a type of the warn list asks first (No stops them all). A
    // mail (".eml") opens in a viewer.
    void Execute1Click();

    TMailFile ViewedMail;      // the shown mail's header fields
    std::string ViewFile;      // the page or text file shown
    std::string OutsideFileId; // "ASDFASDF" for a message file, empty for a stored mail
    int SlotIndex = -1;        // its place in ViewerWindows

private:
    QLabel* captions_[4]; // "From:", "To:", "Cc:", "Subject:"
    void Answer(int mode);
    // The file of a selected attachment inside the temp folder; empty when
    // it could not be written.
    std::string AttachmentInTemp(const QListWidgetItem& item);
    void OpenLink(const QUrl& url);
};

extern TZViewer* ZViewer;

} // namespace zora
