// The preview pane: a stored mail shown in the browser or in the text view,
// the remote-content policy of its page, the offline and plain-text
// switches, the links it hands out and the printing of its page.

#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/temp_files.h"
#include "core/text_file.h"
#include "core/ui/language_apply.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/settings_saving.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/remote_references.h"
#include "mainwindow/ui/command_line_actions.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/outside_open.h"
#include "platform/ui/url_text_view.h"
#include "store/folder_settings.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/ui/attachment_save_box.h"

#include <algorithm>
#include <memory>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

namespace {

Q_LOGGING_CATEGORY(lcPreview, "zora.preview")

constexpr const char* kPreviewPage = "Mail.html";
// LoadTextView reads this as plain lines of text, whatever the extension suggests.
constexpr const char* kPreviewText = "Mail.rtf";

// The mark-as-read delay: MarkUnreadDelay seconds, 1 ms for 0 or a text that is no number.
int MarkReadInterval(const std::string& seconds) {
    // stoi reads a leading number and throws where there is none or it is out of range: "5" gives
    // 5000, "5x" also 5000, "abc" and "-3" give 1.
    try {
        const int s = std::stoi(seconds);
        return s > 0 ? s * 1000 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

// The folder list handed to the browser with each page. It names only temp, while the page itself
// lies directly in UserFolder.
QStringList PageFolders() {
    return {QString::fromStdString(UserFolder + "temp")};
}

} // namespace

// Builds the pane from the outside in: the button strip on top, below it a splitter with the two
// mail views over the attachment box. Buttons, strip and box start hidden; ShowAttachmentsOf and
// ShowMailInPreview uncover what a mail needs.
void TForm1::BuildPreview() {
    TntPanel2 = Pane("TntPanel2", Splitter2);
    Panel8 = Pane("Panel8", TntPanel2);
    ToolButton7 = Named(new QToolButton(Panel8), "ToolButton7");
    ToolButton7->setText(QStringLiteral("Attachments"));
    ToolButton7->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButton7->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    TntPopupMenu1 = Named(new QMenu(ToolButton7), "TntPopupMenu1");
    connect(ToolButton7, &QToolButton::clicked, this, &TForm1::ToolButton7Click);
    TntToolButton3 = Named(new QToolButton(Panel8), "TntToolButton3");
    TntToolButton3->setText(QStringLiteral("Load remote content"));
    TntToolButton3->setToolTip(QStringLiteral(
        "Pictures and other content of this mail from the Internet are blocked; load them now"));
    connect(TntToolButton3, &QToolButton::clicked, this, &TForm1::TntToolButton3Click);
    auto* strip = new QHBoxLayout(Panel8);
    strip->setContentsMargins(2, 1, 2, 1);
    strip->addWidget(ToolButton7);
    strip->addWidget(TntToolButton3);
    strip->addStretch();
    Panel8->hide();
    ToolButton7->hide();
    TntToolButton3->hide();

    Splitter3 = Named(new QSplitter(Qt::Vertical, TntPanel2), "Splitter3");
    auto* views = Pane("PreviewViews", Splitter3);
    EmbeddedWB1 = Named(new MailBrowser(views), "EmbeddedWB1");
    EmbeddedWB1->hide();
    RichEdit1 = Named(new UrlTextView(views), "RichEdit1");
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* stack = new QVBoxLayout(views);
    stack->setContentsMargins(0, 0, 0, 0);
    // Browser and text view share one layout. A hidden widget takes no room there, so showing one
    // and hiding the other lets it fill the pane.
    stack->addWidget(EmbeddedWB1);
    stack->addWidget(RichEdit1);
    TntPanel1 = Named(new QGroupBox(QStringLiteral("Attachments:"), Splitter3), "TntPanel1");
    ListView1 = Named(new QListWidget(TntPanel1), "ListView1");
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
    (new QVBoxLayout(TntPanel1))->addWidget(ListView1);
    TntPanel1->setContentsMargins(0, 0, 0, 0);
    TntPanel1->hide();
    // Extra height goes to the mail views, not to the attachment box.
    Splitter3->setStretchFactor(0, 1);

    auto* preview = new QVBoxLayout(TntPanel2);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(0);
    preview->addWidget(Panel8);
    preview->addWidget(Splitter3, 1);

    // Links from both views end in the same slot, so the folder's link rule holds for pages and
    // plain text alike.
    connect(EmbeddedWB1, &MailBrowser::LinkClicked, this, &TForm1::OpenPreviewLink);
    connect(EmbeddedWB1, &MailBrowser::NavigationRefused, this, [](const QUrl& url) {
        qCInfo(lcPreview).noquote() << "refused navigation" << url.toString(QUrl::FullyEncoded).left(200);
    });
    connect(EmbeddedWB1, &MailBrowser::DocumentLoaded, this, &TForm1::EmbeddedWB1DocumentComplete);
    connect(RichEdit1, &UrlTextView::UrlClicked, this, &TForm1::OpenPreviewLink);
    PreviewRow = [this](int row) { ShowRowInPreview(row, false, -1); };
}

void TForm1::BuildPreviewMenus() {
    Online1 = Named(File2->addAction(QStringLiteral("Offline mode")), "Online1");
    Online1->setCheckable(true);
    // OnlineMode is a setting that can change without this menu, so the tick is read anew each
    // time the menu opens. It is the inverse of the setting.
    connect(File2, &QMenu::aboutToShow, this,
            [this] { Online1->setChecked(!CurrentSettings()->OnlineMode); });
    connect(Online1, &QAction::triggered, this, &TForm1::Online1Click);

    Viewasplaintext1 = Named(View1->addAction(QStringLiteral("View as plain text")), "Viewasplaintext1");
    Viewasplaintext1->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so ShowMailInPreview can set
    // the tick without running this slot.
    connect(Viewasplaintext1, &QAction::triggered, this, &TForm1::Viewasplaintext1Click);
    ShowContacts1 = Named(View1->addAction(QStringLiteral("Show Contacts")), "ShowContacts1");
    ShowContacts1->setCheckable(true);
    connect(View1, &QMenu::aboutToShow, this,
            [this] { ShowContacts1->setChecked(CurrentSettings()->ShowContacts); });
    connect(ShowContacts1, &QAction::triggered, this, &TForm1::ShowContacts1Click);

    PopupMenu6 = Named(new QMenu(RichEdit1), "PopupMenu6");
    Copy2 = Named(PopupMenu6->addAction(QStringLiteral("Copy")), "Copy2");
    connect(Copy2, &QAction::triggered, RichEdit1, &QTextEdit::copy);
    // A scroll area reports this position relative to its viewport, so the viewport has to do the
    // mapping.
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu6->popup(RichEdit1->viewport()->mapToGlobal(at)); });
}

