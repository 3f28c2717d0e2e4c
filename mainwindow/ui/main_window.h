#pragma once
// The main window: the tool strip, the folder column, the message list, the
// preview pane and the status bar, the tray icon and the timers. The panes
// are named members; what they show comes with the folder tree, the message
// list and the preview.

#include "core/string_list.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/window_files.h"
#include "platform/single_instance.h"
#include "store/mail_records.h"
#include "store/store_window.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QPixmap>
#include <QSystemTrayIcon>

class QAbstractItemDelegate;
class QAction;
class QCalendarWidget;
class QGroupBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSocketNotifier;
class QSoundEffect;
class QSplitter;
class QStatusBar;
class QUrl;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace zora {

class CalendarHost;
class FolderTreeView;
class MailBrowser;
class TMInfo;
class UrlTextView;
struct FolderNode;
class TForm10;

enum class AddressSearch;
enum class AnswerMode;
enum class ListSetting;
class CheckRunControls;
class DateColumnDelegate;
class MessageCardDelegate;
struct MessageRowFields;
class MessageListModel;
class PasswordPrompt;
class ServerPreview;

// What the main window asks of the program around it.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // Logout: both start-up stages run again in this process.
    virtual void RunStartupAgain() = 0;
    // The end of the process, once the close is allowed.
    virtual void ShutDown() = 0;
};

// The notification sound the main window plays.
class MediaPlayer {
public:
    MediaPlayer();
    ~MediaPlayer();
    QString FileName;
    // False when the file cannot be read.
    bool Open() const;
    // Plays FileName from its start; without a sound device nothing is heard.
    void Play();
    void Stop();
    // The file last given to the player; empty before the first Play.
    QString PlayedFile() const;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

class TForm1 : public QMainWindow, public MailListWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void SetHost(StartupHost* host) { host_ = host; }

    // Panes, in the order of the window from top to bottom, left to right.
    QWidget* Panel6;             // tool strip: the toolbar, the quick search at its right end, the banner
    QToolBar* ToolBar1;          // the command buttons, left to right as below
    QToolButton* ToolButton1;    // check mail: image 13 idle, 22 busy
    QToolButton* ToolButton8;    // send the mails of the to-send folders
    QToolButton* ToolButton2;    // new mail
    QToolButton* ToolButton3;    // reply
    QToolButton* ToolButton6;    // reply to all
    QToolButton* ToolButton4;    // forward
    QToolButton* ToolButton9;    // send again
    QToolButton* ToolButton5;    // delete
    QToolButton* ToolButton10;   // print
    QToolButton* ToolButton13;   // contacts
    QToolButton* TntToolButton5; // calendar
    QToolButton* ToolButton14;   // news feeds
    QToolButton* TntToolButton2; // spam: image 26 spam mode, 25 (in a spam folder) ham mode
    QMenu* PopupMenu7;           // new mail from a user template
    QMenu* PopupMenu8;           // reply with a user template
    QWidget* Panel11;            // holds the quick search, kept at the right end
    QLineEdit* TntEdit1;         // quick search of the open folder
    QWidget* Panel7;             // banner, hidden
    QToolButton* Image1;         // the banner's picture
    QSplitter* Splitter1;
    QWidget* Panel3; // folder column
    QLabel* Panel4;  // its header strip
    QSplitter* Splitter4;
    FolderTreeView* TreeView1; // folder tree
    QListWidget* ListBox1;     // contact list
    QWidget* Panel2;
    QSplitter* Splitter2;
    QWidget* Panel10;     // message-list pane
    QTreeView* ListView3; // message list
    MessageListModel* MessageList;
    QWidget* Panel9; // date panel, hidden
    QCalendarWidget* MonthCalendar1;
    QWidget* TntPanel2;          // preview pane
    QWidget* Panel8;             // its strip: the attachment button and the load button
    QToolButton* ToolButton7;    // the attachments of the mail, a menu
    QMenu* TntPopupMenu1;        // one entry an attachment
    QToolButton* TntToolButton3; // loads the blocked remote content of the page shown
    QSplitter* Splitter3;
    MailBrowser* EmbeddedWB1; // HTML view
    UrlTextView* RichEdit1;   // text view
    QMenu* PopupMenu6;        // the text view's menu
    QAction* Copy2;
    QGroupBox* TntPanel1;   // attachment box, with the option ShowAttachmentBox
    QListWidget* ListView1; // its list, one row an attachment

