/*
 * Builds the mail program's main window and runs it: folder tree, message list, preview, menus,
 * tray icon, timers and status bar. FillMessageList puts a folder's rows into the list, and a
 * change of selection there passes through ListView3SelectItem, which notes the chosen mail in
 * shared globals and starts a short timer instead of acting at once. Keys reach the window through
 * an application-wide event filter, DoMessage, which turns them into selection moves, deletions
 * and new editor windows. Closing goes through FormCloseQuery, which may hide the window, refuse,
 * or put the close off until the workers have ended. Sizes read from the settings wait in
 * pendingPanes_ until the window is visible, so that the splitters have real sizes to divide.
 */
#include "mainwindow/ui/form1.h"

#include "compose/ui/open_windows.h"
#include "compose/ui/zeditor.h"
#include "compose/ui/zviewer.h"
#include "core/command_line.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "feeds/ui/nf_form.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/pending_rows.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/command_line_actions.h"
#include "mainwindow/ui/form26.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/window_files.h"
#include "platform/single_instance.h"
#include "store/account_folders.h"
#include "store/folder_tree.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/list_columns.h"
#include "transfer/account_passwords.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_set>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QSoundEffect>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zora {

TForm1* Form1 = nullptr;

namespace {

// Returns the widget in its own type, so that one expression can create it, name it and assign it
// to a member.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QWidget* Pane(const char* name, QWidget* parent) {
    return Named(new QWidget(parent), name);
}

// The timer is created stopped and belongs to its parent; the interval is in milliseconds.
QTimer* Timer(const char* name, int ms, QObject* parent) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    return timer;
}

// The layouts whose list is one wide column.
bool TallListLayout(int layout) {
    return layout == 3 || (layout >= 6 && layout <= 9);
}

} // namespace

MediaPlayer::MediaPlayer() = default;
// Defined here, where the full QSoundEffect type is included, because destroying the effect needs
// the complete type.
MediaPlayer::~MediaPlayer() = default;

// Opens nothing: it only tells whether FileName can be read at this moment. Play does not ask it.
bool MediaPlayer::Open() const {
    return QFileInfo(FileName).isReadable();
}

void MediaPlayer::Play() {
    // Made on first use: a session without a sound never opens the audio output.
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    // FileName may have changed since the last call. The source is set only when it differs, so
    // repeating the same sound does not set it anew.
    const QUrl source = QUrl::fromLocalFile(FileName);
    if (effect_->source() != source) effect_->setSource(source);
    effect_->play();
}

void MediaPlayer::Stop() {
    if (effect_) effect_->stop();
}

