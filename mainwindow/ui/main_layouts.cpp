// The main window's eleven arrangements of its panes (the "Design" menu),
// the list as columns or as cards, and, in layouts 9 and 10, the list
// growing over the preview while it is scrolled.

#include "core/settings_store.h"
#include "core/ui/named_widgets.h"
#include "core/ui/settings_saving.h"
#include "mainwindow/list_expansion.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/date_column_delegate.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_card_delegate.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/url_text_view.h"
#include "store/ui/folder_tree_view.h"

#include <array>

#include <QBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace zora {

// The layouts whose list is drawn as cards: 3 and 6 to 9. Layout 10 keeps columns although its
// list can also grow over the preview.
bool TallListLayout(int layout) {
    return layout == 3 || (layout >= 6 && layout <= 9);
}

// Layout 3 is left out: it shows cards too, but SetLayout does not change its sort order.
bool LayoutSortsByDate(int layout) {
    return layout >= 6 && layout <= 9;
}

bool LocaleShowsBanner(QLocale::Language language) {
    switch (language) {
    case QLocale::Arabic:
    case QLocale::Turkish:
    case QLocale::Urdu:
    case QLocale::Indonesian:
    case QLocale::Persian:
        return true;
    default:
        return false;
    }
}

void TForm1::ShowLocaleBanner() {
    // The system's language decides here, not a language chosen inside the program.
    Panel7->setVisible(LocaleShowsBanner(QLocale::system().language()));
}

void TForm1::BuildDesignMenu() {
    Design1 = Named(View1->addMenu(QStringLiteral("Design")), "Design1");
    static const char* const names[] = {"N18", "N22", "N32", "N42",  "N52", "N61",
                                        "N71", "N81", "N91", "N101", "N111"};
    for (int layout = 1; layout <= 11; ++layout) {
        // Layouts count from 1 and the name table from 0, so layout 11 takes names[10]. The lambda
        // below copies the number, so each item keeps its own.
        QAction* item = Named(Design1->addAction(QString::number(layout)), names[layout - 1]);
        connect(item, &QAction::triggered, this, [this, layout] {
            SetLayout(layout);
            SaveSettingsOrShowError();
        });
    }
}

void TForm1::SetMessageListFontSize(int size) {
    // Zero or a negative size leaves font and card height as they are.
    if (size <= 0) return;
    QFont font = ListView3->font();
    font.setPointSize(size);
    ListView3->setFont(font);
    // Cards grow with the font: a 10 point font gives rows 50 high. The items are laid out again
    // afterwards so that the view picks up the new height.
    cardDelegate_->SetRowHeight(size * 5);
    ListView3->doItemsLayout();
}

// Switches the same list view between two looks by exchanging its delegates; model and selection
// are not touched.
void TForm1::ShowListAsCards(bool cards) {
    ListView3->setHeaderHidden(cards);
    ListView3->header()->setStretchLastSection(!cards);
    ListView3->setItemDelegate(cards ? static_cast<QAbstractItemDelegate*>(cardDelegate_) : rowDelegate_);
    // A column's own delegate takes precedence over the view's, so it must be removed for cards or
    // the date column would not use the card delegate.
    ListView3->setItemDelegateForColumn(list_column::Date, cards ? nullptr : dateDelegate_);
    if (cards) {
        // Every column but the first is reduced to no width, leaving the row to column 0.
        // SetLayout gives the columns their widths back.
        for (int c = 1; c < list_column::Count; ++c)
            ListView3->setColumnWidth(c, 0);
        FitListColumn();
    }
    ListView3->doItemsLayout();
}

namespace {
// Adding a widget that the splitter already holds moves it to the end, so the order of the list is
// the order on screen, left to right or top to bottom.
void Arrange(QSplitter* splitter, Qt::Orientation orientation, std::initializer_list<QWidget*> panes) {
    splitter->setOrientation(orientation);
    for (QWidget* pane : panes)
        splitter->addWidget(pane);
}
} // namespace

