// The main window's panes, tool strip, status bar and menus as it is built.

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/ui/date_column_delegate.h"
#include "mainwindow/ui/eliding_header.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_card_delegate.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/list_columns.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

void TForm1::BuildPanes() {
    auto* central = Pane("Panel1", this);
    setCentralWidget(central);

    Panel6 = Pane("Panel6", central);
    ToolButton1 = Named(new QToolButton(Panel6), "ToolButton1");
    ToolButton1->setText(QStringLiteral("Check Mail"));
    ToolButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto command = [this](const char* name, const QString& caption, void (*click)(TForm1*)) {
        auto* button = Named(new QToolButton(Panel6), name);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(button, &QToolButton::clicked, this, [this, click] { click(this); });
        return button;
    };
    ToolButton2 =
        command("ToolButton2", QStringLiteral("New Mail"), [](TForm1* f) { f->ToolButton2Click(); });
    ToolButton3 = command("ToolButton3", QStringLiteral("Reply"), [](TForm1* f) { f->ToolButton3Click(); });
    ToolButton6 =
        command("ToolButton6", QStringLiteral("Reply all"), [](TForm1* f) { f->ToolButton6Click(); });
    ToolButton4 = command("ToolButton4", QStringLiteral("Forward"), [](TForm1* f) { f->ToolButton4Click(); });
    ToolButton9 =
        command("ToolButton9", QStringLiteral("Send again"), [](TForm1* f) { f->ToolButton9Click(); });
    PopupMenu7 = Named(new QMenu(this), "PopupMenu7");
    PopupMenu8 = Named(new QMenu(this), "PopupMenu8");
    ToolButton5 = command("ToolButton5", QStringLiteral("Delete"), [](TForm1* f) { f->ToolButton5Click(); });
    ToolButton8 = command("ToolButton8", QStringLiteral("Send"), [](TForm1* f) { f->ToolButton8Click(); });
    ToolButton8->setToolTip(QStringLiteral("Send eMails from \"To Send\""));
    TntEdit1 = Named(new QLineEdit(Panel6), "TntEdit1");
    TntEdit1->setClearButtonEnabled(true);
    const auto search = [this] {
        FillMessageList(CurrentSettings()->CurrentFolder, LowerCaseText(TntEdit1->text().toStdString()),
                        false);
    };
    connect(TntEdit1, &QLineEdit::returnPressed, this, search);
    // A box emptied by its clear button or by hand ends the search at once.
    connect(TntEdit1, &QLineEdit::textEdited, this, [search](const QString& text) {
        if (text.isEmpty()) search();
    });
    Panel7 = Pane("Panel7", Panel6);
    Panel7->hide();
    auto* tools = new QHBoxLayout(Panel6);
    tools->setContentsMargins(4, 2, 4, 2);
    for (QToolButton* button : {ToolButton1, ToolButton8, ToolButton2, ToolButton3, ToolButton6, ToolButton4,
                                ToolButton9, ToolButton5}) {
        button->setIconSize(QSize(24, 24));
        tools->addWidget(button);
    }
    tools->addStretch();
    tools->addWidget(TntEdit1);
    tools->addWidget(Panel7);

    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    Panel3 = Pane("Panel3", Splitter1);
    Panel4 = Named(new QLabel(QStringLiteral("Folders"), Panel3), "Panel4");
    Splitter4 = Named(new QSplitter(Qt::Vertical, Panel3), "Splitter4");
    TreeView1 = Named(new FolderTreeView(Splitter4), "TreeView1");
    ListBox1 = Named(new QListWidget(Splitter4), "ListBox1");
    connect(TreeView1, &FolderTreeView::FolderClicked, this, &TForm1::ListView1Click);
    connect(TreeView1, &FolderTreeView::MailsDropped, this, &TForm1::TreeView1DragDrop);
    connect(TreeView1, &FolderTreeView::DragEventSeen, this, &TForm1::CountDragEvent);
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
    ListView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column IDs 0-9 are the positions of this design order.
    MessageList = new MessageListModel(ListView3);
    ListView3->setModel(MessageList);
    rowDelegate_ = ListView3->itemDelegate();
    dateDelegate_ = new DateColumnDelegate(ListView3);
    cardDelegate_ = new MessageCardDelegate(ListView3);
    ListView3->setItemDelegateForColumn(list_column::Date, dateDelegate_);
    ListView3->setHeader(new ElidingHeader(ListView3));
    ListView3->header()->setSectionsMovable(true);
    // The icon columns are narrower than a caption, the cards' hidden ones have none.
    ListView3->header()->setMinimumSectionSize(0);
    ListView3->header()->setSectionsClickable(true);
    connect(ListView3->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView3ColumnClick);
    // A dragged column is kept at once.
    connect(ListView3->header(), &QHeaderView::sectionMoved, this, [this] {
        try {
            SaveListColumns(*ListView3->header(), UserFolder + "Column.dat");
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    });
    connect(ListView3->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::ListView3SelectItem);
    connect(ListView3, &QAbstractItemView::doubleClicked, this, &TForm1::ListView3DblClick);
    // Looked at once the list has moved or the selection's count is up.
    const auto look = [this] { QTimer::singleShot(0, this, &TForm1::ListView3Scrolled); };
    connect(ListView3->verticalScrollBar(), &QScrollBar::valueChanged, this, look);
    connect(ListView3->selectionModel(), &QItemSelectionModel::selectionChanged, this, look);
    ListView3->setDragEnabled(true);
    ListView3->setDragDropMode(QAbstractItemView::DragOnly);
    ListView3->setDefaultDropAction(Qt::CopyAction);
    Panel9 = Pane("Panel9", Panel10);
    Panel9->hide();
    MonthCalendar1 = Named(new QCalendarWidget(Panel9), "MonthCalendar1");
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TForm1::MonthCalendar1Click);
    (new QVBoxLayout(Panel9))->addWidget(MonthCalendar1);
    auto* list = new QHBoxLayout(Panel10);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(ListView3, 1);
    list->addWidget(Panel9);

    BuildPreview();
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

void TForm1::ShowToolbarImages() {
    // The check button's picture follows the check (CheckRunControls).
    const std::pair<QToolButton*, int> pictures[] = {
        {ToolButton2, 10}, {ToolButton3, 4},  {ToolButton6, 19},   {ToolButton4, 12},
        {ToolButton9, 16}, {ToolButton5, 11}, {TntToolButton5, 24}};
    for (const auto& [button, image] : pictures)
        button->setIcon(QIcon(ImageList2.value(image)));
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
    BuildPreviewMenus();
    PIM1 = Named(menuBar()->addMenu(QStringLiteral("&PIM")), "PIM1");
    BuildContactCommands();
    BuildFolderCommands();
    BuildSearchCommands();
    NewsFeeds1 = Named(PIM1->addAction(QStringLiteral("News Feeds")), "NewsFeeds1");
    connect(NewsFeeds1, &QAction::triggered, this, &TForm1::News1Click);
    BuildDesignMenu();
    BuildFileAndHelpCommands();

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
    connect(NewMail1, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(Showticker1, &QAction::triggered, this, &TForm1::Showticker1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

} // namespace zora