// The file last given to the audio output, which can differ from FileName until the next Play;
// empty before the first one.
QString MediaPlayer::PlayedFile() const {
    return effect_ ? effect_->source().toLocalFile() : QString();
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zora-Mail"));
    resize(900, 600);
    // The panes and menus come first, because the code below uses what they create, such as
    // PopupMenu4 for the tray icon.
    BuildPanes();
    BuildMenus();

    Timer3 = Timer("Timer3", 10000, this);
    Timer4 = Timer("Timer4", 10000, this);
    Timer5 = Timer("Timer5", 20, this);
    Timer6 = Timer("Timer6", 300, this);
    Timer9 = Timer("Timer9", 2000, this);
    Timer1 = Timer("Timer1", 1000, this);
    // Timer1 hides the window once, one second after a minimized start. The other timers are left
    // repeating and run until something stops them.
    Timer1->setSingleShot(true);
    Timer2 = Timer("Timer2", 1, this);
    Timer7 = Timer("Timer7", 1000, this);
    Timer8 = Timer("Timer8", 250, this);
    Timer10 = Timer("Timer10", 1000, this);
    connect(Timer1, &QTimer::timeout, this, &QWidget::hide);
    connect(Timer4, &QTimer::timeout, this, &TForm1::ShowClock);
    CheckRun = new CheckRunControls(this);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    connect(Timer6, &QTimer::timeout, this, &TForm1::Timer6Timer);
    connect(Timer9, &QTimer::timeout, this, &TForm1::Timer9Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Timer5, &QTimer::timeout, this, &TForm1::Timer5Timer);
    connect(Timer7, &QTimer::timeout, this, &TForm1::Timer7Timer);
    connect(Timer8, &QTimer::timeout, this, &TForm1::Timer8Timer);
    connect(Timer10, &QTimer::timeout, this, &TForm1::Timer10Timer);
    Autocheckmail1 =
        Named(CheckRun->CheckMail2->addAction(QStringLiteral("Auto check-mail")), "Autocheckmail1");
    Autocheckmail1->setCheckable(true);
    // The check mark is read from the settings each time the menu opens, so it is right even if
    // the option was changed elsewhere. setChecked does not emit triggered, so this does not run
    // the click handler.
    connect(CheckRun->CheckMail2, &QMenu::aboutToShow, this,
            [this] { Autocheckmail1->setChecked(CurrentSettings()->AutoCheckEnabled); });
    connect(Autocheckmail1, &QAction::triggered, this, &TForm1::Autocheckmail1Click);
    Log1 = Named(CheckRun->CheckMail2->addAction(QStringLiteral("Log")), "Log1");
    connect(Log1, &QAction::triggered, this, [] {
        if (Form26 != nullptr) Form26->show();
    });
    // Of the timers made here only the clock's starts at once; it updates the text every 10
    // seconds.
    Timer4->start();

    StoreWindow = this;
    // Set on the application, the filter sees events of other windows too, which is how keys
    // pressed in a viewer window reach DoMessage.
    qApp->installEventFilter(this);

    // Workers log from their own threads; the status bar changes on this one.
    SetLogTextSink([this](const std::string& text) {
        // The text is copied into the queued call, since the worker's string may be gone before
        // this thread runs it. Qt drops the call if the window has been destroyed by then.
        QMetaObject::invokeMethod(
            this, [this, shown = QString::fromStdString(text)] { SetStatusText(3, shown); },
            Qt::QueuedConnection);
    });

    TrayIcon = Named(new QSystemTrayIcon(this), "TrayIcon");
    TrayIcon->setToolTip(QStringLiteral("Zora-Mail"));
    TrayIcon->setContextMenu(PopupMenu4);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) Show1Click();
    });
    // The end of the desktop session closes the program even with close-to-tray on.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { WindowsEnding = true; });

    // Without English texts the program still starts, with empty captions.
    try {
        // The texts are emptied before loading, so a failed load leaves blanks and not a mixture.
        LanguageTexts.Assign({});
        LoadEnglishTexts(ProgramFolder);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

TForm1::~TForm1() {
    // The sink holds a pointer to this window, so it must be removed before the window's parts go;
    // a worker logging later would otherwise call into a destroyed object.
    SetLogTextSink({});
    if (StoreWindow == this) StoreWindow = nullptr;
}

// The nesting is what the splitters divide: Splitter1 sets the folder side (Panel3) against the
// mail side (Panel2), Splitter4 the tree against ListBox1, Splitter2 the message list against the
// preview, and Splitter3 the preview text against ListView1. SetLayout and ApplyPaneSizes rely on
// this order of children.
void TForm1::BuildPanes() {
    auto* central = Pane("Panel1", this);
    setCentralWidget(central);

    Panel6 = Pane("Panel6", central);
    ToolButton1 = Named(new QToolButton(Panel6), "ToolButton1");
    ToolButton1->setText(QStringLiteral("Check Mail"));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto command = [this](const char* name, const QString& caption, void (TForm1::*click)()) {
        auto* button = Named(new QToolButton(Panel6), name);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(button, &QToolButton::clicked, this, click);
        return button;
    };
    ToolButton2 = command("ToolButton2", QStringLiteral("New Mail"), &TForm1::ToolButton2Click);
    ToolButton3 = command("ToolButton3", QStringLiteral("Reply"), &TForm1::ToolButton3Click);
    ToolButton4 = command("ToolButton4", QStringLiteral("Forward"), &TForm1::ToolButton4Click);
    ToolButton5 = command("ToolButton5", QStringLiteral("Delete"), &TForm1::ToolButton5Click);
    TntEdit1 = Named(new QLineEdit(Panel6), "TntEdit1");
    TntEdit1->setClearButtonEnabled(true);
    connect(TntEdit1, &QLineEdit::returnPressed, this, [this] {
        // The search starts on Return and stays within the current folder. With the field empty
        // this is a plain refill of the folder, which keeps the selection.
        FillMessageList(CurrentSettings()->CurrentFolder, LowerCaseText(TntEdit1->text().toStdString()),
                        false);
    });
    Panel7 = Pane("Panel7", Panel6);
    Panel7->hide();
    auto* tools = new QHBoxLayout(Panel6);
    tools->setContentsMargins(4, 2, 4, 2);
    for (QToolButton* button : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5})
        tools->addWidget(button);
    tools->addStretch();
    tools->addWidget(TntEdit1);
    tools->addWidget(Panel7);

    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    Panel3 = Pane("Panel3", Splitter1);
    Panel4 = Named(new QLabel(QStringLiteral("Folders"), Panel3), "Panel4");
    Splitter4 = Named(new QSplitter(Qt::Vertical, Panel3), "Splitter4");
    TreeView1 = Named(new FolderTreeView(Splitter4), "TreeView1");
    ListBox1 = Named(new QListWidget(Splitter4), "ListBox1");
    auto* folders = new QVBoxLayout(Panel3);
    folders->setContentsMargins(0, 0, 0, 0);
    folders->addWidget(Panel4);
    folders->addWidget(Splitter4, 1);

    Panel2 = Pane("Panel2", Splitter1);
    Splitter2 = Named(new QSplitter(Qt::Vertical, Panel2), "Splitter2");
    Panel10 = Pane("Panel10", Splitter2);
    ListView3 = Named(new QTreeView(Panel10), "ListView3");
    ListView3->setRootIsDecorated(false);
    ListView3->setUniformRowHeights(true);
    ListView3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selection is by whole rows because the code below reads it through selectedRows(), which
    // reports a row only when all its columns are selected.
    ListView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click opens the mail in a viewer, so it must not start editing a cell.
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column IDs 0-9 are the positions of this design order.
    MessageList = new MessageListModel(ListView3);
    ListView3->setModel(MessageList);
    ListView3->header()->setSectionsMovable(true);
    ListView3->header()->setSectionsClickable(true);
    connect(ListView3->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView3ColumnClick);
    // A dragged column is kept at once.
    connect(ListView3->header(), &QHeaderView::sectionMoved, this, [this] {
        // The exception is caught here because Qt does not support one passing out of a slot
        // through the signal that called it.
        try {
            SaveListColumns(*ListView3->header(), UserFolder + "Column.dat");
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    });
    // The selection model exists only once setModel has run. Setting another model later would
    // bring a new selection model without this connection.
    connect(ListView3->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::ListView3SelectItem);
    connect(ListView3, &QAbstractItemView::doubleClicked, this, &TForm1::ListView3DblClick);
    Panel9 = Pane("Panel9", Panel10);
    Panel9->hide();
    MonthCalendar1 = Named(new QCalendarWidget(Panel9), "MonthCalendar1");
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TForm1::MonthCalendar1Click);
    (new QVBoxLayout(Panel9))->addWidget(MonthCalendar1);
    auto* list = new QHBoxLayout(Panel10);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(ListView3, 1);
    list->addWidget(Panel9);

    TntPanel2 = Pane("TntPanel2", Splitter2);
    Splitter3 = Named(new QSplitter(Qt::Vertical, TntPanel2), "Splitter3");
    RichEdit1 = Named(new QTextBrowser(Splitter3), "RichEdit1");
    ListView1 = Named(new QListWidget(Splitter3), "ListView1");
    ListView1->hide();
    auto* preview = new QVBoxLayout(TntPanel2);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(Splitter3);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(Splitter2);
    Splitter1->setSizes({200, 700});
    Splitter2->setSizes({300, 300});
    Splitter4->setSizes({400, 150});

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel6);
    layout->addWidget(Splitter1, 1);

    StatusBar = Named(new QStatusBar(this), "StatusBar");
    setStatusBar(StatusBar);
    // Minimum widths of the status panels in pixels, one per panel. Panel 0 shows the row count,
    // panel 1 the clock and panel 3 the log text; the last panel also gets stretch 1 and takes the
    // remaining width.
    constexpr std::array<int, 4> widths{90, 130, 150, 50};
    for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(StatusBar);
        statusPanels_[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(statusPanels_[i], i + 1 == statusPanels_.size() ? 1 : 0);
    }
}

