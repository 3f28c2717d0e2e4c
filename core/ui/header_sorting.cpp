/*
 * Sorts a tree list on header clicks: ColumnClick updates the column and direction, Sort passes
 * them to the tree, and the tree orders its rows by SortedRow's comparison.
 */
#include "core/ui/header_sorting.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace zora {

namespace {

QChar AsciiLower(QChar c) {
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

} // namespace

int CompareListTexts(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        // Code units decide, not the locale: "B" is compared as "b" and comes after "a".
        if (x != y) return x.unicode() < y.unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SortedRow::operator<(const QTreeWidgetItem& other) const {
    // A row outside a tree has no sort column, so the first is used.
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return CompareListTexts(text(column), other.text(column)) < 0;
}

HeaderSorting::HeaderSorting(QTreeWidget* list) : QObject(list), list_(list) {
    // With Qt's own sorting on, rows would also move on insertion and edits.
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(true);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &HeaderSorting::ColumnClick);
}

void HeaderSorting::Sort() {
    list_->sortItems(column_, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// A new column keeps the direction: after a descending sort, clicking another column sorts that
// one descending too.
void HeaderSorting::ColumnClick(int column) {
    if (column == column_)
        ascending_ = !ascending_;
    else
        column_ = column;
    Sort();
}

} // namespace zora
