// The main window's menu bar: its eight menus made in their order, the
// builders of the window's concerns filling them, then every menu put into
// the order of one table; and the tray menu.

#include "core/settings_store.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zora {

namespace {

// The object name of a menu's item; a submenu goes by its menu's name.
QString ItemName(const QAction* item) {
    // For a submenu the name was given to the QMenu, not to the action that stands for it in the
    // parent menu.
    return item->menu() != nullptr ? item->menu()->objectName() : item->objectName();
}

// Named items come first in the given order, and names without an item are passed over. Items A,
// B, C with the order C, A become C, A, B.
void PutInOrder(QMenu& menu, std::initializer_list<const char*> order) {
    QList<QAction*> items = menu.actions();
    QList<QAction*> sorted;
    for (const char* name : order)
        for (QAction* item : items)
            if (ItemName(item) == QLatin1String(name)) sorted << item;
    // Items the table does not name are kept and follow in their former order, so a new command
    // still appears before it is added to the table.
    for (QAction* item : items)
        if (!sorted.contains(item)) sorted << item;
    // Removing an action from a menu does not delete it, so the same objects, with their
    // connections and submenus, can be added again.
    for (QAction* item : items)
        menu.removeAction(item);
    menu.addActions(sorted);
}

} // namespace

// Creates the top menus first because the builders add their items to them, then lets each builder
// fill in its part, and last makes the tray menu. The order of items within a menu does not matter
// here, since ArrangeMenus settles it.
void TForm1::BuildMenus() {
    const auto top = [this](const char* caption, const char* name) {
        return Named(menuBar()->addMenu(QString::fromLatin1(caption)), name);
    };
    // The order of these calls is the order on the menu bar; ArrangeMenus sorts only the items
    // inside the menus.
    File2 = top("&File", "File2");
    CheckMail2 = top("&Check Mail", "CheckMail2");
    Edit1 = top("&Edit", "Edit1");
    Search2 = top("&Search", "Search2");
    View1 = top("&View", "View1");
    PIM1 = top("&PIM", "PIM1");
    Options4 = top("&Options", "Options4");
    N8 = top("&Help", "N8");

    Logout1 = Named(File2->addAction(QStringLiteral("Logout")), "Logout1");
    Exit2 = Named(File2->addAction(QStringLiteral("Exit")), "Exit2");
    connect(Logout1, &QAction::triggered, this, &TForm1::Logout1Click);
    connect(Exit2, &QAction::triggered, this, &TForm1::Exit1Click);
    Selectall1 = Named(Edit1->addAction(QStringLiteral("Select all")), "Selectall1");
    connect(Selectall1, &QAction::triggered, this, &TForm1::Selectall1Click);
    BuildPreviewMenus();
    BuildContactCommands();
    BuildFolderCommands();
    BuildSearchCommands();
    NewsFeeds1 = Named(PIM1->addAction(QStringLiteral("News Feeds")), "NewsFeeds1");
    connect(NewsFeeds1, &QAction::triggered, this, &TForm1::News1Click);
    BuildDesignMenu();
    // Import1 must exist by now, and this call creates the ExporteMails1 submenu that
    // BuildMenuCommands fills further, so the two cannot change places.
    BuildFileAndHelpCommands();
    BuildMenuCommands();

    // Owned by the window but not attached to the menu bar. Its items are separate actions that
    // share handlers with the bar, as Exit1 does with Exit2.
    PopupMenu4 = Named(new QMenu(this), "PopupMenu4");
    Show1 = Named(PopupMenu4->addAction(QStringLiteral("Show")), "Show1");
    News1 = Named(PopupMenu4->addAction(QStringLiteral("News")), "News1");
    NewMail1 = Named(PopupMenu4->addAction(QStringLiteral("New Mail")), "NewMail1");
    Showticker1 = Named(PopupMenu4->addAction(QStringLiteral("Show ticker")), "Showticker1");
    // The check mark is only prepared here; PopupMenu4Popup sets it whenever the menu opens.
    Showticker1->setCheckable(true);
    Exit1 = Named(PopupMenu4->addAction(QStringLiteral("Exit")), "Exit1");
    connect(PopupMenu4, &QMenu::aboutToShow, this, &TForm1::PopupMenu4Popup);
    connect(Show1, &QAction::triggered, this, &TForm1::Show1Click);
    connect(News1, &QAction::triggered, this, &TForm1::News1Click);
    // ToolButton2Click takes a template name, so a lambda is needed to call it with its default
    // argument instead of the signal's checked flag.
    connect(NewMail1, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(Showticker1, &QAction::triggered, this, &TForm1::Showticker1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

void TForm1::BuildMenuCommands() {
    // Adds an item and ties it to a handler without parameters. The handler pointer is captured by
    // value because the click comes long after this function has returned. Handlers that take a
    // template name do not fit this type and are connected by hand.
    const auto item = [this](QMenu* menu, const char* caption, const char* name, void (TForm1::*click)()) {
        QAction* action = Named(menu->addAction(QString::fromUtf8(caption)), name);
        connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
        return action;
    };
    // "New Mail" and the Edit menu do what their toolbar buttons do.
    NewMail2 = Named(File2->addAction(QStringLiteral("New Mail")), "NewMail2");
    connect(NewMail2, &QAction::triggered, this, [this] { ToolButton2Click(); });
    html1 = item(ExporteMails1, "html", "html1", &TForm1::html1Click);

    SendAgain3 = item(Edit1, "Send Again", "SendAgain3", &TForm1::ToolButton9Click);
    DeleteMail2 = item(Edit1, "Delete Mail", "DeleteMail2", &TForm1::ToolButton5Click);
    Replay1 = Named(Edit1->addAction(QStringLiteral("Reply")), "Replay1");
    connect(Replay1, &QAction::triggered, this, [this] { ToolButton3Click(); });
    Replayall1 = item(Edit1, "Replay all", "Replayall1", &TForm1::ToolButton6Click);
    Forward3 = item(Edit1, "Forward", "Forward3", &TForm1::ToolButton4Click);
    Markallemailsasread1 =
        item(Edit1, "Mark all emails as read", "Markallemailsasread1", &TForm1::Markallemailsasread1Click);

    DateWindow1 = item(View1, "Date-Window", "DateWindow1", &TForm1::DateWindow1Click);
    DateWindow1->setCheckable(true);
    // The mark is refreshed at each opening, since the setting can differ from the state the
    // action gave itself when clicked.
    connect(View1, &QMenu::aboutToShow, this,
            [this] { DateWindow1->setChecked(CurrentSettings()->DateWindowVisible); });

    Filter1 = item(Options4, "Filter", "Filter1", &TForm1::Filter1Click);

    Help1 = item(N8, "Help", "Help1", &TForm1::Help1Click);
    Forum1 = item(N8, "Forum", "Forum1", &TForm1::Forum1Click);
    RegisterZoraMail2 = item(N8, "Register Zora-Mail", "RegisterZoraMail2", &TForm1::RegisterZoraMail2Click);
    FailureReport1 = item(N8, "Failure Report", "FailureReport1", &TForm1::FailureReport1Click);
    Checkforupdates1 = item(N8, "Check for updates", "Checkforupdates1", &TForm1::Checkforupdates1Click);
}

// Call this after all builders have run, since only items already in a menu can be sorted. The
// tables use object names, not captions, so translated or changed captions do not disturb the
// order.
void TForm1::ArrangeMenus() {
    PutInOrder(*File2, {"NewMail2", "Import1", "ExporteMails1", "Print2", "Online1", "Logout1", "Exit2"});
    PutInOrder(*Import1, {"Importeml1", "ImportContacts2", "Importcsv1"});
    // Here the order of creation is turned round: eml1 was added by the earlier builder, yet html1
    // comes first.
    PutInOrder(*ExporteMails1, {"html1", "eml1"});
    PutInOrder(*CheckMail2,
               {"Account1", "Accountwithheader1", "Checkallaccounts1", "Autocheckmail1", "Log1"});
    PutInOrder(*Edit1, {"SendAgain3", "DeleteMail2", "Replay1", "Replayall1", "Forward3",
                        "Markallemailsasread1", "Selectall1"});
    PutInOrder(*Search2, {"Search3", "SearchMailsfrom1", "SearcheMailsrecievedfrom1"});
    PutInOrder(*View1, {"Viewasplaintext1", "ViewSource1", "DateWindow1", "ShowContacts1", "Design1"});
    PutInOrder(*PIM1, {"Contacts2", "Groups2", "Calendar1", "NewsFeeds1"});
    PutInOrder(*Options4, {"Options5", "Accounts1", "Newaccount1", "Filter1"});
    PutInOrder(*N8, {"N9", "Help1", "Forum1", "RegisterZoraMail2", "FailureReport1", "MakeaDonation1",
                     "Checkforupdates1", "Stats1"});
}

} // namespace zora