void TForm1::BuildMenus() {
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Logout1 = Named(File1->addAction(QStringLiteral("Logout")), "Logout1");
    Exit2 = Named(File1->addAction(QStringLiteral("Exit")), "Exit2");
    connect(Logout1, &QAction::triggered, this, &TForm1::Logout1Click);
    connect(Exit2, &QAction::triggered, this, &TForm1::Exit1Click);
    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Selectall1 = Named(Edit1->addAction(QStringLiteral("Select all")), "Selectall1");
    connect(Selectall1, &QAction::triggered, this, &TForm1::Selectall1Click);

    PopupMenu4 = Named(new QMenu(this), "PopupMenu4");
    Show1 = Named(PopupMenu4->addAction(QStringLiteral("Show")), "Show1");
    News1 = Named(PopupMenu4->addAction(QStringLiteral("News")), "News1");
    NewMail1 = Named(PopupMenu4->addAction(QStringLiteral("New Mail")), "NewMail1");
    Showticker1 = Named(PopupMenu4->addAction(QStringLiteral("Show ticker")), "Showticker1");
    Showticker1->setCheckable(true);
    Exit1 = Named(PopupMenu4->addAction(QStringLiteral("Exit")), "Exit1");
    connect(PopupMenu4, &QMenu::aboutToShow, this, &TForm1::PopupMenu4Popup);
    connect(Show1, &QAction::triggered, this, &TForm1::Show1Click);
    connect(News1, &QAction::triggered, this, &TForm1::News1Click);
    connect(NewMail1, &QAction::triggered, this, &TForm1::ToolButton2Click);
    connect(Showticker1, &QAction::triggered, this, &TForm1::Showticker1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

// Call it on the window's thread only. A panel number out of range, negative ones included, throws
// std::out_of_range from at().
void TForm1::SetStatusText(int panel, const QString& text) {
    statusPanels_.at(panel)->setText(text);
}

QString TForm1::StatusText(int panel) const {
    return statusPanels_.at(panel)->text();
}

void TForm1::ShowClock() {
    // The last three characters are cut off, so 14:05:09 shows as 14:05.
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).chopped(3);
    SetStatusText(1, time + QStringLiteral(" --- ") +
                         QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TForm1::AddTrayIcon() {
    QIcon icon = windowIcon();
    // A tray icon without an image would not be visible, so a standard picture of the style stands
    // in when the window has no icon.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    TrayIcon->setIcon(icon);
    TrayIcon->show();
}

void TForm1::RemoveTrayIcon() {
    TrayIcon->hide();
}

void TForm1::ListenForHandOver(std::unique_ptr<HandOverServer> server) {
    // The old notifier watches the old server's descriptor, so it goes before that server is
    // replaced. The new server must not be null, as its descriptor is read right away.
    delete handOverNotifier_;
    handOver_ = std::move(server);
    handOverNotifier_ = new QSocketNotifier(handOver_->Descriptor(), QSocketNotifier::Read, this);
    connect(handOverNotifier_, &QSocketNotifier::activated, this, &TForm1::ServeHandOvers);
}

void TForm1::ServeHandOvers() {
    // One activation can stand for several waiting connections, so they are accepted until none is
    // left. Each is acknowledged only after its text has been handled.
    while (auto connection = handOver_->Accept()) {
        WMCopyData(connection->Text());
        connection->Acknowledge();
    }
}

// Handed-over text takes the same way as command line arguments: it is split, logged and given to
// HandleParameters.
void TForm1::WMCopyData(const std::string& text) {
    const std::vector<std::string> arguments = SplitHandOverText(text);
    LogArguments("hand-over:", arguments);
    CommandLineActions actions;
    HandleParameters(arguments, actions);
}

// Resets the column widths and pane sizes to the defaults of the layout, so saved columns and
// sizes have to be applied after it. Layout 11 is the one without the preview pane.
void TForm1::SetLayout(int layout) {
    CurrentLayout = layout;
    ListView3->setHeaderHidden(false);
    constexpr std::array<int, list_column::Count> widths{25, 25, 25, 200, 200, 120, 120, 50, 50, 50};
    for (int c = 0; c < list_column::Count; ++c)
        ListView3->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    TntPanel2->setVisible(layout != 11);
    RichEdit1->show();
    for (QSplitter* splitter : {Splitter1, Splitter2, Splitter3, Splitter4})
        splitter->setHandleWidth(3);
    const int width = this->width();
    const int height = this->height(); // the panes of a hidden window are not laid out yet
    // Sizes are worked out from the window itself: at 900 by 600 the folder side gets 225 and the
    // mails 675, the list 200 and the preview 400.
    Splitter1->setSizes({width / 4, width - width / 4});
    Splitter2->setSizes({height / 3, height - height / 3});
}

void TForm1::SetApplicationFont(const std::string& name) {
    if (name.empty()) return;
    ApplicationFontName = name;
    const QString family = QString::fromStdString(name);
    for (QWidget* w : std::initializer_list<QWidget*>{this, TreeView1, ListView3, ListView1, RichEdit1}) {
        // Only the family is changed on a copy of the widget's own font, so its size and style
        // stay. An empty name leaves all fonts as they are.
        QFont font = w->font();
        font.setFamily(family);
        w->setFont(font);
    }
}

void TForm1::LoadWindowSizes() {
    // One object is both filled and applied: the inner call loads it and returns the number of
    // lines read, and both arguments are evaluated before ApplyWindowProperties looks at the
    // values.
    ApplyWindowProperties(CurrentWindowProperties, LoadWindowProperties(CurrentWindowProperties));
}

// Belongs after SetLayout, which sets the CurrentLayout tested here and would overwrite the loaded
// widths. Without a saved file the widths stay as they are.
void TForm1::LoadListColumnsFile() {
    const std::string file = UserFolder + "Column.dat";
    // The tall layouts set their one column themselves.
    if (!TallListLayout(CurrentLayout) && std::filesystem::exists(file))
        LoadListColumns(*ListView3->header(), file);
}

void TForm1::OpenStartFolder() {
    ExpandSavedFolders(FolderTreeNodes, LoadFolderState());
    TreeView1->TreeRebuilt(); // the view was drawn before the saved folders were expanded
    // A copy, not a reference: the setting is cleared two steps further on, and FillMessageList
    // must still get the name. With the setting empty the folder counts as newly opened, so the
    // first mail is selected if the option asks for it and the list scrolls to the newest end.
    const std::string folder = CurrentSettings()->CurrentFolder;
    if (folder.empty()) return;
    ChangeSettings([](Settings& s) { s.CurrentFolder.clear(); }); // a new folder: selects per the options
    FillMessageList(folder, "", false);
}

void TForm1::SaveSessionState() {
    // Copies the present sizes, folder and sort into CurrentWindowProperties, which the first save
    // below writes out; it has to come before the saves.
    StoreWindowProperties(CurrentWindowProperties);
    const std::function<void()> saves[] = {
        [] { SaveWindowProperties(CurrentWindowProperties); },
        [] { SaveProxySettings(CurrentProxy); },
        [] { SaveFolderState(ExpandedFolderPaths(FolderTreeNodes)); },
        [this] { SaveListColumns(*ListView3->header(), UserFolder + "Column.dat"); },
    };
    // Each save has its own try block, so one file that cannot be written is reported and the
    // others are still saved.
    for (const auto& save : saves) {
        try {
            save();
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    }
}

void TForm1::Logout1Click() {
    if (host_ != nullptr) host_->RunStartupAgain();
}

void TForm1::Exit1Click() {
    // Without this flag FormCloseQuery would only hide the window when close-to-tray is on.
    WindowsEnding = true;
    close();
}

void TForm1::Show1Click() {
    // Brings the window back from hidden, minimized or maximized to its normal size; raising and
    // activating then put it in front with the keyboard focus.
    showNormal();
    raise();
    activateWindow();
}

void TForm1::PopupMenu4Popup() {
    const QList<QAction*> accounts = CheckRun->CheckMail1->actions();
    // The caption is set at each opening, so it follows a change of language. The test for an
    // empty list is needed because front() requires an element.
    if (!accounts.isEmpty()) accounts.front()->setText(QString::fromStdString(LanguageTexts[295]));
    Showticker1->setChecked(CurrentSettings()->TickerAlwaysVisible);
}

void TForm1::News1Click() {
    if (NFForm != nullptr) NFForm->show();
}

void TForm1::Showticker1Click() {
    // The setting is what gets toggled; the check mark is then copied from it, so the two agree
    // whatever state the menu item had.
    ChangeSettings([](Settings& s) { s.TickerAlwaysVisible = !s.TickerAlwaysVisible; });
    Showticker1->setChecked(CurrentSettings()->TickerAlwaysVisible);
    SaveSettingsOrShowError();
}

// Decides whether the window may close now. In order: hide to the tray, refuse while mail is being
// sent, put the close off while other workers run, refuse while the index is being replaced. The
// timers are stopped before these checks so that none fires in between, and each outright refusal
// after that starts them again through RestartTimers.
bool TForm1::FormCloseQuery() {
    if (CurrentSettings()->CloseToTray && !WindowsEnding) {
        hide();
        return false;
    }
    if (!Timer9->isActive()) { // a deferred close found them off already
        autoCheckWasOn_ = Timer3->isActive();
        tickerWasOn_ = Timer5->isActive();
    }
    Timer3->stop();
    Timer4->stop();
    Timer5->stop();
    Timer6->stop();
    if (RunningSendCount() > 0) {
        Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromStdString(MessageTexts[34]),
                        MessageKind::Information);
        RestartTimers();
        return false;
    }
    // A running worker still files mail and uses the lists: stop it and close
    // once it has ended, however long its server takes.
    if (RunningWorkerCount() > 0) {
        // The first attempt asks the workers to stop and starts Timer9, which repeats the close.
        // Further attempts meanwhile only return false. The other timers stay stopped, since the
        // program is already on its way out.
        if (!CloseDeferred) {
            StopRequested = true;
            ProgramClosing = true;
            CloseDeferred = true;
            Timer9->start();
        }
        return false;
    }
    // Not while the message index is being replaced; the user closes again.
    if (!MailHeadSaved.load()) {
        RestartTimers();
        return false;
    }
    return true;
}

// Undoes the stops made by FormCloseQuery after a refused close. The clock and Timer6 always
// start; Timer3 and Timer5 only if they were running before.
void TForm1::RestartTimers() {
    Timer4->start();
    Timer6->start();
    if (autoCheckWasOn_) Timer3->start();
    if (tickerWasOn_) Timer5->start();
}

// Runs every two seconds during a deferred close. As long as a worker lives it repeats the stop
// request and answers whatever the worker may be waiting for; once none is left it closes the
// window again.
void TForm1::Timer9Timer() {
    if (RunningWorkerCount() > 0) {
        StopRequested = true;
        // A check blocked in a server call returns once its connection is cut.
        if (CheckRunning && !CheckRun->Timer->isActive()) CheckRun->StartStopTimer();
        // The user is leaving: a worker waiting for a password or for the
        // server preview gets its answer without a window (a question it
        // drops itself), so that it sees the stop and ends.
        CancelPasswordRequest();
        // When pollWaitsForUser_ is set, the request is left alone and is not answered from here.
        if (!pollWaitsForUser_) ServePreviewRequest(nullptr);
        return;
    }
    Timer9->stop();
    // This goes through closeEvent and FormCloseQuery once more, which no longer finds a running
    // worker to wait for.
    close();
}

// Replaces the list's content with a folder or a search in it. A plain refill of the current
// folder keeps the selection; a search does not. The scroll position is kept in both cases. A
// different folder becomes the current one and scrolls to its newest end. With showSelected the
// restored selection is also loaded again.
void TForm1::FillMessageList(const std::string& folder, const std::string& searchText, bool showSelected) {
    const auto settings = CurrentSettings();
    // Compared before CurrentFolder is changed below; afterwards every folder would look like the
    // current one.
    const bool sameFolder = folder == settings->CurrentFolder;
    const bool keepSelection = sameFolder && searchText.empty();
    const bool loadFirst = (!sameFolder || !searchText.empty()) && settings->LoadFirstMessage;
    Panel4->setText(QStringLiteral(" ") + QString::fromStdString(folder));

    std::unordered_set<std::string> selectedIds;
    // Rows are remembered by mail ID and not by number, because the rebuilt and sorted list can
    // hold the same mail at another place.
    if (keepSelection)
        for (const QModelIndex& i : ListView3->selectionModel()->selectedRows())
            selectedIds.insert(MessageList->Row(i.row()).Id);
    std::string topId;
    if (const QModelIndex top = ListView3->indexAt(QPoint(0, 0)); sameFolder && top.isValid())
        topId = MessageList->Row(top.row()).Id;
    if (!sameFolder) ChangeSettings([&](Settings& s) { s.CurrentFolder = folder; });

    std::vector<MessageRow> rows = BuildMessageRows(folder, searchText);
    ClearPendingRows(); // rows queued for the old content
    SortMessageRows(rows, SortColumn, SortToggle);
    // Both timers may still be counting for a row of the old content, so they are stopped before
    // the rows are exchanged.
    Timer2->stop();
    Timer8->stop();
    {
        // With signals blocked, ListView3SelectItem does not take the restored rows for new
        // choices of the user; it would clear SelectedMailId, hide the ticker and start the
        // loading timer.
        const QSignalBlocker quiet(ListView3->selectionModel());
        MessageList->SetRows(std::move(rows));
        ListView3->selectionModel()->clear();
        int topRow = -1;
        for (int r = 0; r < MessageList->rowCount(); ++r) {
            const std::string& id = MessageList->Row(r).Id;
            if (topRow < 0 && !topId.empty() && id == topId) topRow = r;
            // Erasing the ID tests for it and uses it up in one step, so an ID that occurs twice
            // is selected only at its first row.
            if (selectedIds.erase(id) == 0) continue;
            ListView3->selectionModel()->select(MessageList->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // With several restored rows the lowest one in the list is left in SelectedMailId,
            // since each one overwrites the one before.
            if (showSelected) {
                SelectedMailId = id;
                SelectedRowIndex = r;
                Timer8->start();
            }
        }
        if (topRow >= 0) ListView3->scrollTo(MessageList->index(topRow, 0), QAbstractItemView::PositionAtTop);
    }
    ShowRowCount();
    if (const int count = MessageList->rowCount(); count > 0) {
        const int last = count - 1;
        // The signals are on again here, so this selection runs ListView3SelectItem and gets the
        // mail loaded. With 40 rows sorted by date and new mails at the bottom, row 39 is chosen;
        // otherwise row 0.
        if (loadFirst) SelectRow(!settings->NewMailsOnTop && SortColumn == list_column::Date ? last : 0);
        if (!sameFolder) ListView3->scrollTo(MessageList->index(settings->NewMailsOnTop ? 0 : last, 0));
    }
    FitListColumn();
}

// Narrows the rows now listed, so an earlier search still limits the result.
void TForm1::ShowMailsNewerThan(int days) {
    std::vector<MessageRow> rows = MessageList->Rows();
    KeepRowsNewerThan(rows, days, NowDayCount());
    ShowFilteredRows(std::move(rows));
}

void TForm1::ShowMailsOfDay(double day) {
    // The whole folder is listed again first, so choosing a second day does not search only among
    // the mails of the first.
    FillMessageList(CurrentSettings()->CurrentFolder, "", false);
    std::vector<MessageRow> rows = MessageList->Rows();
    KeepRowsOfDay(rows, day);
    ShowFilteredRows(std::move(rows));
}

void TForm1::ShowFilteredRows(std::vector<MessageRow> rows) {
    MessageList->SetRows(std::move(rows));
    SetStatusText(0, QString::number(MessageList->rowCount()) + QString::fromStdString(LanguageTexts[619]));
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The splitters have usable sizes only now that the window is shown, so the loaded pane sizes
    // are applied here.
    ApplyPaneSizes();
    // The scrolling and the minimized start belong to the first showing only; coming back from the
    // tray must not move the list or hide the window again.
    if (firstShow_) {
        firstShow_ = false;
        const auto settings = CurrentSettings();
        if (const int count = MessageList->rowCount(); count > 0)
            ListView3->scrollTo(MessageList->index(settings->NewMailsOnTop ? 0 : count - 1, 0));
        if (settings->StartMinimized) Timer1->start();
    }
    if (TallListLayout(CurrentLayout)) ListView3->setColumnWidth(0, ListView3->viewport()->width());
}

// Returning true ends the event here, and the widget it was meant for does not get it.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (DoMessage(watched, event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// Removes the selected mails; for good after a question when the option
// AskBeforeDeleting is on.
void DeleteListedMails(bool permanent, QWidget* owner) {
    // Only a removal for good is asked about, and only with the option on; a refusal leaves the
    // mails untouched.
    if (permanent && CurrentSettings()->AskBeforeDeleting &&
        !Modal().Question(owner, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(MessageTexts[28])))
        return;
    try {
        DeleteMailsFromList(permanent);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// Events of a scrolling view or a window often go to a child, such as the viewport, so children
// count as inside. A null control matches nothing.
bool Inside(const QWidget* target, const QWidget* control) {
    return control != nullptr && (target == control || control->isAncestorOf(target));
}

bool IsNavigationKey(int key) {
    return key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

// Looks at key events before their widgets do; true means the key is used up. Presses handle Tab
// and the start of list navigation, releases carry the shortcuts, so that an action runs once per
// keystroke.
bool TForm1::DoMessage(QObject* target, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter is called for a great many events, so everything but keys leaves at the first
    // test.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // Qt also sends key events to window objects that are not widgets. These are passed over, so a
    // key is handled only when it arrives at the widget.
    const auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();

    if (type == QEvent::KeyPress) {
        // Shift+Tab arrives as Key_Backtab. Both keys simply swap between the list and the
        // preview, as there are just two places to go.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (Inside(widget, RichEdit1)) {
                ListView3->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (Inside(widget, ListView3)) {
                RichEdit1->setFocus(Qt::TabFocusReason);
                return true;
            }
            return false;
        }
        if (widget != ListView3) return false;
        ListView3KeyDown(key);
        // Space and Ctrl+A act on their release; the list's own press
        // handling would first change the selection they start from.
        return key == Qt::Key_Space || (key == Qt::Key_A && modifiers == Qt::ControlModifier);
    }

    // A held key produces repeated releases on some platforms. Ignoring them makes a shortcut run
    // once, and keeps navigation waiting for the real release.
    if (keyEvent->isAutoRepeat()) return false;
    if (Inside(widget, RichEdit1)) {
        HandleMainShortcut(key, modifiers);
        return key == Qt::Key_Space;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Escape) {
        // Finds the viewer window the key was pressed in; slots can be empty or hold a hidden
        // window. Escape closes that viewer, Space shows the next mail in it and Ctrl+Space the
        // previous one.
        for (std::size_t i = 0; i < ViewerWindows.size(); ++i) {
            TZViewer* viewer = ViewerWindows[i];
            if (viewer == nullptr || !viewer->isVisible() || !Inside(widget, viewer)) continue;
            if (key == Qt::Key_Escape) {
                viewer->close();
            } else {
                // SelectNextMail and SelectPreviousMail show the mail in the viewer with this
                // index, so it must be set before they are called.
                ActiveViewerIndex = static_cast<int>(i);
                if (modifiers & Qt::ControlModifier)
                    SelectPreviousMail(true);
                else
                    SelectNextMail(true);
            }
            return true;
        }
    }
    if (widget == ListView3) {
        ListView3KeyUp(key, modifiers);
    } else if (widget == TreeView1 || widget == ListView1 || widget == ListBox1) {
        HandleMainShortcut(key, modifiers);
    }
    return false;
}

void TForm1::HandleMainShortcut(int key, Qt::KeyboardModifiers modifiers) {
    // An exact comparison: Ctrl together with Shift does not count, so Ctrl+Shift+N opens nothing.
    const bool ctrl = modifiers == Qt::ControlModifier;
    // Ctrl+E is the window's own shortcut: it starts the check on the key's press.
    if (ctrl && key == Qt::Key_N) {
        ToolButton2Click();
    } else if (ctrl && key == Qt::Key_R) {
        ToolButton3Click();
    } else if (ctrl && key == Qt::Key_F) {
        ToolButton4Click();
    } else if (key == Qt::Key_Space) {
        if (ctrl)
            SelectPreviousMail(false);
        else
            SelectNextMail(false);
    }
}

// While a navigation key is held the selection handler is detached, so running through the list
// does not start loading the mails passed on the way. ListView3KeyUp attaches it again.
void TForm1::ListView3KeyDown(int key) {
    if (!IsNavigationKey(key)) return;
    selectItemAttached_ = false;
    navigationKeyDown_ = true;
}

void TForm1::ListView3KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    selectItemAttached_ = true;
    if (IsNavigationKey(key) && navigationKeyDown_) {
        navigationKeyDown_ = false;
        if (const long first = FirstSelectedRow(); first >= 0) {
            const QModelIndex row = MessageList->index(static_cast<int>(first), 0);
            auto* selection = ListView3->selectionModel();
            // Selecting a row that is already selected emits no signal, so it is deselected first.
            // The second call then reaches ListView3SelectItem as a new selection and the mail is
            // loaded. With rows 5 to 9 selected, row 5 is the one loaded, and all five stay
            // selected.
            selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    HandleMainShortcut(key, modifiers);
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        // Detached, so that selecting the whole list neither replaces the noted mail nor starts
        // the loading timer.
        selectItemAttached_ = false;
        ListView3->selectAll();
        selectItemAttached_ = true;
    } else if (key == Qt::Key_Delete) {
        if (modifiers & Qt::ShiftModifier)
            DeleteListedMails(true, this);
        else
            ToolButton5Click();
    }
}

void TForm1::ToolButton5Click() {
    // In the deleted items folder a deletion is for good, so it falls under the question in
    // DeleteListedMails.
    DeleteListedMails(IsDeletedItemsFolder(CurrentSettings()->CurrentFolder), this);
}

void TForm1::MonthCalendar1Click() {
    const QDate d = MonthCalendar1->selectedDate();
    ShowMailsOfDay(EncodeDayCount({d.year(), d.month(), d.day()}));
}

void TForm1::ClearPreview() {
    RichEdit1->clear();
}

void TForm1::ShowRowCount() {
    SetStatusText(0, QString::number(MessageList->rowCount()) + QString::fromStdString(LanguageTexts[706]));
}

// Beyond the text, this empties ListView1 and hides it; ClearPreview leaves that list alone.
void TForm1::BlankPreview() {
    RichEdit1->clear();
    ListView1->clear();
    ListView1->hide();
}

namespace {
MessageRowFields FieldsOf(const MessageRow& row) {
    return {row.From, row.To, row.Subject, row.DateText, row.Folder, row.Id};
}

// The selection model gives no promise about order, so the numbers are sorted upwards. First, last
// and neighbouring rows can then be read off directly.
std::vector<int> SelectedRowNumbers(const QItemSelectionModel& selection) {
    std::vector<int> rows;
    for (const QModelIndex& i : selection.selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

std::vector<MessageRowFields> TForm1::SelectedRows() {
    std::vector<MessageRowFields> fields;
    for (int r : SelectedRowNumbers(*ListView3->selectionModel()))
        fields.push_back(FieldsOf(MessageList->Row(r)));
    return fields;
}

long TForm1::FirstSelectedRow() {
    const std::vector<int> rows = SelectedRowNumbers(*ListView3->selectionModel());
    return rows.empty() ? -1 : rows.front();
}

void TForm1::DeleteSelectedRows() {
    // The numbers are taken before anything is removed and worked through from the bottom, so a
    // removal never shifts a row still to come. With rows 2, 3, 4 and 7 selected, row 7 goes first
    // and then three rows starting at 2.
    const std::vector<int> rows = SelectedRowNumbers(*ListView3->selectionModel());
    // Runs of neighbouring rows go at once: a whole folder selected is one removal.
    for (auto r = rows.rbegin(); r != rows.rend();) {
        const int last = *r;
        int first = last;
        for (++r; r != rows.rend() && *r == first - 1; ++r)
            first = *r;
        MessageList->removeRows(first, last - first + 1);
    }
}

void TForm1::FitListColumn() {
    if (TallListLayout(CurrentLayout)) ListView3->setColumnWidth(0, ListView3->viewport()->width() - 2);
    // The view learns of selection changes by signal, and FillMessageList blocks those signals, so
    // a full redraw is needed to show the restored selection.
    ListView3->viewport()->update();
}

// An index past the end selects the last row: after a deletion has left 9 rows, index 9 becomes
// row 8. A negative index or an empty list changes nothing.
void TForm1::SelectListItem(long index) {
    const int count = MessageList->rowCount();
    if (index < 0 || count == 0) return;
    SelectRow(index < count - 1 ? static_cast<int>(index) : count - 1);
}

void TForm1::ListView3ColumnClick(int column) {
    // The click settles the sort column and direction first, as both the sorting and the arrow in
    // the header are taken from them. A true SortToggle means ascending.
    ClickSortColumn(column, SortColumn, LastSortColumn, SortToggle);
    MessageList->Sort(SortColumn, SortToggle);
    ListView3->header()->setSortIndicatorShown(true);
    ListView3->header()->setSortIndicator(SortColumn, SortToggle ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The row becomes the only selected one and the current one. If that changes the selection,
// ListView3SelectItem runs as it does for a click.
void TForm1::SelectRow(int row) {
    const QModelIndex index = MessageList->index(row, 0);
    ListView3->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    ListView3->scrollTo(index);
}

// Notes the selected mail in the globals and starts Timer8 afresh, so during quick changes its
// handler runs only 250 ms after the last one. Does nothing while detached by the navigation keys
// or Ctrl+A.
void TForm1::ListView3SelectItem(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!selectItemAttached_) return;
    Timer2->stop();
    Timer8->stop();
    // One signal can report both the old row leaving and the new one arriving, so the ID is
    // cleared before the new row sets it. When rows are only deselected it stays empty.
    if (!deselected.isEmpty()) SelectedMailId.clear();
    bool any = false;
    for (const QItemSelectionRange& range : selected) {
        if (range.left() != 0) continue; // the row's other cells
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Each newly selected row overwrites the one before, so the last row reported is the
            // one remembered, while the counter goes up for every row.
            SelectedMailId = MessageList->Row(r).Id;
            SelectedRowIndex = r;
            ++SelectionsSinceShow;
            any = true;
        }
    }
    if (!any) return;
    HideNewMailTicker();
    Timer8->start();
}

void TForm1::Selectall1Click() {
    ListView3->selectAll();
}

void TForm1::ListView3DblClick() {
    Timer2->stop();
    // The index -1 names no slot, so each selected mail gets a viewer through TakeViewerSlot.
    for (const MessageRowFields& row : SelectedRows())
        ShowMailInViewer(row, -1);
}

// Shows the mail in the viewer with the given index. A negative index, one past the end or an
// empty slot gets a viewer from TakeViewerSlot instead. If the record is not found, no window is
// opened or changed.
void TForm1::ShowMailInViewer(const MessageRowFields& row, int viewerIndex) {
    TMailFile mail;
    try {
        if (!LookupMailRecord(row.Id, row.DateText, row.From, row.Subject, row.ToAddress, mail)) return;
    } catch (const StoreError&) {
        return; // a row whose record is gone shows nothing
    }
    TZViewer* viewer = nullptr;
    if (viewerIndex >= 0 && static_cast<std::size_t>(viewerIndex) < ViewerWindows.size())
        viewer = ViewerWindows[static_cast<std::size_t>(viewerIndex)];
    if (viewer == nullptr) viewer = TakeViewerSlot(this);
    // The title is read before the next statement moves the mail away, and the viewer has its mail
    // before it is shown.
    viewer->setWindowTitle(QString::fromStdString(mail.Subject));
    viewer->ViewedMail = std::move(mail);
    viewer->show();
    viewer->raise();
}

void TForm1::ToolButton2Click() {
    OpenAnswerEditor({}, AnswerMode::New, this);
}

void TForm1::ToolButton3Click() {
    OpenAnswerEditors(AnswerMode::Reply);
}

void TForm1::ToolButton4Click() {
    OpenAnswerEditors(AnswerMode::Forward);
}

void TForm1::OpenAnswerEditors(AnswerMode mode) {
    // The selected rows are gathered once before the first editor opens, so a change of selection
    // meanwhile does not affect the loop.
    for (const MessageRowFields& row : SelectedRows())
        OpenAnswerEditor({row.Id, row.DateText, row.From, row.Subject, row.ToAddress}, mode, this);
}

// Only the direction is set; the list takes it up the next time its rows are sorted, for instance
// in FillMessageList. New mails on top means descending.
void TForm1::NewMailsOnTopChanged(bool newMailsOnTop) {
    SortToggle = !newMailsOnTop;
}

namespace {
int LastSelected(const QItemSelectionModel& selection) {
    const std::vector<int> rows = SelectedRowNumbers(selection);
    return rows.empty() ? -1 : rows.back();
}
} // namespace

void TForm1::SelectNextMail(bool show) {
    const int count = MessageList->rowCount();
    if (count == 0) return;
    const int last = LastSelected(*ListView3->selectionModel());
    // Goes on from the lowest selected row and wraps round: with 10 rows, row 9 leads to row 0.
    // With nothing selected, LastSelected gives -1 and the result is row 0 as well.
    const int row = last + 1 < count ? last + 1 : 0;
    SelectRow(row);
    if (show) ShowMailInViewer(FieldsOf(MessageList->Row(row)), ActiveViewerIndex);
}

void TForm1::SelectPreviousMail(bool show) {
    const int count = MessageList->rowCount();
    if (count == 0) return;
    const int last = LastSelected(*ListView3->selectionModel());
    // From row 0, or with nothing selected, it goes to the last row. With several rows selected it
    // starts from the lowest one in the list, as SelectNextMail does.
    const int row = last >= 1 ? last - 1 : count - 1;
    SelectRow(row);
    if (show) ShowMailInViewer(FieldsOf(MessageList->Row(row)), ActiveViewerIndex);
}

void TForm1::ApplyPaneSizes() {
    if (!pendingPanes_) return;
    // Taking the value out leaves pendingPanes_ empty, so loaded sizes are applied once and later
    // showings keep what the user has dragged.
    const PaneSizes panes = *std::exchange(pendingPanes_, std::nullopt);
    const auto split = [](QSplitter* splitter, int first) {
        const QList<int> sizes = splitter->sizes();
        if (first <= 0 || sizes.size() < 2) return;
        // The two panes keep their sum: with 300 and 300, a first size of 400 gives 400 and 200.
        // If the first is larger than the sum, the second still gets 1. Zero or negative sizes are
        // skipped above.
        splitter->setSizes({first, std::max(1, sizes[0] + sizes[1] - first)});
    };
    split(Splitter2, panes.listHeight);
    split(Splitter4, panes.treeHeight);
    split(Splitter1, panes.leftWidth);
}

// Applies loaded properties, where lines is the number of lines the file really had. Sizes that
// are not positive are passed over, so missing values leave the present ones alone.
void TForm1::ApplyWindowProperties(const WindowProperties& p, std::size_t lines) {
    namespace L = window_line;
    // A maximized window is not resized.
    if (!isMaximized() && p.Sizes[L::Width] > 0 && p.Sizes[L::Height] > 0)
        resize(p.Sizes[L::Width], p.Sizes[L::Height]);
    pendingPanes_ = PaneSizes{p.ListPanelHeight > 0 ? p.ListPanelHeight : p.Sizes[L::ListPanelHeight],
                              p.Sizes[L::TreeHeight], p.Sizes[L::LeftPanelWidth]};
    // A hidden window keeps the sizes pending until showEvent.
    if (isVisible()) ApplyPaneSizes();
    if (!p.CurrentFolder.empty()) ChangeSettings([&](Settings& s) { s.CurrentFolder = p.CurrentFolder; });
    // A file cut short leaves the sort as the settings made it.
    if (lines > window_line::SortToggle) SortToggle = p.SortToggle;
    // The column number comes from a file, so it is taken only if it names an existing column.
    if (lines > window_line::SortColumn && p.SortColumn >= 0 && p.SortColumn < list_column::Count)
        SortColumn = p.SortColumn;
    if (p.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
    // A size takes two neighbouring entries, width and then height, and counts only if both are
    // positive.
    const auto sized = [&](std::size_t line) { return p.Sizes[line] > 0 && p.Sizes[line + 1] > 0; };
    if (sized(L::ViewerSize) && ZViewer != nullptr)
        ZViewer->resize(p.Sizes[L::ViewerSize], p.Sizes[L::ViewerSize + 1]);
    if (sized(L::EditorSize)) {
        EditorWidth = p.Sizes[L::EditorSize];
        EditorHeight = p.Sizes[L::EditorSize + 1];
        if (ZEditor != nullptr) ZEditor->resize(EditorWidth, EditorHeight);
    }
}

namespace {
// The size the window has when neither maximized nor minimized.
QSize NormalSize(const QWidget& w) {
    // For a maximized or minimized window the current size says nothing about the size to go back
    // to, so normalGeometry is used instead.
    return w.isMaximized() || w.isMinimized() ? w.normalGeometry().size() : w.size();
}

// The first open window of the slots, else the window created at start.
template <typename W>
const QWidget* SizeSource(const std::vector<QPointer<W>>& windows, const W* atStart) {
    // A QPointer turns null when its window is destroyed, so closed slots are skipped without
    // touching a dead object.
    for (const QPointer<W>& w : windows)
        if (w != nullptr && w->isVisible()) return w;
    return atStart;
}
} // namespace

void TForm1::StoreWindowProperties(WindowProperties& p) const {
    namespace L = window_line;
    const QSize client = NormalSize(*this);
    p.Sizes[L::Width] = client.width();
    p.Sizes[L::Height] = client.height();
    const auto keep = [&](std::size_t line, const QWidget* w) {
        // Without a window to measure, the size already held in p stays.
        if (w == nullptr) return;
        const QSize size = NormalSize(*w);
        p.Sizes[line] = size.width();
        p.Sizes[line + 1] = size.height();
    };
    keep(L::ViewerSize, SizeSource(ViewerWindows, ZViewer));
    keep(L::EditorSize, SizeSource(EditorWindows, ZEditor));
    p.Sizes[L::ListPanelHeight] = Panel10->height();
    p.Sizes[L::TreeHeight] = TreeView1->height();
    p.Sizes[L::ContactListHeight] = ListBox1->height();
    p.Sizes[L::LeftPanelWidth] = Panel3->width();
    p.CurrentFolder = CurrentSettings()->CurrentFolder;
    p.SortToggle = SortToggle;
    p.SortColumn = SortColumn;
    p.ListPanelWidth = Panel10->width();
    // The list height is kept both here and in Sizes; ApplyWindowProperties prefers this value and
    // falls back on the other when it is not positive.
    p.ListPanelHeight = Panel10->height();
    p.Maximized = isMaximized();
}

// Ignoring the event keeps the window alive, whether it was hidden to the tray, the close was
// refused or it was put off. The host shuts down only after FormCloseQuery has agreed.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (host_ != nullptr) host_->ShutDown();
    event->accept();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The hiding waits for the event loop, so it happens after the change to minimized has been
    // fully handled and not in the middle of it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CurrentSettings()->MinimizeToTray)
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zora
