#include "mainwindow/ui/form1.h"

#include "core/command_line.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/ui/command_line_actions.h"
#include "platform/single_instance.h"
#include "store/store_globals.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm1* Form1 = nullptr;

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QWidget* Pane(const char* name, QWidget* parent) {
    return Named(new QWidget(parent), name);
}

QTimer* Timer(const char* name, int ms, QObject* parent) {
    auto* timer = Named(new QTimer(parent), name);
    timer->setInterval(ms);
    return timer;
}

} // namespace

bool MediaPlayer::Open() const {
    return QFileInfo(FileName).isReadable();
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zora-Mail"));
    resize(900, 600);
    BuildPanes();
    BuildMenus();

    Timer3 = Timer("Timer3", 10000, this);
    Timer4 = Timer("Timer4", 10000, this);
    Timer5 = Timer("Timer5", 20, this);
    Timer6 = Timer("Timer6", 300, this);
    connect(Timer4, &QTimer::timeout, this, &TForm1::ShowClock);
    Timer4->start();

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
        LoadEnglishTexts(ProgramFolder);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

TForm1::~TForm1() = default;

void TForm1::BuildPanes() {
    auto* central = Pane("Panel1", this);
    setCentralWidget(central);

    Panel6 = Pane("Panel6", central);
    ToolButton1 = Named(new QToolButton(Panel6), "ToolButton1");
    ToolButton1->setText(QStringLiteral("Check Mail"));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Panel7 = Pane("Panel7", Panel6);
    Panel7->hide();
    auto* tools = new QHBoxLayout(Panel6);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->addWidget(ToolButton1);
    tools->addStretch();
    tools->addWidget(Panel7);

    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    Panel3 = Pane("Panel3", Splitter1);
    Panel4 = Named(new QLabel(QStringLiteral("Folders"), Panel3), "Panel4");
    Splitter4 = Named(new QSplitter(Qt::Vertical, Panel3), "Splitter4");
    TreeView1 = Named(new QTreeWidget(Splitter4), "TreeView1");
    TreeView1->setHeaderHidden(true);
    ListBox1 = Named(new QListWidget(Splitter4), "ListBox1");
    auto* folders = new QVBoxLayout(Panel3);
    folders->setContentsMargins(0, 0, 0, 0);
    folders->addWidget(Panel4);
    folders->addWidget(Splitter4, 1);

    Panel2 = Pane("Panel2", Splitter1);
    Splitter2 = Named(new QSplitter(Qt::Vertical, Panel2), "Splitter2");
    Panel10 = Pane("Panel10", Splitter2);
    ListView3 = Named(new QTreeWidget(Panel10), "ListView3");
    ListView3->setRootIsDecorated(false);
    ListView3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The column IDs 0-9 are the positions of this design order.
    ListView3->setHeaderLabels(
        {QStringLiteral("Read"), QStringLiteral("Priority"), QStringLiteral("Attachment"),
         QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date"), QStringLiteral("To"),
         QStringLiteral("Folder"), QStringLiteral("ID"), QStringLiteral("Delete from Server")});
    Panel9 = Pane("Panel9", Panel10);
    Panel9->hide();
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

    PopupMenu4 = Named(new QMenu(this), "PopupMenu4");
    Show1 = Named(PopupMenu4->addAction(QStringLiteral("Show")), "Show1");
    Exit1 = Named(PopupMenu4->addAction(QStringLiteral("Exit")), "Exit1");
    connect(Show1, &QAction::triggered, this, &TForm1::Show1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::SetStatusText(int panel, const QString& text) {
    statusPanels_.at(panel)->setText(text);
}

QString TForm1::StatusText(int panel) const {
    return statusPanels_.at(panel)->text();
}

void TForm1::ShowClock() {
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).chopped(3);
    SetStatusText(1, time + QStringLiteral(" --- ") +
                         QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TForm1::AddTrayIcon() {
    QIcon icon = windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    TrayIcon->setIcon(icon);
    TrayIcon->show();
}

void TForm1::RemoveTrayIcon() {
    TrayIcon->hide();
}

void TForm1::ListenForHandOver(std::unique_ptr<HandOverServer> server) {
    delete handOverNotifier_;
    handOver_ = std::move(server);
    handOverNotifier_ = new QSocketNotifier(handOver_->Descriptor(), QSocketNotifier::Read, this);
    connect(handOverNotifier_, &QSocketNotifier::activated, this, &TForm1::ServeHandOvers);
}

void TForm1::ServeHandOvers() {
    while (auto connection = handOver_->Accept()) {
        WMCopyData(connection->Text());
        connection->Acknowledge();
    }
}

void TForm1::WMCopyData(const std::string& text) {
    const std::vector<std::string> arguments = SplitHandOverText(text);
    LogArguments("hand-over:", arguments);
    CommandLineActions actions;
    HandleParameters(arguments, actions);
}

void TForm1::Logout1Click() {
    if (host_ != nullptr) host_->RunStartupAgain();
}

void TForm1::Exit1Click() {
    WindowsEnding = true;
    close();
}

void TForm1::Show1Click() {
    showNormal();
    raise();
    activateWindow();
}

bool TForm1::FormCloseQuery() {
    if (CurrentSettings()->CloseToTray && !WindowsEnding) {
        hide();
        return false;
    }
    Timer3->stop();
    Timer4->stop();
    Timer5->stop();
    Timer6->stop();
    // Not while the message index is being replaced; the user closes again.
    return MailHeadSaved.load();
}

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
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CurrentSettings()->MinimizeToTray)
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zora
