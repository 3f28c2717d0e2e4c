/*
 * Builds the viewer window and runs its commands on the one mail it holds. ViewedMail, ViewFile
 * and OutsideFileId are set from outside before ShowViewedMail, which copies them into the labels,
 * the attachment list and one of two body views. The buttons and links then read the same fields
 * again, so these must keep describing the mail on screen. A non-empty OutsideFileId marks a mail
 * file, which changes how attachments are listed, disables deleting and skips the folder's
 * settings. Answering and deleting close the window only once they have succeeded.
 */
#include "compose/ui/viewer_window.h"

#include "compose/mailto.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "core/ui/modal_windows.h"
#include "platform/ui/file_type_icon.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/outside_open.h"
#include "platform/ui/url_text_view.h"
#include "store/account_folders.h"
#include "store/encoded_names.h"
#include "store/folder_settings.h"
#include "store/mail_moves.h"
#include "store/store_window.h"
#include "store/unread_list.h"

#include <filesystem>

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

TZViewer* ZViewer = nullptr;
// The functions stay empty until they are assigned, and calling an empty std::function throws, so
// a caller has to test the one it needs first, as the Print button does.
ViewerHooks ViewerMainWindowHooks;

namespace {

QToolButton* Button(QToolBar* bar, const char* name, const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(hint);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

} // namespace

TZViewer::TZViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZViewer"));
    setWindowTitle(QStringLiteral("Viewer"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton2 = Button(bar, "ToolButton2", QStringLiteral("New Mail"));
    ToolButton3 = Button(bar, "ToolButton3", QStringLiteral("Reply"));
    ToolButton6 = Button(bar, "ToolButton6", QStringLiteral("Reply All"));
    ToolButton4 = Button(bar, "ToolButton4", QStringLiteral("Forward"));
    ToolButton9 = Button(bar, "ToolButton9", QStringLiteral("Send again"));
    ToolButton5 = Button(bar, "ToolButton5", QStringLiteral("Delete"));
    ToolButton10 = Button(bar, "ToolButton10", QStringLiteral("Print"));
    layout->addWidget(bar);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(header);
    // Adds one header line, the caption in column 0 and the value in column 1, and returns the
    // value label for the caller to keep. The row number also indexes captions_, which has four
    // places, so r must stay within 0 to 3.
    const auto row = [&](int r, const QString& caption, const char* captionName, const char* name) {
        captions_[r] = new QLabel(caption, header);
        captions_[r]->setObjectName(QString::fromLatin1(captionName));
        grid->addWidget(captions_[r], r, 0);
        auto* value = new QLabel(header);
        value->setObjectName(QString::fromLatin1(name));
        // By default a QLabel guesses the format, and a subject such as "<b>Hi</b>" would be drawn
        // in bold instead of being shown as written.
        value->setTextFormat(Qt::PlainText); // header texts come from the mail
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, r, 1);
        return value;
    };
    Label2 = row(0, QStringLiteral("From:"), "Label1", "Label2");
    Label6 = row(1, QStringLiteral("To:"), "Label3", "Label6");
    TntLabel1 = row(2, QStringLiteral("Cc:"), "Label4", "TntLabel1");
    Label8 = row(3, QStringLiteral("Subject:"), "Label5", "Label8");
    grid->setColumnStretch(1, 1);
    layout->addWidget(header);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* body = new QWidget(splitter);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The browser and the text view share this layout; ShowViewedMail shows one and hides the
    // other, so the visible one gets the whole pane.
    EmbeddedWB1 = new MailBrowser(body);
    EmbeddedWB1->setObjectName(QStringLiteral("EmbeddedWB1"));
    RichEdit1 = new UrlTextView(body);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    bodyLayout->addWidget(EmbeddedWB1);
    bodyLayout->addWidget(RichEdit1);
    ListView1 = new QListWidget(splitter);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    Save1 = PopupMenu1->addAction(QStringLiteral("Save"));
    Save1->setObjectName(QStringLiteral("Save1"));
    Execute1 = PopupMenu1->addAction(QStringLiteral("Execute"));
    Execute1->setObjectName(QStringLiteral("Execute1"));
    splitter->setStretchFactor(0, 5);
    layout->addWidget(splitter, 1);

    // The new window is given this viewer's parent as owner, not the viewer, so its lifetime does
    // not hang on this window. Unlike the answer buttons, this one leaves the viewer open.
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { OpenAnswerEditor({}, AnswerMode::New, parentWidget()); });
    connect(ToolButton3, &QToolButton::clicked, this,
            [this] { Answer(static_cast<int>(AnswerMode::Reply)); });
    connect(ToolButton6, &QToolButton::clicked, this,
            [this] { Answer(static_cast<int>(AnswerMode::ReplyAll)); });
    connect(ToolButton4, &QToolButton::clicked, this,
            [this] { Answer(static_cast<int>(AnswerMode::Forward)); });
    connect(ToolButton9, &QToolButton::clicked, this,
            [this] { Answer(static_cast<int>(AnswerMode::SendAgain)); });
    connect(ToolButton5, &QToolButton::clicked, this, &TZViewer::ToolButton5Click);
    connect(ToolButton10, &QToolButton::clicked, this, [] {
        if (ViewerMainWindowHooks.Print) ViewerMainWindowHooks.Print();
    });
    connect(Save1, &QAction::triggered, this, &TZViewer::Save1Click);
    connect(Execute1, &QAction::triggered, this, &TZViewer::Execute1Click);
    // The signal's item is dropped: a double click runs the command on the whole selection, just
    // as the menu entry does.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, &TZViewer::Execute1Click);
    // Item views report this position in viewport coordinates, so it has to be mapped through the
    // viewport; mapping through the list itself would shift the menu by the frame.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(EmbeddedWB1, &MailBrowser::LinkClicked, this, &TZViewer::OpenLink);
    connect(RichEdit1, &UrlTextView::UrlClicked, this, &TZViewer::OpenLink);
}

