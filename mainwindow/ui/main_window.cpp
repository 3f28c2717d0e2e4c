/*
 * Carries the main window from construction to close, together with its sound player. The
 * constructor builds the widgets, then the timers and menus that use them, and last registers
 * handlers that code outside the window calls; the destructor takes such handlers back. Closing
 * runs through closeEvent and FormCloseQuery, which lets the window go, hides it in the tray,
 * refuses, or defers the close to Timer9, whose tick calls close() again once no worker runs.
 * Command lines handed over by later starts wait in a queue and are served one after another
 * unless held.
 */
#include "mainwindow/ui/main_window.h"

#include "addressbook/ui/contact_lists.h"
#include "calendar/ui/calendar_window.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/command_line_actions.h"
#include "mainwindow/ui/log_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/ui/viewer_services.h"
#include "platform/ui/url_text_view.h"
#include "store/folder_tree.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/list_columns.h"
#include "transfer/send_jobs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QSoundEffect>
#include <QSplitter>
#include <QSystemTrayIcon>

namespace zora {

TForm1* Form1 = nullptr;

// Defaulted here, where QSoundEffect is a complete type, because destroying effect_ needs its full
// definition.
MediaPlayer::MediaPlayer() = default;
MediaPlayer::~MediaPlayer() = default;

// Checks only that the file can be read, not that it holds a playable sound, and leaves effect_
// alone.
bool MediaPlayer::Open() const {
    return QFileInfo(FileName).isReadable();
}

void MediaPlayer::Play() {
    // Made on first use: a session without a sound never opens the audio output.
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(FileName);
    // Setting a source makes the effect load it, so the same file is not set again. A changed
    // FileName takes effect at the next Play; until then PlayedFile still names the old one.
    if (effect_->source() != source) effect_->setSource(source);
    effect_->play();
}

void MediaPlayer::Stop() {
    if (effect_) effect_->stop();
}

QString MediaPlayer::PlayedFile() const {
    return effect_ ? effect_->source().toLocalFile() : QString();
}

// The order matters: the panes come first because the menus, timers and event filter work on them,
// and CheckRun comes before the entries added to its menu. A new step belongs after whatever it
// uses.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zora-Mail"));
    resize(900, 600);
    BuildPanes();
    BuildMenus();
    BuildCalendarCommands();
    ShowLocaleBanner();
    InstallSendingHandlers();

    // The numbers are milliseconds, so Timer6 polls about three times a second. Timer2, Timer8 and
    // Timer10 are not single-shot, but their handlers stop them first, so each start gives one
    // run.
    Timer3 = Timer("Timer3", 10000, this);
    Timer4 = Timer("Timer4", 10000, this);
    Timer5 = Timer("Timer5", 20, this);
    Timer6 = Timer("Timer6", 300, this);
    Timer9 = Timer("Timer9", 2000, this);
    Timer1 = Timer("Timer1", 1000, this);
    Timer1->setSingleShot(true);
    Timer2 = Timer("Timer2", 1, this);
    Timer7 = Timer("Timer7", 1000, this);
    Timer8 = Timer("Timer8", 250, this);
    Timer10 = Timer("Timer10", 1000, this);
    paneSizesWait_ = Timer("PaneSizesWait", 1000, this);
    paneSizesWait_->setSingleShot(true);
    connect(paneSizesWait_, &QTimer::timeout, this, &TForm1::PaneSizesWaitEnded);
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
    // The setting can change while the menu is closed, so the tick is taken from it each time the
    // menu opens.
    connect(CheckRun->CheckMail2, &QMenu::aboutToShow, this,
            [this] { Autocheckmail1->setChecked(CurrentSettings()->AutoCheckEnabled); });
    connect(Autocheckmail1, &QAction::triggered, this, &TForm1::Autocheckmail1Click);
    Log1 = Named(CheckRun->CheckMail2->addAction(QStringLiteral("Log")), "Log1");
    // Form26 is read at the click, so the entry does nothing while there is no log window.
    connect(Log1, &QAction::triggered, this, [] {
        if (Form26 != nullptr) Form26->show();
    });
    BuildAccountCommands();
    BuildListContextMenus();
    ArrangeMenus();
    Timer4->start();

    StoreWindow = this;
    ServeViewers(*this);
    // On the application the filter sees the events of all objects in the main thread. It goes in
    // only after BuildPanes, because eventFilter uses ListView3 without a null check.
    qApp->installEventFilter(this);

