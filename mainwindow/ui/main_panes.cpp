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

// Builds the window's widget tree from the outside in: a central pane with the tool strip above a
// horizontal splitter, folders on its left side and message list, calendar and preview on its
// right. Qt parents own the widgets, so the pointers kept as members are not deleted by hand. The
// message list is wired in a fixed order, model and header before the connections that use them.
// User actions go straight to TForm1 handlers, while the status panels made last are written later
// by their index.
void TForm1::BuildPanes() {
    auto* central = Pane("Panel1", this);
    setCentralWidget(central);

    Panel6 = Pane("Panel6", central);
    BuildToolBar();

    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    // A splitter takes in its child widgets in the order they are made, so Panel3 becomes the left
    // side and Panel2, made further down, the right.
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
    // Spares the view from measuring row after row, which holds only while the rows are equally
    // high.
    ListView3->setUniformRowHeights(true);
    ListView3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column IDs 0-9 are the positions of this design order.
    MessageList = new MessageListModel(ListView3);
    // setModel gives the view a new selection model. The selectionModel() connections below must
    // therefore come after it, and another setModel would leave them on the old one.
    ListView3->setModel(MessageList);
    // Keeps the view's default delegate at hand. The card delegate is only made here, not
    // installed, so the list starts with plain rows.
    rowDelegate_ = ListView3->itemDelegate();
    dateDelegate_ = new DateColumnDelegate(ListView3);
    cardDelegate_ = new MessageCardDelegate(ListView3);
    ListView3->setItemDelegateForColumn(list_column::Date, dateDelegate_);
    // Replaces the view's own header, so the header settings and connections have to follow this
    // line.
    ListView3->setHeader(new ElidingHeader(ListView3));
    ListView3->header()->setSectionsMovable(true);
    // The icon columns are narrower than a caption, the cards' hidden ones have none.
    ListView3->header()->setMinimumSectionSize(0);
    // A header view sends sectionClicked only while its sections are clickable, which they are not
    // by default.
    ListView3->header()->setSectionsClickable(true);
    connect(ListView3->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView3ColumnClick);
    // A dragged column is kept at once.
    connect(ListView3->header(), &QHeaderView::sectionMoved, this, [this] {
        // An exception must not leave a slot, so a failed save is only reported and the column
        // stays where it was dropped.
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
    // After a move the item view would remove the dragged rows from its model by itself; a copy
    // leaves them in place.
    ListView3->setDefaultDropAction(Qt::CopyAction);
    Panel9 = Pane("Panel9", Panel10);
    // A hidden widget takes no room in the layout, so the list has the full width until the
    // calendar is shown.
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
    // setSizes reaches only panes already in the splitter, hence its place after they are made.
    // The numbers work as shares: 200 to 700 gives the folders about two ninths of whatever width
    // there is.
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
    // Minimum widths by panel index. There must be one for each status panel, as widths[i] is not
    // range-checked.
    constexpr std::array<int, 4> widths{90, 130, 150, 50};
    for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(StatusBar);
        statusPanels_[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(statusPanels_[i], i + 1 == statusPanels_.size() ? 1 : 0);
    }
}

} // namespace zora
