#include "mainwindow/pending_rows.h"

#include "core/core_globals.h"
#include "core/locks.h"

namespace zora {

namespace {
constexpr std::size_t RecordLines = 11;
}

std::vector<MessageRow> TakePendingRows(const std::string& folder) {
    StringList taken;
    {
        LockGuard lock(ListRowsLock);
        const std::size_t whole = PendingListRows.Count() / RecordLines * RecordLines;
        if (whole == 0) return {};
        std::vector<std::string> lines;
        lines.reserve(whole);
        for (std::size_t i = 0; i < whole; ++i)
            lines.push_back(std::move(PendingListRows[i]));
        std::vector<std::string> rest;
        for (std::size_t i = whole; i < PendingListRows.Count(); ++i)
            rest.push_back(std::move(PendingListRows[i]));
        PendingListRows = StringList(std::move(rest));
        taken = StringList(std::move(lines));
    }
    std::vector<MessageRow> rows;
    for (std::size_t first = 0; first + RecordLines <= taken.Count(); first += RecordLines) {
        MessageRow row;
        if (RowFromPendingRecord(taken, first, row) && row.Folder() == folder) rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MessageRow> RefillMessageRows(const std::string& folder, const std::string& searchText) {
    // Held from the walk to the drop: a record added between the two would
    // be neither listed nor, its row dropped, merged later.
    const LockGuard head(MailHeadLock);
    std::vector<MessageRow> rows = BuildMessageRows(folder, searchText);
    const LockGuard lock(ListRowsLock);
    PendingListRows.Clear(); // rows queued for the old content or listed now
    MessageListRefilled = true;
    return rows;
}

} // namespace zora