    // Workers log from their own threads; the status bar changes on this one.
    SetLogTextSink([this](const std::string& text) {
        // The text is copied into the queued call, so the worker need not keep it. With the window
        // as context, a call still waiting when the window is destroyed is dropped.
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
        LanguageTexts.Assign({});
        LoadEnglishTexts(ResourceFolder("Languages"));
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// These handlers live outside the window and could still be called after it is gone, so they are
// emptied before its members and child widgets go. StoreWindow is cleared only if it still points
// here, so another window's entry survives.
TForm1::~TForm1() {
    SetLogTextSink({});
    HandleReceiptRequest = nullptr;
    WriteMailTo = nullptr;
    SetMailFiledHandler({});
    SetSendLogHandler({});
    if (StoreWindow == this) StoreWindow = nullptr;
    SetCalendarHost(nullptr);
    StopServingViewers(*this);
}

// Panels count from 0: the clock writes 1 and the log 3. Labels may be touched only on the main
// thread, so workers have to queue their text as the log sink does.
void TForm1::SetStatusText(int panel, const QString& text) {
    statusPanels_.at(panel)->setText(text);
}

QString TForm1::StatusText(int panel) const {
    return statusPanels_.at(panel)->text();
}

// chopped(3) cuts off the seconds: 14:05:37 becomes 14:05. Timer4 ticks every ten seconds, so the
// minute shown can lag by about that much.
void TForm1::ShowClock() {
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).chopped(3);
    SetStatusText(1, time + QStringLiteral(" --- ") +
                         QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TForm1::AddTrayIcon() {
    QIcon icon = windowIcon();
    // A tray icon without a picture would not be visible, so a standard one steps in when the
    // window has none.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    TrayIcon->setIcon(icon);
    TrayIcon->show();
}

void TForm1::RemoveTrayIcon() {
    TrayIcon->hide();
}

void TForm1::ListenForHandOver(std::unique_ptr<HandOverServer> server) {
    // The old notifier watches the old server's descriptor, so it goes before that server is
    // replaced. On the first call it is null and the delete does nothing. The new server must not
    // be null, as its descriptor is read at once.
    delete handOverNotifier_;
    handOver_ = std::move(server);
    handOverNotifier_ = new QSocketNotifier(handOver_->Descriptor(), QSocketNotifier::Read, this);
    connect(handOverNotifier_, &QSocketNotifier::activated, this, &TForm1::ReceiveHandOvers);
}

void TForm1::HoldHandOvers(bool hold) {
    handOversHeld_ = hold;
    // Queued, so the waiting hand-overs run from the event loop and not inside the caller that
    // releases the hold. While held, new ones are still accepted and join the queue.
    if (!hold) QMetaObject::invokeMethod(this, &TForm1::ServeWaitingHandOvers, Qt::QueuedConnection);
}

void TForm1::ReceiveHandOvers() {
    // One activation can stand for several connections, so accepting goes on until none is left.
    // They are queued first and served afterwards in order of arrival.
    while (auto connection = handOver_->Accept())
        waitingHandOvers_.push_back(std::move(*connection));
    ServeWaitingHandOvers();
}

// The sender waits for the answer until its time runs out; a hand-over held
// longer is still served.
void TForm1::ServeWaitingHandOvers() {
    // The hold is checked again in each round, since serving one hand-over may set it. The
    // connection leaves the queue before its text is handled, so a nested call, say from a
    // window's own event loop, cannot serve it twice. The answer goes out only after the handling.
    while (!handOversHeld_ && !waitingHandOvers_.empty()) {
        HandOverConnection connection = std::move(waitingHandOvers_.front());
        waitingHandOvers_.pop_front();
        WMCopyData(connection.Text());
        connection.Acknowledge();
    }
}

void TForm1::WMCopyData(const std::string& text) {
    const std::vector<std::string> arguments = SplitHandOverText(text);
    if (arguments.empty()) { // not a list of arguments each ended by "|"
        RefuseHandOver(text);
        return;
    }
    // A later start brings back a window that is in the tray or minimized.
    if (isHidden() || isMinimized()) Show1Click();
    LogArguments("hand-over:", arguments);
    CommandLineActions actions;
    HandleParameters(arguments, actions);
}

// Copies each widget's font and changes only the family, so sizes and weights stay as they are. An
// empty name changes nothing.
void TForm1::SetApplicationFont(const std::string& name) {
    if (name.empty()) return;
    ApplicationFontName = name;
    const QString family = QString::fromStdString(name);
    for (QWidget* w : std::initializer_list<QWidget*>{this, TreeView1, ListView3, ListView1, RichEdit1}) {
        QFont font = w->font();
        font.setFamily(family);
        w->setFont(font);
    }
}

// CurrentLayout has to be set before the call. Without a saved file the columns keep their design
// order.
void TForm1::LoadListColumnsFile() {
    const std::string file = UserFolder + "Column.dat";
    // The tall layouts set their one column themselves.
    if (!TallListLayout(CurrentLayout) && std::filesystem::exists(file))
        LoadListColumns(*ListView3->header(), file);
}

void TForm1::OpenStartFolder() {
    // Expands the nodes first and redraws the view from them afterwards. This also happens when no
    // folder was open and the method returns early.
    ExpandSavedFolders(FolderTreeNodes, LoadFolderState());
    TreeView1->TreeRebuilt(); // the view was drawn before the saved folders were expanded
    const std::string folder = CurrentSettings()->CurrentFolder;
    if (folder.empty()) return;
    ChangeSettings([](Settings& s) { s.CurrentFolder.clear(); }); // a new folder: selects per the options
    FillMessageList(folder, "", false);
    // The tree shows which folder is open.
    if (FolderNode* node = FindFolderNode(folder)) {
        FolderTreeNodes.Selected = node;
        if (QTreeWidgetItem* item = TreeView1->ItemOf(node)) TreeView1->setCurrentItem(item);
    }
}

// Takes the window's present state into CurrentWindowProperties first, because the first save
// writes that.
void TForm1::SaveSessionState() {
    StoreWindowProperties(CurrentWindowProperties);
    const std::function<void()> saves[] = {
        [] { SaveWindowProperties(CurrentWindowProperties); },
        [] { SaveProxySettings(CurrentProxy); },
        [] { SaveFolderState(ExpandedFolderPaths(FolderTreeNodes)); },
        // The cards' one column would overwrite the widths of the columns.
        [this] {
            if (!TallListLayout(CurrentLayout))
                SaveListColumns(*ListView3->header(), UserFolder + "Column.dat");
        },
    };
    // Each save has its own try, so one that fails is reported and the ones after it still run.
    for (const auto& save : saves) {
        try {
            save();
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    }
}

// The nodes are cleared before TreeRebuilt, so that the view is redrawn from an empty tree. Status
// panel 1 is left out because it shows the clock, which belongs to no profile.
void TForm1::ClearProfileView() {
    MessageList->Clear();
    EmptyPreview();
    CurrentMail = TMailFile();
    FolderTreeNodes.Clear();
    TreeView1->TreeRebuilt();
    ListBox1->clear();
    Panel4->setText(QStringLiteral("Folders"));
    for (int panel : {0, 2, 3})
        SetStatusText(panel, {});
}

// Returns true only when the window may really close. A false means it was hidden with its timers
// still running, refused with the timers started again, or deferred with them left off until the
// workers end.
bool TForm1::FormCloseQuery() {
    if (CurrentSettings()->CloseToTray && !WindowsEnding && TrayAvailable()) {
        hide();
        return false;
    }
    if (!Timer9->isActive()) { // a deferred close found them off already
        // Has to be read before the stops below, after which both would be false. RestartTimers
        // goes by these flags, so a refused close does not switch on a timer that was off.
        autoCheckWasOn_ = Timer3->isActive();
        tickerWasOn_ = Timer5->isActive();
    }
    // Stopped before the checks, so that no tick starts new work while the message box below runs
    // its own event loop.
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
        // Further attempts to close during the wait change nothing. Timer9 looks every two seconds
        // and closes the window once the worker count is 0.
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

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (maximizePending_) paneSizesWait_->start();
    ApplyPaneSizes();
    // Runs once. Later shows, such as the return from the tray, keep the user's place in the list.
    // With 40 mails the first show scrolls to row 0 if new mails are on top, otherwise to row 39.
    if (firstShow_) {
        firstShow_ = false;
        const auto settings = CurrentSettings();
        if (const int count = MessageList->rowCount(); count > 0)
            ListView3->scrollTo(MessageList->index(settings->NewMailsOnTop ? 0 : count - 1, 0));
        // The window is shown first and hidden by Timer1 a second later.
        if (settings->StartMinimized) Timer1->start();
    }
    FitListColumn();
}

// Called for each drag event but repaints only when CountDragOver says so. update() merely
// schedules a repaint, so the many calls here are merged by Qt.
void TForm1::CountDragEvent() {
    if (!CountDragOver()) return;
    // What a long drag left behind goes in one repaint of the whole window.
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

// The resize is only noted and still reaches the list. A true from DoMessage ends the event here,
// and its receiver never sees it.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The cards' column follows the list's width.
    if (event->type() == QEvent::Resize && watched == ListView3->viewport()) FitListColumn();
    if (DoMessage(watched, event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

// ShutDown runs only once the close is certain; a refused or deferred close leaves host_ working.
// host_ may be null, and then the window just closes.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (host_ != nullptr) host_->ShutDown();
    event->accept();
}

// Hiding waits for the event loop, so the window is not hidden while its own state change is still
// being handled.
void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Compared first, so a state change that leaves the maximized state as it was does not touch
    // the settings.
    if (event->type() == QEvent::WindowStateChange && isMaximized() != CurrentSettings()->MainWindowMaximized)
        ChangeSettings([maximized = isMaximized()](Settings& s) { s.MainWindowMaximized = maximized; });
    // Without a tray a hidden window could not be brought back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CurrentSettings()->MinimizeToTray &&
        TrayAvailable())
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zora