    // The message list's menu PopupMenu2 and the attachment box's (list_context_menu.cpp).
    QMenu* Search1; // the views by age and state
    QAction* AlleMailsnewerthenDays1;
    QAction* AlleMailsnewerthen1;
    QAction* AlleMailsnewerthen1day1;
    QAction* AllunreadeMails1;
    QAction* AllunreplyedeMails1;
    QAction* AlleMails1;
    QMenu* Priority1;
    QAction* N51;
    QAction* N41;
    QAction* N31;
    QAction* N17;
    QAction* N21;
    QAction* ShoeeMailtrafficwiththatperson1;
    QAction* Filter3; // the filter rules run over the selected mails
    QAction* Sendagain2;
    QAction* Reply1;
    QAction* Forward2;
    QAction* Delete1;
    QAction* Removecompletely1;
    QAction* MarkasRead1; // its caption says which way it marks
    QAction* SaveAttachments1;
    QAction* MoveTo1;
    QAction* DeletefromServer1; // its caption says which way it marks
    QMenu* Special1;
    QAction* Copymailaddress1;
    QAction* Copyname1;
    QAction* Visitdomain1;
    QAction* Viewsource2;
    QMenu* Bayes1;
    QAction* Spam1;
    QAction* Ham1;
    QMenu* Spam2;
    QAction* AddtoSpamlist1;
    QAction* Addtotrustedaddresses1;
    QAction* DeletefromSpam1;
    QAction* Deletefromtrustedaddresses1;
    QAction* Filter2;  // a new rule for the sender
    QMenu* PopupMenu3; // the attachment box's menu
    QAction* Save1;
    QAction* Execute1;  // also a double click in the box
    QAction* Openwith1; // "Open with own software"
    // The captions of the two toggles follow the selected rows.
    void PopupMenu2Popup();
    // Priority "1" .. "5" of the selected mails, kept in the index.
    void SetSelectedPriority(int priority);
    // The list narrowed to its unread rows, or to those not answered.
    void AllunreadeMails1Click();
    void AllunreplyedeMails1Click();
    void MarkasRead1Click();
    void DeletefromServer1Click();
    void MoveTo1Click();
    void SaveAttachments1Click();
    void ShoeeMailtrafficwiththatperson1Click();
    void Copymailaddress1Click();
    void Copyname1Click();
    void Visitdomain1Click();
    // The senders of the selected rows onto or off the black or trusted list.
    void ChangeSendersList(ListSetting list, bool add);
    void Addtotrustedaddresses1Click();
    void Removecompletely1Click();
    void Filter2Click();
    void Execute1Click();
    void Save1Click();
    void Openwith1Click();
    // The selected mails moved to the folder; rows whose mail did not move stay.
    void MoveSelectedRowsTo(const std::string& target);

    QStatusBar* StatusBar;
    // Status bar panels: 0 mail count, 1 clock, 2 user name, 3 log text.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    QTimer* Timer3;  // auto-check countdown, 10 s
    QTimer* Timer4;  // clock, 10 s
    QTimer* Timer5;  // ticker marquee, 20 ms
    QTimer* Timer6;  // main-thread poll, 300 ms
    QTimer* Timer9;  // deferred close, 2 s
    QTimer* Timer1;  // start minimised: hides the window once, 1 s after the first show
    QTimer* Timer2;  // marks the shown mail read
    QTimer* Timer7;  // closes the ticker, TickerCloseSeconds
    QTimer* Timer8;  // delayed preview of the selected row, 250 ms
    QTimer* Timer10; // clears PreviewRestoreGuard, 1 s

    // The check button, the check menus, the progress bar and the stop timer.
    CheckRunControls* CheckRun;

    QList<QPixmap> ImageList1, ImageList2, ImageList3, ImageList4, ImageList5, ImageList6, ToolbarImages;
    MediaPlayer MediaPlayer1;

