#pragma once
// TForm20, the entry list: the calendar window's search results, sorted by
// a column click and deleted from the calendar with "Delete". Opens
// centred on the main window; Esc closes it.

#include "calendar/entry_search.h"

#include <vector>

#include <QDialog>

class QAction;
class QTreeWidget;

namespace zora {

class TForm20 : public QDialog {
public:
    explicit TForm20(QWidget* parent = nullptr);

    QTreeWidget* TntListView1;
    QAction* Delete1;

    int EntrySortColumn = 1;
    int EntryLastSortColumn = 1;
    bool EntrySortAscending = true;

    // The search's rows, in file order, then sorted by From and shown.
    void ShowSearchResults(std::vector<EntryRow> rows);
    const std::vector<EntryRow>& Rows() const { return rows_; }
    // Hidden and emptied.
    void HideResults();

    void TntListView1ColumnClick(int column);
    void Delete1Click();

private:
    void SortAndFill();

    std::vector<EntryRow> rows_; // in the order shown
};

extern TForm20* Form20;

} // namespace zora
