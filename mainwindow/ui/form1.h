#pragma once
// The main window: the tool strip, the folder column, the message list, the
// preview pane and the status bar, the tray icon and the timers. The panes
// are named members; what they show comes with the folder tree, the message
// list and the preview.

#include <array>
#include <memory>
#include <string>

#include <QList>
#include <QMainWindow>
#include <QPixmap>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSocketNotifier;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QTextBrowser;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace zora {

class HandOverServer;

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
struct MediaPlayer {
    QString FileName;
    // False when the file cannot be read.
    bool Open() const;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void SetHost(StartupHost* host) { host_ = host; }

    // Panes, in the order of the window from top to bottom, left to right.
    QWidget* Panel6;          // tool strip
    QToolButton* ToolButton1; // check mail: image 13 idle, 22 busy
    QWidget* Panel7;          // banner, hidden
    QSplitter* Splitter1;
    QWidget* Panel3; // folder column
    QLabel* Panel4;  // its header strip
    QSplitter* Splitter4;
    QTreeWidget* TreeView1; // folder tree
    QListWidget* ListBox1;  // contact list
    QWidget* Panel2;
    QSplitter* Splitter2;
    QWidget* Panel10;       // message-list pane
    QTreeWidget* ListView3; // message list
    QWidget* Panel9;        // date panel, hidden
    QWidget* TntPanel2;     // preview pane
    QSplitter* Splitter3;
    QTextBrowser* RichEdit1; // text view
    QListWidget* ListView1;  // attachment list, hidden until a mail has attachments

    QStatusBar* StatusBar;
    // Status bar panels: 0 mail count, 1 clock, 2 user name, 3 log text.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    QTimer* Timer3; // auto-check countdown, 10 s
    QTimer* Timer4; // clock, 10 s
    QTimer* Timer5; // ticker marquee, 20 ms
    QTimer* Timer6; // main-thread poll, 300 ms

    QList<QPixmap> ImageList1, ImageList2, ImageList3, ImageList4, ImageList5, ImageList6, ToolbarImages;
    MediaPlayer MediaPlayer1;

    QMenu* File1;
    QAction* Logout1;
    QAction* Exit2;
    QSystemTrayIcon* TrayIcon;
    QMenu* PopupMenu4; // tray menu
    QAction* Show1;
    QAction* Exit1;

    void AddTrayIcon();
    void RemoveTrayIcon();
    // Status bar panel 1: the current time without seconds and the date.
    void ShowClock();

    // Receives hand-overs of later starts from now on.
    void ListenForHandOver(std::unique_ptr<HandOverServer> server);
    // A received hand-over text: its arguments are acted on as a command line.
    void WMCopyData(const std::string& text);

    void Logout1Click();
    void Exit1Click();
    void Show1Click();
    // The close query: false refuses the close.
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildPanes();
    void BuildMenus();
    void ServeHandOvers();

    StartupHost* host_ = nullptr;
    std::array<QLabel*, 4> statusPanels_{};
    std::unique_ptr<HandOverServer> handOver_;
    QSocketNotifier* handOverNotifier_ = nullptr;
};

extern TForm1* Form1;

} // namespace zora