    // The menu bar, left to right (main_menu.cpp makes them in this order).
    QMenu* File2;
    QMenu* CheckMail2;
    QMenu* Edit1;
    QMenu* Search2;
    QMenu* View1;
    QMenu* PIM1; // contacts, groups, calendar, news feeds
    QMenu* Options4;
    QMenu* N8; // Help
    QAction* NewMail2;
    QAction* Logout1;
    QAction* Exit2;
    QAction* Online1; // "Offline mode": checked, nothing is loaded from the network
    QAction* SendAgain3;
    QAction* DeleteMail2;
    QAction* Replay1;
    QAction* Replayall1;
    QAction* Forward3;
    QAction* Markallemailsasread1;
    QAction* Selectall1;
    QMenu* Import1;
    QAction* ImportContacts2; // "Import Contacts-ldi"
    QAction* Importcsv1;      // "Import Contacts-csv"
    QMenu* PopupMenu2;        // the message list's menu
    QAction* Search3;         // the search window
    QMenu* PopupMenu1;        // the folder tree's menu
    QAction* NewFolder1;
    QAction* Properties1;
    QAction* Rename1;
    QAction* DeleteFolder1;
    QAction* Deleteallemals1;
    QAction* Deleteallattachmentsinthisfolder1;
    QAction* MarkalleMailsasread2;
    QAction* Usefilter1;
    QAction* Addtocontacts1; // the sender into a new contact
    QAction* Contacts2;
    QAction* Groups2;
    QAction* Viewasplaintext1; // the preview's text view in place of its HTML view
    QAction* DateWindow1;      // "Date-Window": the month calendar beside the list
    QAction* ShowContacts1;    // the contact list below the folder tree
    QAction* NewsFeeds1;
    QSystemTrayIcon* TrayIcon;
    QMenu* PopupMenu4; // tray menu
    QAction* Show1;
    QAction* News1;
    QAction* NewMail1;
    QAction* Showticker1;
    QAction* Calendar2; // tray menu: the calendar
    QAction* Exit1;
    QAction* Calendar1;
    // The calendar window, from the PIM menu, the tray menu and the tool strip.
    void Calendar1Click();
    QAction* Autocheckmail1; // "Auto check-mail", checked while AutoCheckEnabled
    QAction* Log1;           // "Log": shows the log window
    QAction* Options5;       // "Options": the options dialog, behind the options password
    QAction* Accounts1;      // "Accounts": the accounts dialog, behind the options password
    QAction* Newaccount1;    // "New account": the account wizard, behind the options password
    QAction* Filter1;        // the filter rules
    // Per-account menus whose commands come with the searches and the
    // upload; filled already, placed with their commands.
    QAction* Print2;
    QMenu* ExporteMails1;
    QAction* html1;
    QAction* eml1;
    QAction* Importeml1;
    QAction* ViewSource1;
    QAction* N9;    // "?": the about box
    QAction* Help1; // the help page
    QAction* Forum1;
    QAction* RegisterZoraMail2;
    QAction* FailureReport1;
    QAction* MakeaDonation1;
    QAction* Checkforupdates1;
    QAction* Stats1;
    // Prints the mail of the one selected row through the print template
    // ("MailP.html", printed once the preview has loaded it).
    void Print1Click();
    // The selected rows' stored mails as message files.
    void eml1Click();
    // Message files filed into a folder that is asked for.
    void Importeml1Click();
    // The preview's mail as it is stored, in the source window.
    void ViewSource1Click();
    void Stats1Click();
    QMenu* SearchMailsfrom1;
    QMenu* SearcheMailsrecievedfrom1;
    // The search window lists every stored mail of one address: the traffic
    // with a sender (its bare address is the sender's or the first
    // recipient's), and from the two menus of the account addresses the
    // mails received at one (the first recipient) and sent from one (the
    // whole sender).
    void ShowContactTraffic(const std::string& address);
    void OnSearchMail(QAction* item);
    void OnSearchMail2(QAction* item);
    QMenu* Uploadonimapserver1;
    // A mailbox entry under an account of Uploadonimapserver1 (its data: the
    // account and the mailbox): the selected mails appended there on a
    // worker, with a job box for the progress; refused while a check runs.
    void Uploadonimapserver1Click(QAction* item);

    void AddTrayIcon();
    void RemoveTrayIcon();
    // Minimize and close go to the tray only while the desktop has one; the
    // system's answer unless a test sets its own.
    std::function<bool()> TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Status bar panel 1: the current time without seconds and the date.
    void ShowClock();