// Takes the panes out of their places, nests the two splitters anew for the layout, and puts the
// outer one back into the central widget. Each case must name the outer splitter in root, unless
// it is Splitter1, and the widget that Panel2 holds in remaining.
void TForm1::ArrangePanes(int layout) {
    QWidget* central = centralWidget();
    auto* column = static_cast<QBoxLayout*>(central->layout());
    column->removeWidget(Splitter1);
    column->removeWidget(Splitter2);
    // Every pane out of its place first, so that no splitter lands inside itself.
    const std::array<QWidget*, 6> panes{Panel3, Panel10, TntPanel2, Panel2, Splitter1, Splitter2};
    for (QWidget* pane : panes)
        pane->setParent(central);
    const int w = width(), h = height();
    QWidget* root = Splitter1;
    QWidget* remaining = nullptr; // what Panel2 holds
    switch (layout) {
    case 2: // the list across the window, the folders and the preview below it
        Arrange(Splitter2, Qt::Vertical, {Panel10, Panel2});
        Arrange(Splitter1, Qt::Horizontal, {Panel3, TntPanel2});
        remaining = Splitter1;
        root = Splitter2;
        // The second size is the rest, not two thirds, so rounding loses no pixel: a height of 800
        // gives 266 and 534.
        Splitter2->setSizes({h / 3, h - h / 3});
        Splitter1->setSizes({w / 3, w - w / 3});
        break;
    case 3: // three columns: folders, list, preview
        Arrange(Splitter1, Qt::Horizontal, {Panel3, Panel2});
        Arrange(Splitter2, Qt::Horizontal, {Panel10, TntPanel2});
        remaining = Splitter2;
        Splitter1->setSizes({w / 3, w - w / 3});
        // Splitter2 lies inside the right part of Splitter1, so only what the folders leave is
        // divided. At a width of 1000 the folders get 333, the list 333 and the preview 334.
        Splitter2->setSizes({w / 3, w - 2 * (w / 3)});
        break;
    case 4: // the folders and the list side by side across the top, the preview below
        Arrange(Splitter1, Qt::Horizontal, {Panel3, Panel10});
        Arrange(Splitter2, Qt::Vertical, {Splitter1, Panel2});
        remaining = TntPanel2;
        root = Splitter2;
        // Splitter1 is nested in Splitter2 here, so the outer sizes divide the height and the
        // inner ones the width of the top part.
        Splitter2->setSizes({h / 3, h - h / 3});
        Splitter1->setSizes({w / 3, w - w / 3});
        break;
    case 5: // as 1 with the folders on the right
        Arrange(Splitter1, Qt::Horizontal, {Panel2, Panel3});
        Arrange(Splitter2, Qt::Vertical, {Panel10, TntPanel2});
        remaining = Splitter2;
        Splitter1->setSizes({w - w / 4, w / 4});
        Splitter2->setSizes({h / 3, h - h / 3});
        break;
    case 6: // the list above the folders in the left column, the preview right
    case 7: // the folders above the list
        Arrange(Splitter1, Qt::Horizontal, {Splitter2, Panel2});
        if (layout == 6)
            Arrange(Splitter2, Qt::Vertical, {Panel10, Panel3});
        else
            Arrange(Splitter2, Qt::Vertical, {Panel3, Panel10});
        remaining = TntPanel2;
        Splitter1->setSizes({w / 4, w - w / 4});
        Splitter2->setSizes({h / 2, h - h / 2});
        break;
    default: // 1 and 8 to 11: the folders left, the list above the preview
        Arrange(Splitter1, Qt::Horizontal, {Panel3, Panel2});
        Arrange(Splitter2, Qt::Vertical, {Panel10, TntPanel2});
        remaining = Splitter2;
        Splitter1->setSizes({w / 4, w - w / 4});
        Splitter2->setSizes({h / 3, h - h / 3});
        break;
    }
    Panel2->layout()->addWidget(remaining);
    column->addWidget(root, 1);
    // Changing a widget's parent hides it, so every pane has to be shown again. SetLayout hides
    // the preview for layout 11 only after this.
    for (QWidget* pane : panes)
        pane->show();
    for (QSplitter* splitter : {Splitter1, Splitter2})
        for (int i = 0; i < splitter->count(); ++i)
            splitter->setCollapsible(i, false);
}