// Clears just the widgets. CurrentMail keeps its value, and a caller that wants the mail forgotten
// resets it, as ForgetPreviewOfGoneMail does.
void TForm1::EmptyPreview() {
    RichEdit1->clear();
    RichEdit1->show();
    EmbeddedWB1->hide();
    Panel8->hide();
    TntPanel1->hide();
    ListView1->clear();
    TntPopupMenu1->clear();
}

// Judges the page file on disk, not a mail, so it has to be asked after ShowStoredMessage has run
// for the mail in question.
bool TForm1::PageMayLoadRemoteContent() const {
    try {
        return MayReferToRemoteContent(ReadFileToString(UserFolder + kPreviewPage));
    } catch (const std::exception&) {
        return true; // unread, it may have some: the button stays
    }
}

void TForm1::ForgetPreviewOfGoneMail() {
    // A negative row means that the list no longer holds the mail's Id. With no current mail there
    // is nothing to forget.
    if (CurrentMail.Id.empty() || MessageList->RowOfId(CurrentMail.Id) >= 0) return;
    EmptyPreview();
    CurrentMail = TMailFile();
}

void TForm1::ShowRowInPreview(int row, bool alsoInViewer, int viewerIndex) {
    // Row numbers outside the list, such as -1, are ignored and leave the preview as it is.
    if (row < 0 || row >= MessageList->rowCount()) return;
    const MessageRow& r = MessageList->Row(row);
    ShowMailInPreview(r.Fields(), false, alsoInViewer, viewerIndex, row);
}

