// The message list pane: filling it, its selection and what a selected or
// double-clicked row opens.

#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/pending_rows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/url_text_view.h"
#include "store/message_index.h"
#include "transfer/account_list.h"

#include <unordered_set>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace zora {

// Row numbers do not survive a refill, so the selected mails and the top one are remembered by Id,
// the rows exchanged, and the Ids looked up again. Refilling the same folder without a search
// keeps selection and position; another folder starts afresh.
void TForm1::FillMessageList(const std::string& folder, const std::string& searchText, bool showSelected) {
    // Both flags are set before the new rows arrive, because the model's looks and the cards'
    // texts depend on them. An outbox counts as a sent folder.
    ShowingInboxFolder = IsAccountInboxFolder(folder);
    ShowingSentFolder = IsAccountSentFolder(folder) || IsAccountOutboxFolder(folder);
    ShowSpamButtonMode(folder);
    const auto settings = CurrentSettings();
    // Has to be settled before CurrentFolder is overwritten further down, or every folder would
    // look like the same one.
    const bool sameFolder = folder == settings->CurrentFolder;
    const bool keepSelection = sameFolder && searchText.empty();
    // A search counts as a new list even in the same folder: the old selection is dropped and, if
    // the setting is on, the first mail is selected.
    const bool loadFirst = (!sameFolder || !searchText.empty()) && settings->LoadFirstMessage;
    Panel4->setText(QStringLiteral(" ") + QString::fromStdString(folder));

    std::unordered_set<std::string> selectedIds;
    if (keepSelection)
        for (const QModelIndex& i : ListView3->selectionModel()->selectedRows())
            selectedIds.insert(std::string(MessageList->Row(i.row()).Id()));
    std::string topId;
    // On an empty list indexAt gives an invalid index; topId then stays empty and no position is
    // restored.
    if (const QModelIndex top = ListView3->indexAt(QPoint(0, 0)); sameFolder && top.isValid())
        topId = MessageList->Row(top.row()).Id();
    if (!sameFolder) ChangeSettings([&](Settings& s) { s.CurrentFolder = folder; });

    std::vector<MessageRow> rows = RefillMessageRows(folder, searchText);
    // Sorted before the model gets them, so the view sees one reset and no second rearrangement.
    SortMessageRows(rows, SortColumn, SortToggle);
    Timer2->stop();
    // Timer8 is started for the row in SelectedRowIndex, a number that no longer fits once the
    // rows are exchanged.
    Timer8->stop();
    {
        // Restoring the selection must not look like the user's own selecting, so the selection
        // model stays silent in this block. The SelectRow for the first mail comes after it and
        // does signal.
        const QSignalBlocker quiet(ListView3->selectionModel());
        MessageList->SetRows(std::move(rows));
        ListView3->selectionModel()->clear();
        int topRow = -1;
        // Until the top row and every selected one are found: a large folder
        // opened afresh has none to find.
        for (int r = 0;
             r < MessageList->rowCount() && ((topRow < 0 && !topId.empty()) || !selectedIds.empty()); ++r) {
            const std::string_view id = MessageList->Row(r).Id();
            if (topRow < 0 && !topId.empty() && id == topId) topRow = r;
            // Each Id found is taken out of the set, which lets the loop end early: with the top
            // at row 1 and rows 3 and 10 selected, row 10 is the last one looked at. If an Id
            // occurs twice, only its first row is selected again.
            if (selectedIds.empty() || selectedIds.erase(std::string(id)) == 0) continue;
            ListView3->selectionModel()->select(MessageList->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // With several selected mails the last one found stays in SelectedMailId, and each
            // start begins the timer anew.
            if (showSelected) {
                SelectedMailId = std::string(id);
                SelectedRowIndex = r;
                Timer8->start();
            }
        }
        if (topRow >= 0) ListView3->scrollTo(MessageList->index(topRow, 0), QAbstractItemView::PositionAtTop);
    }
    ShowRowCount();
    if (const int count = MessageList->rowCount(); count > 0) {
        const int last = count - 1;
        // Sorted by date with new mails at the bottom, the newest is the last row: row 19 of 20.
        // In any other case row 0 is taken.
        if (loadFirst) SelectRow(!settings->NewMailsOnTop && SortColumn == list_column::Date ? last : 0);
        if (!sameFolder) ListView3->scrollTo(MessageList->index(settings->NewMailsOnTop ? 0 : last, 0));
    }
    ListScrollOrigin = -1; // the list moved by a fill, not by the user
    FitListColumn();
}

// Narrows what is listed now, working on a copy because the model hands out its rows read-only.
// Calling it again with more days does not bring back rows already dropped.
void TForm1::ShowMailsNewerThan(int days) {
    std::vector<MessageRow> rows = MessageList->Rows();
    KeepRowsNewerThan(rows, days, NowDayCount());
    ShowFilteredRows(std::move(rows));
}

void TForm1::ShowMailsOfDay(double day) {
    // The folder is filled anew first, so an earlier filter or search does not limit the day's
    // mails.
    FillMessageList(CurrentSettings()->CurrentFolder, "", false);
    std::vector<MessageRow> rows = MessageList->Rows();
    KeepRowsOfDay(rows, day);
    ShowFilteredRows(std::move(rows));
}

void TForm1::ShowFilteredRows(std::vector<MessageRow> rows) {
    // This resets the model and restores no selection, unlike a fill of the same folder.
    MessageList->SetRows(std::move(rows));
    ListScrollOrigin = -1;
    SetStatusText(0, QString::number(MessageList->rowCount()) + QString::fromStdString(LanguageTexts[619]));
}

void TForm1::ClearPreview() {
    RichEdit1->clear();
    RichEdit1->show();
    EmbeddedWB1->hide();
}

void TForm1::ShowRowCount() {
    SetStatusText(0, QString::number(MessageList->rowCount()) + QString::fromStdString(LanguageTexts[706]));
}

// Empties the views but leaves their visibility alone, whereas ClearPreview also switches to the
// text view.
void TForm1::BlankPreview() {
    EmbeddedWB1->ShowBlank();
    TntPopupMenu1->clear();
    RichEdit1->clear();
    ListView1->clear();
}

namespace {
// The fields are copied into strings of their own, so they stay valid when the list is refilled
// while a caller still works with them.
MessageRowFields FieldsOf(const MessageRow& row) {
    return {std::string(row.From()),     std::string(row.To()),     std::string(row.Subject()),
            std::string(row.DateText()), std::string(row.Folder()), std::string(row.Id())};
}

std::vector<int> SelectedRowNumbers(const QItemSelectionModel& selection) {
    std::vector<int> rows;
    for (const QModelIndex& i : selection.selectedRows())
        rows.push_back(i.row());
    // Qt promises no row order for selectedRows. The callers need it: the first, the last and
    // neighbouring rows are found by position.
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

std::vector<MessageRowFields> TForm1::SelectedRows() {
    std::vector<MessageRowFields> fields;
    for (int r : SelectedRowNumbers(*ListView3->selectionModel()))
        fields.push_back(FieldsOf(MessageList->Row(r)));
    return fields;
}

long TForm1::FirstSelectedRow() {
    const std::vector<int> rows = SelectedRowNumbers(*ListView3->selectionModel());
    return rows.empty() ? -1 : rows.front();
}

void TForm1::DeleteSelectedRows() {
    const std::vector<int> rows = SelectedRowNumbers(*ListView3->selectionModel());
    // Runs of neighbouring rows go at once: a whole folder selected is one removal.
    for (auto r = rows.rbegin(); r != rows.rend();) {
        // Runs are removed from the bottom up, so the numbers of the rows above stay right. For
        // rows 2, 3, 4 and 7, row 7 goes first, then 2 to 4 as one run of 3.
        const int last = *r;
        int first = last;
        for (++r; r != rows.rend() && *r == first - 1; ++r)
            first = *r;
        MessageList->removeRows(first, last - first + 1);
    }
}

void TForm1::FitListColumn() {
    // Only the tall layouts stretch column 0 over the list. The viewport's width is used because
    // it leaves out the scroll bar.
    if (TallListLayout(CurrentLayout)) ListView3->setColumnWidth(0, ListView3->viewport()->width() - 2);
    ListView3->viewport()->update();
}

void TForm1::SelectListItem(long index) {
    const int count = MessageList->rowCount();
    if (index < 0 || count == 0) return;
    // A number past the end selects the last row: 9 in a list of 5 gives row 4. Negative numbers
    // and an empty list change nothing.
    SelectRow(index < count - 1 ? static_cast<int>(index) : count - 1);
}

void TForm1::ListView3ColumnClick(int column) {
    // Settles column and direction, so it must run before the sort and the header's arrow, which
    // both read them.
    ClickSortColumn(column, SortColumn, LastSortColumn, SortToggle);
    MessageList->Sort(SortColumn, SortToggle);
    ListView3->header()->setSortIndicatorShown(true);
    ListView3->header()->setSortIndicator(SortColumn, SortToggle ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm1::SelectRow(int row) {
    const QModelIndex index = MessageList->index(row, 0);
    // Moves the current row together with the selection, so the arrow keys go on from here.
    ListView3->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    ListView3->scrollTo(index);
}

void TForm1::ListView3SelectItem(const QItemSelection& selected, const QItemSelection& deselected) {
    // While not attached, the handler leaves even the timers and the remembered mail untouched.
    if (!selectItemAttached_) return;
    Timer2->stop();
    Timer8->stop();
    // Cleared first and filled again below if something new was selected; a mere deselection
    // leaves the Id empty and starts no timer.
    if (!deselected.isEmpty()) SelectedMailId.clear();
    bool any = false;
    for (const QItemSelectionRange& range : selected) {
        // Counting only ranges that begin at column 0 keeps a row from being counted once for each
        // of its cells.
        if (range.left() != 0) continue; // the row's other cells
        for (int r = range.top(); r <= range.bottom(); ++r) {
            SelectedMailId = MessageList->Row(r).Id();
            // When several rows are added at once the last one visited is remembered, but each is
            // counted: 3 new rows add 3.
            SelectedRowIndex = r;
            ++SelectionsSinceShow;
            any = true;
        }
    }
    if (!any) return;
    HideNewMailTicker();
    // Stopped above and started afresh, so each further selection puts off the timeout by a full
    // interval.
    Timer8->start();
}

void TForm1::ListView3DblClick() {
    Timer2->stop();
    for (int r : SelectedRowNumbers(*ListView3->selectionModel())) {
        const MessageRowFields fields = FieldsOf(MessageList->Row(r));
        // The handler is optional and, where set, runs before the mail is shown.
        if (HandleReceiptRequest) HandleReceiptRequest(fields);
        ShowMailInPreview(fields, false, true, -1, r);
        HideNewMailTicker();
    }
}

void TForm1::NewMailsOnTopChanged(bool newMailsOnTop) {
    // Only sets the direction for the next sort, true being ascending; the rows already listed
    // stay in their order.
    SortToggle = !newMailsOnTop;
}

namespace {
int LastSelected(const QItemSelectionModel& selection) {
    const std::vector<int> rows = SelectedRowNumbers(selection);
    return rows.empty() ? -1 : rows.back();
}
} // namespace

void TForm1::SelectNextMail(bool show) {
    const int count = MessageList->rowCount();
    if (count == 0) return;
    const int last = LastSelected(*ListView3->selectionModel());
    // With nothing selected last is -1, which leads to row 0. From the last row it wraps: in a
    // list of 5, row 4 is followed by row 0.
    const int row = last + 1 < count ? last + 1 : 0;
    SelectRow(row);
    if (show) ShowRowInPreview(row, true, ActiveViewerIndex);
}

void TForm1::SelectPreviousMail(bool show) {
    const int count = MessageList->rowCount();
    if (count == 0) return;
    const int last = LastSelected(*ListView3->selectionModel());
    // Row 0 and an empty selection both lead to the last row, row 4 of 5. With several rows
    // selected the step starts from the lowest one in the list, as in SelectNextMail.
    const int row = last >= 1 ? last - 1 : count - 1;
    SelectRow(row);
    if (show) ShowRowInPreview(row, true, ActiveViewerIndex);
}

} // namespace zora