// Can be called again for another mail: the labels are overwritten, the list is emptied first, and
// the visibility and enabled states are set anew on each call.
void TZViewer::ShowViewedMail(bool asPage, bool remoteAllowed) {
    Label2->setText(QString::fromStdString(ViewedMail.From));
    Label6->setText(QString::fromStdString(ViewedMail.ToAddress));
    TntLabel1->setText(QString::fromStdString(ViewedMail.Cc));
    Label8->setText(QString::fromStdString(ViewedMail.Subject));
    setWindowTitle(QString::fromStdString(ViewedMail.Subject));
    ListView1->clear();
    const bool mailFile = !OutsideFileId.empty();
    ToolButton5->setEnabled(!mailFile); // a mail file is not in the store
    for (const std::string& entry : ViewedMail.Attachments) {
        const QString caption = mailFile ? QFileInfo(QString::fromStdString(entry)).fileName()
                                         : QString::fromStdString(DecodeEncodedFileName(entry));
        auto* item = new QListWidgetItem(FileTypeIcon(caption), caption, ListView1);
        // The role holds what Save and Execute need to find the attachment: the full path for a
        // mail file, the decoded name for a stored mail. A mail file's /u/temp/a.pdf is thus
        // captioned "a.pdf" but keeps its path here.
        item->setData(Qt::UserRole, mailFile ? QString::fromStdString(entry) : caption);
    }
    ListView1->setVisible(ListView1->count() > 0);
    // The list stays visible but disabled when the folder does not allow attachments. A mail file
    // never reaches the folder lookup, as the first test already decides.
    ListView1->setEnabled(mailFile || FolderSettingsOf(ViewedMail.Folder).AllowAttachments);
    if (asPage) {
        RichEdit1->hide();
        EmbeddedWB1->show();
        EmbeddedWB1->ShowFile(QString::fromStdString(ViewFile), {QString::fromStdString(UserFolder + "temp")},
                              remoteAllowed);
    } else {
        EmbeddedWB1->hide();
        // Hiding alone would leave the earlier mail's page loaded in a viewer that is used again.
        EmbeddedWB1->ShowBlank();
        QString text;
        try {
            for (const std::string& line : LoadTextFile(ViewFile).lines)
                text += QString::fromStdString(line) + QLatin1Char('\n');
        } catch (const std::exception&) {
            text.clear(); // an unreadable view shows an empty text
        }
        RichEdit1->ShowText(text);
        RichEdit1->show();
    }
}

// Finds the stored mail by its index fields, so the date is turned into its text form first. When
// no compose window could be opened, the viewer stays open with the mail still readable.
void TZViewer::Answer(int mode) {
    const StoredMailKey key{ViewedMail.Id, FormatDayCount(ViewedMail.Date), ViewedMail.From,
                            ViewedMail.Subject, ViewedMail.ToAddress};
    if (OpenAnswerEditor(key, static_cast<AnswerMode>(mode), parentWidget()) != nullptr) close();
}

// The mail's folder decides between moving and removing for good, and the question is put only
// before the latter. An exception from the store is shown and leaves the viewer open, without
// telling the main window that the mail has left.
void TZViewer::ToolButton5Click() {
    MailSelection mail{ViewedMail.From,
                       ViewedMail.Subject,
                       FormatDayCount(ViewedMail.Date),
                       ViewedMail.ToAddress,
                       ViewedMail.Folder,
                       ViewedMail.Id,
                       false};
    if (!OutsideFileId.empty() || mail.Id.empty()) return; // a mail file is not in the store
    // Looked up while the mail is still in its folder, and needed before the selection is built
    // from this record.
    mail.Unread = FindUnread(mail.Subject, mail.From, mail.DateText, mail.Id, false);
    const bool forGood = IsDeletedItemsFolder(mail.Folder);
    if (forGood && CurrentSettings()->AskBeforeDeleting &&
        !Modal().Question(this, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(MessageTexts[28])))
        return;
    MailSelectionList selection{mail};
    try {
        if (forGood) {
            if (StoreWindow != nullptr) StoreWindow->ClearPreview();
            RemoveMailRecords(selection);
        } else {
            DeleteSelectedMails(selection);
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (ViewerMainWindowHooks.MailLeftFolder) ViewerMainWindowHooks.MailLeftFolder(mail.Folder);
    close();
}

// Both body views send their clicks here, so the folder's link setting is applied in one place for
// pages and plain text. A refused link is dropped without a message.
void TZViewer::OpenLink(const QUrl& url) {
    // A mail file has no folder: its links open as those of a folder with the defaults.
    if (OutsideFileId.empty() && !FolderSettingsOf(ViewedMail.Folder).AllowUrls) return;
    const auto settings = CurrentSettings();
    const CustomBrowser browser{settings->UseCustomBrowser,
                                QString::fromStdString(settings->CustomBrowserPath),
                                QString::fromStdString(settings->CustomBrowserParams)};
    // The callback turns a mailto link into a new compose window instead of passing it to a
    // browser. The empty account name selects the default account, and the last empty text means
    // no attachments.
    OpenLinkOutside(url, browser, [this](const QUrl& mailto) {
        TMailHead head;
        // The link is passed on with its percent escapes intact, so that an escaped "&" inside a
        // subject is not mistaken for a field separator.
        ParseMailtoArgument(mailto.toString(QUrl::FullyEncoded).toStdString(), head);
        OpenNewMailEditor("", head.Address, head.Subject, head.Body, "", parentWidget());
    });
}

} // namespace zora