// Looks up the mail's record, makes it CurrentMail, has its text prepared and picks the view. A
// row of -1 means the mail was not chosen from the list, and then the mark-as-read timer is not
// started. If no record is found, the text view stays blank.
void TForm1::ShowMailInPreview(const MessageRowFields& mail, bool forceHtml, bool alsoInViewer,
                               int viewerIndex, int row) {
    RichEdit1->clear();
    RichEdit1->show();
    EmbeddedWB1->hide();
    InternalPreviewNavigation = true;

    TMailFile record;
    bool found = false;
    try {
        found = LookupMailRecord(mail.Id, mail.DateText, mail.From, mail.Subject, mail.ToAddress, record);
    } catch (const StoreError&) {
        found = false; // a row whose date does not read names no mail
    }
    if (found) {
        ShowAttachmentsOf(record);
        // The record is local to this call. Opening attachments and switching views later work on
        // this copy.
        CopyMailFile(record, CurrentMail);
        const auto settings = CurrentSettings();
        StringList paths;
        AttachmentSaveBox box(this);
        bool isHtml = false;
        bool shown = true;
        try {
            isHtml = ShowStoredMessage(CurrentMail, kPreviewPage, CidLinkMode::ProfileFolder, forceHtml,
                                       paths, box);
        } catch (const std::exception& e) {
            // A damaged record or a full disk: said where the mail would be.
            qCWarning(lcPreview) << "Cannot show the mail:" << e.what();
            RichEdit1->ShowText(QStringLiteral("This mail cannot be shown: ") +
                                QString::fromLocal8Bit(e.what()));
            shown = false;
        }
        // Tells ShowPreviewPage whether the file is a page already. For plain text it is false,
        // and the conversion is done when the browser first needs it.
        previewIsPage_ = isHtml;
        InternalPreviewNavigation = true;
        remoteBlocked_ = false;
        if (!shown) {
            TntToolButton3->hide();
        } else if (!isHtml && !settings->ShowAllAsHtml) {
            EmbeddedWB1->hide();
            RichEdit1->show();
            // The result is not needed for text, but the call also sets the browser's offline
            // state, which counts if the user switches to the page view.
            ApplyRemoteContentPolicy(CurrentMail);
            TntToolButton3->hide();
            LoadTextView(false);
            Viewasplaintext1->setChecked(true);
        } else {
            EmbeddedWB1->show();
            RichEdit1->hide();
            const bool allowed = ApplyRemoteContentPolicy(CurrentMail);
            // Text turned into a page has nothing to load, and neither has a
            // page without a single web address (most of one's own mails).
            remoteBlocked_ = isHtml && !allowed && PageMayLoadRemoteContent();
            // An HTML mail from an untrusted sender that refers to a web address gets the button;
            // the same mail from a trusted sender, while online, does not.
            TntToolButton3->setVisible(remoteBlocked_);
            // Offline, the button is shown greyed, since a click would do nothing. Online1Click
            // enables it when the user goes online.
            TntToolButton3->setEnabled(!EmbeddedWB1->Offline());
            Panel8->setVisible(!ToolButton7->isHidden() || !TntToolButton3->isHidden());
            ShowPreviewPage(allowed);
            // The hidden text view is filled as well, so that switching to plain text only has to
            // swap the two views.
            LoadTextView(isHtml);
            Viewasplaintext1->setChecked(false);
        }
        if (alsoInViewer) {
            ShowMailInViewer(CurrentMail, viewerIndex);
            // With MarkReadOnlyInViewer on, a mail shown in the preview alone starts no timer.
            if (row != -1 && settings->MarkReadOnlyInViewer)
                Timer2->start(MarkReadInterval(settings->MarkUnreadDelay));
        }
        // The two conditions exclude each other, so one call starts the timer at most once.
        // Starting a running timer begins its wait again, so stepping quickly through the list
        // keeps putting off the mark.
        if (row != -1 && !settings->MarkReadOnlyInViewer)
            Timer2->start(MarkReadInterval(settings->MarkUnreadDelay));
    }
    ListScrollOrigin = -1;
    SelectionsSinceShow = 0;
    RestoreExpandedList();
}

// Fills the text view from the text file. If that cannot be read, the text stays empty and the
// view does not keep the mail before.
void TForm1::LoadTextView(bool isHtml) {
    std::string text;
    try {
        for (const std::string& line : LoadTextFile(UserFolder + kPreviewText).lines)
            text += line + "\n";
    } catch (const std::exception& e) {
        qCWarning(lcPreview) << "Cannot read the text view's file:" << e.what();
    }
    if (isHtml) { // the text view reads the mail, not its markup
        text = HtmlToText(text);
        // A carriage return counts as a line end too: "a\rb" becomes two lines.
        std::replace(text.begin(), text.end(), '\r', '\n');
    }
    RichEdit1->ShowText(QString::fromStdString(text));
}

