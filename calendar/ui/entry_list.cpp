/*
 * Lists the calendar entries a search found and lets the user sort and delete them. The rows live
 * in rows_; SortAndFill orders them and rebuilds the tree from them, so tree item i stands for
 * rows_[i]. Deleting relies on that match, so rows and items have to change together.
 */
#include "calendar/ui/entry_list.h"

#include "calendar/calendar_entries.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/language.h"
#include "core/core_globals.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <algorithm>

#include <QAction>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(Lang(772, "Calendar"));
    TntListView1 = Named(new QTreeWidget(this), "TntListView1");
    TntListView1->setRootIsDecorated(false);
    TntListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TntListView1->setHeaderLabels(
        {Lang(762, "Caption"), Lang(763, "From"), Lang(764, "To"), Lang(765, "Note")});
    const int widths[] = {200, 100, 100, 200};
    for (int c = 0; c < 4; ++c)
        TntListView1->setColumnWidth(c, widths[c]);
    // sectionClicked comes only from clickable sections. The tree's own sorting stays off, as it
    // would move items without moving rows_.
    TntListView1->header()->setSectionsClickable(true);
    TntListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    Delete1 = Named(new QAction(Lang(317, "Delete"), TntListView1), "Delete1");
    TntListView1->addAction(Delete1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TntListView1);
    resize(620, 300);
    connect(TntListView1->header(), &QHeaderView::sectionClicked, this, &TForm20::TntListView1ColumnClick);
    connect(Delete1, &QAction::triggered, this, &TForm20::Delete1Click);
}

void TForm20::ShowSearchResults(std::vector<EntryRow> rows) {
    rows_ = std::move(rows);
    // Both start at From, so a first click on that header turns the order to descending.
    EntrySortColumn = EntryLastSortColumn = 1;
    EntrySortAscending = true;
    SortAndFill();
    CentreOnMainWindow(*this);
    show();
    raise();
}

void TForm20::HideResults() {
    hide();
    rows_.clear();
    TntListView1->clear();
}

void TForm20::TntListView1ColumnClick(int column) {
    EntrySortColumn = column;
    // Compares with the column of the click before, so EntryLastSortColumn is updated last. Clicks
    // on 0, 0 and 2 give ascending, descending, ascending.
    EntrySortAscending = column == EntryLastSortColumn ? !EntrySortAscending : true;
    SortAndFill();
    EntryLastSortColumn = column;
}

void TForm20::SortAndFill() {
    // Stable, so rows equal in this column keep the order they had. Descending asks for order > 0
    // instead of negating the ascending test, which would put equal rows before each other and
    // break the sort's contract.
    std::stable_sort(rows_.begin(), rows_.end(), [this](const EntryRow& a, const EntryRow& b) {
        const int order = CompareEntryRows(a, b, EntrySortColumn);
        return EntrySortAscending ? order < 0 : order > 0;
    });
    TntListView1->clear();
    for (const EntryRow& r : rows_)
        TntListView1->addTopLevelItem(
            new QTreeWidgetItem({QString::fromUtf8(r.Caption), QString::fromStdString(r.FromText),
                                 QString::fromStdString(r.ToText), QString::fromUtf8(r.Note)}));
}

void TForm20::Delete1Click() {
    std::vector<int> selected;
    for (int i = 0; i < TntListView1->topLevelItemCount(); ++i)
        if (TntListView1->topLevelItem(i)->isSelected()) selected.push_back(i);
    if (selected.empty()) return;
    // Uses the indexes as selected, so it has to finish before a row is erased.
    for (const int i : selected)
        DeleteIdenticalEntriesFrom(CalendarEntries, rows_[static_cast<std::size_t>(i)].Lines);
    // Back to front keeps the smaller indexes valid: of 1 and 3, row 3 goes first.
    // takeTopLevelItem hands the item over, hence the delete.
    for (auto i = selected.rbegin(); i != selected.rend(); ++i) {
        rows_.erase(rows_.begin() + *i);
        delete TntListView1->takeTopLevelItem(*i);
    }
    try {
        CalendarChanged();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zora