    // Receives hand-overs of later starts from now on.
    void ListenForHandOver(std::unique_ptr<HandOverServer> server);
    // While held (during a login), received hand-overs wait; released, the
    // waiting ones are served once the message loop runs again.
    void HoldHandOvers(bool hold);
    // A received hand-over text: its arguments are acted on as a command line.
    void WMCopyData(const std::string& text);

    // Rebuilds the message list for a folder (the stored folder line). With
    // the same folder and no search the selection and the top row stay; with
    // showSelected the selected mail is handed to the preview again.
    void FillMessageList(const std::string& folder, const std::string& searchText, bool showSelected);
    void ListView3ColumnClick(int column);
    // Narrow the list to the mails at most `days` days old, or to those of a
    // day (the open folder filled again first).
    void ShowMailsNewerThan(int days);
    void ShowMailsOfDay(double day);
    // Moves the selection to the row after (before) the last selected one,
    // wrapping at the end; with `show` the mail is shown in the viewer that
    // asked for it (ActiveViewerIndex), or in a free one.
    void SelectNextMail(bool show);
    void SelectPreviousMail(bool show);

    // The chords of the window's panes, on the key's press (a chord whose
    // Ctrl is let go first releases the letter without it): Ctrl+N, R and F
    // a new mail, a reply and a forward. True when the key was one of them.
    bool HandleMainChord(int key, Qt::KeyboardModifiers modifiers);
    // The panes' Space on its release: the next mail, Ctrl+Space the previous one.
    void HandleMainShortcut(int key, Qt::KeyboardModifiers modifiers);