// Shows the page file, turning plain text into a page first where needed. remoteAllowed is the
// answer of the content policy, which the caller must have applied.
void TForm1::ShowPreviewPage(bool remoteAllowed) {
    const std::string page = UserFolder + kPreviewPage;
    if (!previewIsPage_) {
        try {
            TextFileToHtmlFile(page);
            // Set only after success, and then the conversion is skipped. Running it twice would
            // treat the finished page as plain text; after a failure the next call tries again.
            previewIsPage_ = true;
        } catch (const std::exception& e) {
            qCWarning(lcPreview) << "Cannot write the preview page:" << e.what();
        }
    }
    EmbeddedWB1->ShowFile(QString::fromStdString(page), PageFolders(), remoteAllowed);
}

// Shows a mail in the viewer of the given index, or in one from TakeViewerSlot if the index is out
// of range or its slot is empty.
void TForm1::ShowMailInViewer(const TMailFile& mail, int viewerIndex) {
    TZViewer* viewer = nullptr;
    // The sign is tested before the cast, because -1 as a size_t would be a huge number.
    if (viewerIndex >= 0 && static_cast<std::size_t>(viewerIndex) < ViewerWindows.size())
        viewer = ViewerWindows[static_cast<std::size_t>(viewerIndex)];
    if (viewer == nullptr) viewer = TakeViewerSlot(this);
    // The viewer keeps its own copy, so it still has its mail after the preview has moved on to
    // another.
    CopyMailFile(mail, viewer->ViewedMail);
    viewer->OutsideFileId.clear();
    viewer->setWindowTitle(QString::fromStdString(mail.Subject));
    viewer->show();
    viewer->raise();
    // Each showing gets its own file, whereas the preview reuses one name. Two viewers therefore
    // do not overwrite each other's mail.
    const std::string name = GetUniqueHtmlFileName("temp/Mail");
    viewer->ViewFile = UserFolder + name;
    StringList paths;
    AttachmentSaveBox box(this);
    // These are the strict values: if ShowStoredMessage throws, the viewer is told to show text
    // without remote content.
    bool asPage = false, remoteAllowed = false;
    try {
        const bool isHtml =
            ShowStoredMessage(viewer->ViewedMail, name, CidLinkMode::TempFolder, false, paths, box);
        asPage = isHtml || CurrentSettings()->ShowAllAsHtml;
        if (asPage) {
            // the preview's policy: nothing remote unless trusted and online
            remoteAllowed = IsTrustedSender(viewer->ViewedMail.From) && CurrentSettings()->OnlineMode;
            // Plain text becomes a page only when ShowAllAsHtml asks for it; an HTML mail is one
            // already.
            if (!isHtml) TextFileToHtmlFile(viewer->ViewFile);
        }
    } catch (const std::exception& e) {
        qCWarning(lcPreview) << "Cannot write the viewer's file:" << e.what();
        ShowErrorMessage(QStringLiteral("The mail cannot be shown: ") + QString::fromLocal8Bit(e.what()));
    }
    InternalNavigation = true;
    viewer->EmbeddedWB1->SetOffline(!CurrentSettings()->OnlineMode);
    viewer->ShowViewedMail(asPage, remoteAllowed);
    ApplyLanguageToViewers();
}

// Sets the browser's offline state and returns whether the page may load remote content at once.
// Trusted and online gives true; trusted but offline gives false; an untrusted sender gives false
// in either case.
bool TForm1::ApplyRemoteContentPolicy(const TMailFile& mail) {
    if (!IsTrustedSender(mail.From)) return ApplyUntrustedContentPolicy();
    const bool online = CurrentSettings()->OnlineMode;
    EmbeddedWB1->SetOffline(!online);
    return online;
}

// Offline state and permission are separate: while online the browser is not set offline here,
// although the answer is false. That leaves the "Load remote content" button usable.
bool TForm1::ApplyUntrustedContentPolicy() {
    EmbeddedWB1->SetOffline(!CurrentSettings()->OnlineMode);
    return false;
}

void TForm1::TntToolButton3Click() {
    if (EmbeddedWB1->Offline()) return;
    // Without this, switching to plain text and back would bring the button up again, as
    // Viewasplaintext1Click goes by this flag.
    remoteBlocked_ = false;
    TntToolButton3->hide();
    EmbeddedWB1->AllowRemoteContent();
}