// Returns the list to plain columns, then applies what the chosen layout adds: panes, sorting,
// cards. A number outside 1 to 11 is kept in CurrentLayout but not in the settings, and the panes
// stay where they are.
void TForm1::SetLayout(int layout) {
    CurrentLayout = layout;
    if (layout >= 1 && layout <= 11) ChangeSettings([layout](Settings& s) { s.CurrentLayout = layout; });
    // Starting from columns undoes the hidden header and zero widths of a card layout before the
    // widths below are set.
    ShowListAsCards(false);
    Timer8->setInterval(250);
    TntPanel2->show();
    ListView3->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    constexpr std::array<int, list_column::Count> widths{25, 25, 25, 200, 200, 120, 120, 50, 50, 50};
    for (int c = 0; c < list_column::Count; ++c)
        ListView3->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    if (EmbeddedWB1->isHidden()) RichEdit1->show(); // the text view, unless a page is shown
    if (layout >= 1 && layout <= 11) {
        ArrangePanes(layout);
        for (QSplitter* splitter : {Splitter1, Splitter2, Splitter3})
            splitter->setHandleWidth(3);
        TntPanel2->setVisible(layout != 11);
        if (ListExpandsInLayout(layout)) {
            // In these layouts the list is the first pane of Splitter2, so entry 0 is the height
            // to return to. The scroll origin is reset so that a position from the former layout
            // is not carried over.
            SavedListPanelHeight = Splitter2->sizes().value(0);
            ListScrollOrigin = -1;
        }
        if (LayoutSortsByDate(layout)) {
            SortColumn = list_column::Date;
            // New mails on top means descending dates, so the ascending flag is the opposite of
            // the setting.
            SortToggle = !CurrentSettings()->NewMailsOnTop;
            MessageList->Sort(SortColumn, SortToggle);
            ListView3->header()->setSortIndicator(SortColumn,
                                                  SortToggle ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        if (TallListLayout(layout)) ShowListAsCards(true);
    }
    // Comes last so that the font and the card height also apply to the delegate just chosen.
    SetMessageListFontSize(CurrentSettings()->MessageListFontSize);
}

void TForm1::ListView3Scrolled() {
    if (!ListExpandsInLayout(CurrentLayout) || PreviewRestoreGuard || MessageList->rowCount() == 0) return;
    // The first row's top moves above the viewport as the list scrolls, so its negated value is
    // the distance scrolled: a top of -40 means 40 pixels.
    const QRect first = ListView3->visualRect(MessageList->index(0, 0));
    const ListExpansionStep step = LookAtListScroll(ListScrollOrigin, -first.top(), first.height(),
                                                    SelectionsSinceShow, TntPanel2->isVisible());
    if (step.StopDelayedPreview) Timer8->stop();
    if (!step.Expand) return;
    // The height must be noted before the preview is hidden, since the list then takes over its
    // space.
    SavedListPanelHeight = Panel10->height();
    TntPanel2->hide();
    ListView3->viewport()->update();
    // The longer delay holds while the list is expanded; RestoreExpandedList and SetLayout set it
    // back to 250.
    Timer8->setInterval(1000);
}

void TForm1::RestoreExpandedList() {
    if (!ListExpandsInLayout(CurrentLayout) || !TntPanel2->isHidden()) return;
    TntPanel2->show();
    const QList<int> sizes = Splitter2->sizes();
    const int listHeight = std::max(10, SavedListPanelHeight);
    // The total stays the same: with 600 to share and a saved height of 200, the list gets 200 and
    // the preview 400. The lower limits keep either pane from being given a size of zero or less.
    Splitter2->setSizes({listHeight, std::max(1, sizes.value(0) + sizes.value(1) - listHeight)});
    // Resizing the list can scroll it, and without this guard ListView3Scrolled could expand it
    // again at once.
    PreviewRestoreGuard = true;
    Timer10->start();
    Timer8->setInterval(250);
}

} // namespace zora