    // Keys of the message list. On their press End, Home, Page Up and Page
    // Down quiet the selection's hand-over, so that a held key does not show
    // every mail passed; their release hands over the row reached. On the
    // press too: Ctrl+A selects every row; Shift+Delete removes the selected
    // mails for good (after a question with AskBeforeDeleting), Delete moves
    // them to the deleted-items folders. True when the list's own handling
    // of the press must not run.
    bool ListView3KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated);
    // Keys of the text view on their press: Ctrl+A selects its text, Delete
    // and Shift+Delete act on the list's selected mails.
    bool RichEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated);
    void ListView3KeyUp(int key, Qt::KeyboardModifiers modifiers);
    // Every selected mail in a viewer window of its own.
    void ListView3DblClick();
    void Selectall1Click();

    // The command buttons' pictures from ImageList2, once it is loaded.
    void ShowToolbarImages();
    // The new-mail, reply and forward buttons: a compose window, for reply and
    // forward one for each selected row.
    // The template name is a user template's (from PopupMenu7, PopupMenu8),
    // empty for the built-in one.
    void ToolButton2Click(const std::string& templateName = {});
    // After "Template.dat" is loaded or changed: the template menus of the
    // new-mail and reply buttons and of every open compose window follow
    // TemplateList (template_menus.cpp).
    void RebuildTemplateMenus();
    void ToolButton3Click(const std::string& templateName = {});
    void ToolButton6Click();
    void ToolButton4Click();
    void ToolButton9Click();
    // Moves the selected mails to the deleted-items folders; in one of those
    // folders they go for good, after a question with AskBeforeDeleting.
    void ToolButton5Click();
    // Sends the to-send folders' mails in one run; disabled until it ended.
    void ToolButton8Click();
    // The list refilled after sent or stored mail was filed; the read-receipt
    // answer for mails opened on purpose.
    void InstallSendingHandlers();
    // The list narrowed to the mails of the day clicked.
    void MonthCalendar1Click();

    // The option NewMailsOnTop set (loaded or chosen): the list sorts the
    // other way round.
    void NewMailsOnTopChanged(bool newMailsOnTop);

    // What the store's mail operations do to the window.
    void ClearPreview() override;
    void ShowRowCount() override;
    void BlankPreview() override;
    std::vector<MessageRowFields> SelectedRows() override;
    long FirstSelectedRow() override;
    void DeleteSelectedRows() override;
    void FitListColumn() override;
    void SelectListItem(long index) override;

    // The poll, every 300 ms: serves one hand-over of a worker a tick, the
    // first that waits of: the mails stored into the open folder, a password
    // request, the server preview, the questions about a message that could
    // not be downloaded or filed.
    void Timer6Timer();
    // The deferred close: closes once no worker runs any more; meanwhile a
    // worker waiting for a password or the server preview is answered
    // without a window.
    void Timer9Timer();
    // The prompt the poll shows for a worker; not owned.
    void SetPasswordPrompt(PasswordPrompt* prompt) { passwordPrompt_ = prompt; }
    // The server preview the poll runs; not owned. Without one every message
    // is downloaded.
    void SetServerPreview(ServerPreview* preview) { serverPreview_ = preview; }

    // The auto-check countdown, every 10 s while "Auto check-mail" is on.
    void Timer3Timer();
    // "Auto check-mail": the switch inverted, the countdown started anew, the
    // settings saved.
    void Autocheckmail1Click();
    // The delayed preview of the selected row (with AutoView).
    void Timer8Timer();
    // Marks the selected mail read: its unread mark goes, its row and its
    // folder's counter follow; its read-receipt request is answered.
    void Timer2Timer();
    void Timer10Timer();
    // What the delayed preview does with the row: ShowRowInPreview, unless a
    // test puts its own in place.
    std::function<void(int row)> PreviewRow;

    // The preview pane. Shows the stored mail of these row fields: its HTML
    // in the browser or its text in the text view, its attachments in the
    // button's menu (and the box); with alsoInViewer in a viewer too (-1: a
    // free or new one). A row of the list (not -1) arms the mark-as-read
    // timer. A mail no longer in the index leaves the pane empty.
    void ShowMailInPreview(const MessageRowFields& mail, bool forceHtml, bool alsoInViewer, int viewerIndex,
                           int row);
    void ShowRowInPreview(int row, bool alsoInViewer, int viewerIndex);
    // A stored mail in a viewer window: its view file "temp/Mail<n>.html".
    void ShowMailInViewer(const TMailFile& mail, int viewerIndex);
    // Whether the page of the mail may load remote content: only for a
    // trusted sender, and only online. Sets the browsers' offline state.
    bool ApplyRemoteContentPolicy(const TMailFile& mail);
    // The same for a mail whose sender is not trusted: never.
    bool ApplyUntrustedContentPolicy();
    // Empties the preview: the text view cleared and shown, the browser
    // hidden, the attachment strip and box hidden.
    void EmptyPreview();
    // Empties the preview when the mail it shows is no longer in the list
    // (sent away from the outbox, moved by a worker).
    void ForgetPreviewOfGoneMail();
    // Whether the preview's page file could ask for remote content at all.
    bool PageMayLoadRemoteContent() const;
    void TntToolButton3Click();
    void Online1Click();
    void Viewasplaintext1Click();
    // A link clicked in the preview or the text view, or a new window the
    // page asked for: opened outside when the open folder allows links.
    void OpenPreviewLink(const QUrl& url);
    void EmbeddedWB1DocumentComplete();
    // Prints the browser's page after the print dialog; "Printing not
    // possible" when that fails.
    void PrintBrowserDocument(MailBrowser& browser);
    // An attachment of CurrentMail chosen in the menu or the box: the
    // attachment question, then opened from "temp/" or saved into a folder.
    void OnAttachmentClick(const std::string& name);
    void ToolButton7Click();

    // The folder tree: a click (or a key) opens the selected folder.
    void ListView1Click();
    // The selected mails of the list dropped on a folder's node.
    void TreeView1DragDrop(FolderNode* node);
    void TreeView1KeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The folder tree's menu (folder_commands.cpp).
    void NewFolder1Click();
    void Properties1Click();
    void DeleteFolder1Click();
    void Rename1Click();
    void Deleteallemals1Click();
    void Deleteallattachmentsinthisfolder1Click();
    void MarkalleMailsasread2Click();
    void Usefilter1Click();
    void ShowContacts1Click();
    // The contact list shown or hidden as the setting ShowContacts says.
    void ShowContactList();

    // The new-mail ticker (MInfo): shown with its marquee running, hidden
    // unless it is to stay visible.
    void ShowNewMailTicker();
    void HideNewMailTicker();
    // The ticker's click, its 3 s reappearance and its menu served by this window.
    void ServeTicker(TMInfo& ticker);
    // A click on the ticker: hidden, or with TickerAlwaysVisible emptied.
    void TickerClicked();
    // One marquee step every ninth tick of 20 ms.
    void Timer5Timer();
    void Timer7Timer();

    // The main window's part of "WindowProperties.dat", of which the first
    // `lines` were read.
    void ApplyWindowProperties(const WindowProperties& p, std::size_t lines = WindowPropertyLineCount);
    void StoreWindowProperties(WindowProperties& p) const;

    // Arranges the panes as layout 1 to 11 says (the folder column, the list
    // and the preview in their places, at the layout's sizes), the list in
    // columns or, in layouts 3 and 6 to 9, as cards (6 to 9 sorted by date).
    // Any other number only resets the list's columns and shows the preview.
    // Stores the number in CurrentLayout and the settings.
    void SetLayout(int layout);
    // The list's font size in points; cards are five times as high.
    void SetMessageListFontSize(int size);
    // Layouts 9 and 10: a look at the list after it scrolled or its selection
    // changed; far enough from where it was, it grows over the preview.
    void ListView3Scrolled();
    // A mail shown: the list grown over the preview gives the room back.
    void RestoreExpandedList();
    // The banner of the tool strip, for the languages it is made for.
    void ShowLocaleBanner();
    QMenu* Design1;
    // The font family of the window's lists and text view; an empty name
    // changes nothing.
    void SetApplicationFont(const std::string& name);

    // The session's window state in the profile folder: the sizes, the list's
    // columns, the expanded folders and the open folder are read at start-up
    // and written, with the proxy settings, at the end of the session. A file
    // that cannot be written is reported and the rest are still written.
    void LoadWindowSizes();
    void LoadListColumnsFile();
    void OpenStartFolder();
    void SaveSessionState();
    // Logout: nothing of the old profile stays in sight behind the login
    // window (folder tree, list, preview, counters, user name, open folder).
    void ClearProfileView();

    // The options password, when the options have one, asked for in the
    // input box: true when it was typed (a wrong one ends the command
    // without a word), or when there is none.
    bool PasswordGatePassed();
    // The accounts dialog, its folder boxes filled, not modal.
    void Options5Click();
    void Accounts1Click();
    // The account wizard, not modal.
    void Newaccount1Click();

    // Logout: refused (message 34) while a check or a send runs; every
    // change of the message index is on the disk before the profile's lists
    // go, and a failed save keeps the profile open.
    void Logout1Click();

    // The menu bar's own commands (menu_commands.cpp).
    // Every mail of every folder read; a file that cannot be written keeps the marks.
    void Markallemailsasread1Click();
    void DateWindow1Click();
    // The filter list, its editor's parameter box prepared.
    void Filter1Click();
    void Help1Click();
    void Forum1Click();
    void Image1Click();
    void RegisterZoraMail2Click();
    void FailureReport1Click();
    // The version page: this version, another one (asked whether to get
    // it), or no answer that is a version ("Failure" and why).
    void Checkforupdates1Click();
    // The selected mails as pages under a chosen name, one numbered file a
    // mail; a taken name is reported, never overwritten.
    void html1Click();
    // The spam button: the selected mails to their spam folders, or in a
    // spam folder back to their incoming folders.
    void TntToolButton2Click();
    // The spam button's picture and hint for the folder listed.
    void ShowSpamButtonMode(const std::string& folder);
    void Exit1Click();
    void Show1Click();
    void PopupMenu4Popup();
    void News1Click();
    void Showticker1Click();
    // The close query: false refuses the close.
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPanes();
    // The toolbar's buttons in their order, the quick search and the banner.
    void BuildToolBar();
    void BuildMenus();
    // The items of the menu bar that no other builder makes.
    void BuildMenuCommands();
    // Every menu's items in the order of the menu bar's table; items the
    // table does not name keep their order after it.
    void ArrangeMenus();
    // The calendar's buttons, and what the calendar asks of this window.
    void BuildCalendarCommands();
    void BuildDesignMenu();
    // A drag event over the folder tree (the other panes refuse drops),
    // counted into DragOverCount.
    void CountDragEvent();
    void ArrangePanes(int layout);
    // The list's rows as cards (no headers, one column), or in columns.
    void ShowListAsCards(bool cards);
    // The Options menu and the per-account menus handed to the account list.
    void BuildAccountCommands();
    // The address book's menus and the contact list below the folder tree.
    void BuildContactCommands();
    // File > Print, Export and Import of mails, View > source, the Help menu.
    void BuildFileAndHelpCommands();
    void BuildFolderCommands();
    void BuildSearchCommands();
    void HookSearchWindow(TForm10& window);
    void ShowAddressSearch(AddressSearch kind, const std::string& address);
    // The one folder node selected, or nullptr.
    const FolderNode* SelectedFolderNode() const;
    // Message 34 while a check or send runs.
    bool RefuseWhileMailMoves();
    // After a folder was renamed, moved or deleted: the lists derived from
    // the accounts and the tree.
    void AfterFolderChange();
    void Addtocontacts1Click();
    void BuildListContextMenus();
    void ReceiveHandOvers();
    void ServeWaitingHandOvers();
    void SelectRow(int row);
    void ShowFilteredRows(std::vector<MessageRow> rows);
    void ListView3SelectItem(const QItemSelection& selected, const QItemSelection& deselected);
    // Keys and clicks of every window of the program, before their target
    // sees them; true swallows the event.
    bool DoMessage(QObject* target, QEvent* event);
    void OpenAnswerEditors(AnswerMode mode, const std::string& templateName = {});
    void BuildPreview();
    void BuildPreviewMenus();
    void ShowAttachmentsOf(const TMailFile& mail);
    // Loads "Mail.rtf" into the text view; an HTML mail's text view shows
    // the text of its HTML.
    void LoadTextView(bool isHtml);
    // Shows "Mail.html" in the browser, first rewritten as a page when it holds text.
    void ShowPreviewPage(bool remoteAllowed);
    // Removes the selected mails; for good after a question when the option
    // AskBeforeDeleting is on, or always with alwaysAsk.
    void DeleteListedMails(bool permanent, bool alwaysAsk = false);

    // A refused close turns the timers it stopped on again.
    void RestartTimers();
    // The poll's branches after the merge.
    void ServeCheckQuestion(std::atomic<bool>& flag, StringList& deleteList);
    void ServeServerPreview();
    void ShowMarqueeStep();
    // The row of SelectedMailId: at SelectedRowIndex when it is there, else
    // the first row with the Id; -1 for none.
    int SelectedMailRow() const;
    // The saved pane sizes; a hidden window's splitters have no size yet to
    // divide, so they wait for the show, and a window being maximized waits
    // for its maximized size (or for paneSizesWait_ when none comes).
    void ApplyPaneSizes();
    void PaneSizesWaitEnded();

    StartupHost* host_ = nullptr;
    struct PaneSizes {
        int listHeight = 0, treeHeight = 0, leftWidth = 0, listWidth = 0;
    };
    std::optional<PaneSizes> pendingPanes_;
    bool maximizePending_ = false;
    QSize sizeBeforeMaximize_;
    QTimer* paneSizesWait_ = nullptr;
    std::array<QLabel*, 4> statusPanels_{};
    std::unique_ptr<HandOverServer> handOver_;
    std::unique_ptr<CalendarHost> calendarHost_;
    std::deque<HandOverConnection> waitingHandOvers_;
    bool handOversHeld_ = false;
    QSocketNotifier* handOverNotifier_ = nullptr;
    PasswordPrompt* passwordPrompt_ = nullptr;
    ServerPreview* serverPreview_ = nullptr;
    bool pollWaitsForUser_ = false; // a question or the preview is open
    bool firstShow_ = true;
    bool selectItemAttached_ = true;
    bool navigationKeyDown_ = false;
    bool autoCheckWasOn_ = false;
    bool tickerWasOn_ = false;
    bool previewIsPage_ = false;                   // "Mail.html" holds a page (not the text of a plain mail)
    bool remoteBlocked_ = false;                   // the page shown has remote content it may not load
    QAbstractItemDelegate* rowDelegate_ = nullptr; // the list's own
    DateColumnDelegate* dateDelegate_ = nullptr;
    MessageCardDelegate* cardDelegate_ = nullptr;
};

extern TForm1* Form1;

// The layouts whose list is one wide column of cards; those sorted by date.
bool TallListLayout(int layout);
bool LayoutSortsByDate(int layout);
// The languages of the tool strip's banner.
bool LocaleShowsBanner(QLocale::Language language);

} // namespace zora