void TForm1::Online1Click() {
    // Qt flips the tick before it sends triggered, so this is already the new state.
    const bool offline = Online1->isChecked();
    ChangeSettings([offline](Settings& s) { s.OnlineMode = !offline; });
    EmbeddedWB1->SetOffline(offline);
    TntToolButton3->setEnabled(!offline);
    // Saving comes last, so the switch is in force for this session even if the settings cannot be
    // written.
    SaveSettingsOrShowError();
}

// Ticked, it merely swaps the views, as the text is loaded already. Unticked, it shows the page
// again, or has the mail prepared anew as HTML where the settings prefer plain text.
void TForm1::Viewasplaintext1Click() {
    if (Viewasplaintext1->isChecked()) {
        RichEdit1->show();
        EmbeddedWB1->hide();
        TntToolButton3->hide(); // the text view loads nothing
        Panel8->setVisible(!ToolButton7->isHidden());
        return;
    }
    if (CurrentMail.Id.empty()) return; // no mail shown: nothing to show instead
    EmbeddedWB1->show();
    TntToolButton3->setVisible(remoteBlocked_);
    Panel8->setVisible(!ToolButton7->isHidden() || remoteBlocked_);
    InternalPreviewNavigation = true;
    const auto settings = CurrentSettings();
    // With PlainUnlessTrusted on and an untrusted sender this is false, and the mail goes through
    // ShowMailInPreview again with forceHtml set. NeverShowHtml leads there for every sender.
    if (!settings->NeverShowHtml && (!settings->PlainUnlessTrusted || IsTrustedSender(CurrentMail.From))) {
        ShowPreviewPage(ApplyRemoteContentPolicy(CurrentMail));
    } else {
        const TMailFile& m = CurrentMail;
        // Row -1 keeps this repeat showing from starting the mark-as-read timer.
        ShowMailInPreview({m.From, m.ToAddress, m.Subject, FormatDayCount(m.Date), m.Folder, m.Id}, true,
                          false, -1, -1);
    }
    RichEdit1->hide();
}

void TForm1::OpenPreviewLink(const QUrl& url) {
    // In a folder that forbids links a click is dropped without a message.
    if (!FolderSettingsOf(CurrentSettings()->CurrentFolder).AllowUrls) return;
    const auto settings = CurrentSettings();
    const CustomBrowser browser{settings->UseCustomBrowser,
                                QString::fromStdString(settings->CustomBrowserPath),
                                QString::fromStdString(settings->CustomBrowserParams)};
    const LinkOpened opened = OpenLinkOutside(url, browser, [](const QUrl& mailto) {
        CommandLineActions actions;
        actions.OpenMailtoEditor(mailto.toString(QUrl::FullyEncoded).toStdString());
    });
    // toDisplayString leaves out a password in the address, and the cut at 120 characters keeps
    // the status text short.
    const QString shown = url.toDisplayString().left(120);
    if (opened == LinkOpened::Refused)
        SetStatusText(3, QStringLiteral("Not opened (only web and mail links open): ") + shown);
    else if (opened == LinkOpened::NoProgram)
        SetStatusText(3, QStringLiteral("No browser could be started for ") + shown);
}

// Runs after every load of the browser, so PrintPending tells a load that was meant for printing
// from an ordinary one.
void TForm1::EmbeddedWB1DocumentComplete() {
    if (!PrintPending) return;
    // Cleared first, because printing opens a modal dialog that keeps handling events; another
    // load finishing meanwhile would otherwise start a second print.
    PrintPending = false;
    PrintBrowserDocument(*EmbeddedWB1);
}

void TForm1::PrintBrowserDocument(MailBrowser& browser) {
    const auto failed = [this] {
        Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromStdString(MessageTexts[0]),
                        MessageKind::Information);
    };
    if (browser.ShownFile().isEmpty()) {
        failed();
        return;
    }
    // Printing reports its end through a callback that may come after this method has returned.
    // The callback holds a share of the printer, which keeps it alive until then.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    // The dialog writes the user's choices into the printer. Cancelling is no failure and brings
    // no message.
    if (Modal().Exec(dialog) != QDialog::Accepted) return;
    browser.PrintDocument(*printer, [printer, failed](bool ok) {
        if (!ok) failed();
    });
}

} // namespace zora
