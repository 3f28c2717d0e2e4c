#pragma once
// How the program's list windows sort: a click on a column header sorts by
// that column, a second click on the same column reverses the order, and
// texts compare by their letters in any ASCII case. The order starts
// ascending on the first column, so the first click there sorts descending.
// The list's rows must be SortedRow items.

#include <QObject>
#include <QTreeWidgetItem>

class QTreeWidget;

namespace zora {

class SortedRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A negative, zero or positive number as `a` sorts before, with or after `b`.
int CompareListTexts(const QString& a, const QString& b);

class HeaderSorting : public QObject {
public:
    explicit HeaderSorting(QTreeWidget* list);

    // The rows put in the current order again (after a refill).
    void Sort();
    void ColumnClick(int column);
    int Column() const { return column_; }
    bool Ascending() const { return ascending_; }

private:
    QTreeWidget* list_;
    int column_ = 0;
    bool ascending_ = true;
};

} // namespace zora
