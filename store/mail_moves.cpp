/*
 * Moves mails between folders and removes them for good, on the record index in MailHeadList and
 * the body text in MailFileStream. Callers describe mails by their visible fields; WalkSelection
 * turns these into records and runs a step on each, and the selections left over are those that
 * had no record. A move rewrites a few lines of the record and the folder counters. A removal
 * turns the record into a tombstone, saves the index and only then zeroes the body text. Index
 * work runs under MailHeadLock, and body wiping takes MailFileLock after it.
 */
#include "store/mail_moves.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "store/account_folders.h"
#include "store/body_store.h"
#include "store/folder_counters.h"
#include "store/folder_paths.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/store_window.h"
#include "store/unread_list.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace zora {

// Null while no window is attached; ClearPreview, ShowRowCount and DeleteMailsFromList then do
// nothing.
MailListWindow* StoreWindow = nullptr;

namespace {

namespace L = index_line;

std::string Line(std::size_t r, std::size_t k) {
    return DecodeStoreLine(MailHeadList[r + k]);
}

// The stored date text, or the same date in the form FormatDayCount gives.
bool DateMatches(const std::string& stored, const std::string& text) {
    if (stored == text) return true;
    double date = 0;
    try {
        date = ParseIndexDate(stored);
    } catch (const StoreError&) {
        // A stored date that cannot be read matches only by its exact text, tested above.
        return false;
    }
    return FormatDayCount(date) == text;
}

// Id is not compared here because WalkSelection has already looked the record up by it.
bool Names(std::size_t r, const MailSelection& s) {
    return Line(r, L::Folder) == s.Folder && DateMatches(Line(r, L::Date), s.DateText) &&
           Line(r, L::From) == s.From && Line(r, L::Subject) == s.Subject &&
           Line(r, L::ToAddress) == s.ToAddress;
}

// Finds the records of the selection in walk order and runs the step once for
// each, with the last selection naming it; then drops the selections found.
// The caller holds MailHeadLock.
template <typename Step>
void WalkSelection(MailSelectionList& selection, Step step) {
    // Keys are encoded because RecordsWithId compares whole stored lines; selections sharing an Id
    // share one entry.
    std::unordered_map<std::string, std::vector<std::size_t>> byId; // encoded Id -> selections
    for (std::size_t i = 0; i < selection.size(); ++i)
        byId[EncodeStoreLine(selection[i].Id)].push_back(i);
    std::vector<std::pair<std::size_t, const std::vector<std::size_t>*>> records;
    for (const auto& [id, chosen] : byId)
        for (const std::size_t r : MailHeadList.RecordsWithId(id))
            records.emplace_back(r, &chosen);
    // The map yields Ids in no useful order, so sorting by line number restores the walk order,
    // topmost first. The numbers stay valid during the steps as long as these only replace lines
    // and add none.
    std::sort(records.begin(), records.end());

    std::vector<bool> found(selection.size(), false);
    std::size_t left = selection.size();
    for (const auto& [r, chosen] : records) {
        if (left == 0) break;
        // Each record uses up one selection and each selection one record. With two identical
        // selections 0 and 1 and two matching records, the topmost record takes 1 and the next
        // takes 0.
        for (auto i = chosen->rbegin(); i != chosen->rend(); ++i) {
            if (found[*i] || !Names(r, selection[*i])) continue;
            step(r, selection[*i]);
            found[*i] = true;
            --left;
            break;
        }
    }
    MailSelectionList rest;
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (!found[i]) rest.push_back(std::move(selection[i]));
    selection = std::move(rest);
}

void ClearPreview() {
    if (StoreWindow) StoreWindow->ClearPreview();
}

void ShowRowCount() {
    if (StoreWindow) StoreWindow->ShowRowCount();
}

// The counters of the folder the mail leaves and of the one it enters.
void CountMove(const std::string& from, const std::string& to, bool unread) {
    UpdateFolderCaption(from, -1, CountsAsNew(from, unread), true);
    UpdateFolderCaption(to, +1, CountsAsNew(to, unread), true);
}

void SetRecordFolder(std::size_t r, const std::string& target) {
    // Must come before the folder line is overwritten. It is filled only when empty, so a mail
    // moved from A to B to C still has A here.
    if (Line(r, L::OrigFolder).empty()) MailHeadList.SetLine(r + L::OrigFolder, MailHeadList[r + L::Folder]);
    MailHeadList.SetLine(r + L::Folder, EncodeStoreLine(target));
    MailHeadList.SetLine(r + L::SyncState, EncodeStoreLine("3"));
}

void MoveRecord(std::size_t r, const MailSelection& s, const std::string& target) {
    CountMove(s.Folder, target, s.Unread);
    SetRecordFolder(r, target);
}

// One stored copy of a mail: its leader block, FullBlocks whole blocks and
// LastBlockLen bytes. The trailer block stays.
struct StoredCopy {
    std::int64_t Start;
    std::int64_t FullBlocks;
    std::int64_t LastBlockLen;
};

// Gives nothing when one of the three lines is not a number; signs and ranges are left to
// WipeCopy.
std::optional<StoredCopy> CopyAt(std::size_t r, std::size_t start, std::size_t full, std::size_t last) {
    std::int64_t s = 0, f = 0, l = 0;
    if (!TryParseIndexNumber(Line(r, start), s) || !TryParseIndexNumber(Line(r, full), f) ||
        !TryParseIndexNumber(Line(r, last), l))
        return std::nullopt;
    return StoredCopy{s, f, l};
}

// Overwrites the copy's leader and text with zeros, but only where the file
// really holds a copy of that length: a damaged record must never wipe the
// text of another mail. The caller holds MailFileLock.
void WipeCopy(const StoredCopy& c) {
    const std::int64_t block = static_cast<std::int64_t>(BodyBlockSize);
    // Dividing the remaining size keeps a huge FullBlocks from overflowing the multiplication
    // below. A Start less than one block past the end still gives a quotient of 0 and gets through
    // here, but the next size check stops it.
    if (c.Start < 0 || c.FullBlocks < 0 || c.LastBlockLen < 0 || c.LastBlockLen >= block ||
        c.FullBlocks > (MailFileStream.Size() - c.Start) / block)
        return;
    // With FullBlocks 2 and LastBlockLen 10 this is three blocks and 10 bytes; the trailer starts
    // there, so the file must hold four blocks and 10 bytes from Start.
    const std::int64_t length = block + c.FullBlocks * block + c.LastBlockLen; // leader and text
    if (c.Start + length + block > MailFileStream.Size()) return;
    std::string frame(BodyBlockSize, '\0');
    MailFileStream.ReadAt(c.Start, frame.data(), frame.size());
    // The leader must be all zero bytes and the trailer all 0x01 bytes, or nothing is written.
    if (frame.find_first_not_of('\0') != std::string::npos) return;
    MailFileStream.ReadAt(c.Start + length, frame.data(), frame.size());
    if (frame.find_first_not_of('\x01') != std::string::npos) return;
    // Zeros go out in runs of at most 64 blocks, so a large mail needs no buffer of its own size.
    const std::string zeros(64 * BodyBlockSize, '\0');
    for (std::int64_t at = 0; at < length;) {
        const std::int64_t n = std::min<std::int64_t>(length - at, static_cast<std::int64_t>(zeros.size()));
        MailFileStream.WriteAt(c.Start + at, std::string_view(zeros).substr(0, static_cast<std::size_t>(n)));
        at += n;
    }
}

} // namespace

// On return the selection holds only mails whose record was not found. The preview is cleared
// before the lock is taken and the row count shown after it is released.
void MoveSelectedMails(MailSelectionList& selection, const std::string& target) {
    const std::string folder = WithFinalBackslash(target);
    ClearPreview();
    {
        LockGuard lock(MailHeadLock);
        WalkSelection(selection, [&](std::size_t r, const MailSelection& s) { MoveRecord(r, s, folder); });
        SafeSaveMailHead();
    }
    ShowRowCount();
}

// Leaves counters and window alone, and works on a list of its own; true means the record was
// found, since WalkSelection then emptied that list.
bool MoveMailRecordQuietly(const MailSelection& mail, const std::string& target) {
    const std::string folder = WithFinalBackslash(target);
    MailSelectionList selection{mail};
    LockGuard lock(MailHeadLock);
    WalkSelection(selection, [&](std::size_t r, const MailSelection&) { SetRecordFolder(r, folder); });
    SafeSaveMailHead();
    return selection.empty();
}

void DeleteSelectedMails(MailSelectionList& selection) {
    ClearPreview();
    {
        LockGuard lock(MailHeadLock);
        WalkSelection(selection, [](std::size_t r, const MailSelection& s) {
            // The target is worked out for each record from its own account and addresses, so one
            // selection can end up in several folders.
            MoveRecord(r, s,
                       DeletedItemsFolderFor(Line(r, L::Account), Line(r, L::ToAddress), Line(r, L::From)));
        });
        SafeSaveMailHead();
    }
    ShowRowCount();
}

void RemoveMailRecords(MailSelectionList& selection) {
    ClearPreview();
    LockGuard lock(MailHeadLock);
    LockGuard fileLock(MailFileLock);
    std::vector<StoredCopy> wipes;
    bool marksRemoved = false;
    const std::string zero = EncodeStoreLine("0");
    WalkSelection(selection, [&](std::size_t r, const MailSelection& s) {
        marksRemoved |=
            RemoveUnreadMark(Line(r, L::Subject), Line(r, L::From), Line(r, L::Date), Line(r, L::Id));
        UpdateFolderCaption(s.Folder, -1, CountsAsNew(s.Folder, s.Unread), true);
        // Both places must be read before the lines are zeroed below. A view copy with the same
        // start as the full one is not listed twice.
        const auto full = CopyAt(r, L::StartPos, L::FullBlocks, L::LastBlockLen);
        const auto view = CopyAt(r, L::ViewStartPos, L::ViewFullBlocks, L::ViewLastBlockLen);
        if (full) wipes.push_back(*full);
        if (view && (!full || view->Start != full->Start)) wipes.push_back(*view);
        MailHeadList.SetLine(r + L::Folder, EncodeStoreLine(""));
        MailHeadList.SetLine(r + L::Priority, zero);
        // This is the line the index walk compares with to note a record as a tombstone.
        MailHeadList.SetLine(r + L::Deleted, EncodeStoreLine("1"));
        // Zeros still read as numbers, and the Id and attachment count stay, so the record keeps
        // its place and length in the walk.
        for (const std::size_t k : {L::EndPos, L::StartPos, L::LastBlockLen, L::FullBlocks, L::ViewStartPos,
                                    L::ViewFullBlocks, L::ViewLastBlockLen})
            MailHeadList.SetLine(r + k, zero);
    });
    // The index first: a crash after it leaves tombstones beside text that
    // the next optimisation drops, never a record pointing at zeros.
    SafeSaveMailHead();
    if (marksRemoved) SaveUnreadList();
    // With the body file closed the tombstones are already saved and the text simply stays.
    if (wipes.empty() || !MailFileStream.IsOpen()) return;
    for (const StoredCopy& c : wipes)
        WipeCopy(c);
    MailFileStream.Sync();
}

void DeleteStoredMail(const TMailFile& mail) {
    InternalPreviewNavigation = true;
    const std::string date = FormatDayCount(mail.Date);
    // The date is in FormatDayCount form, which DateMatches accepts even if the index stores it
    // differently.
    MailSelectionList selection{{mail.From, mail.Subject, date, mail.ToAddress, mail.Folder, mail.Id,
                                 FindUnread(mail.Subject, mail.From, date, mail.Id, false)}};
    RemoveMailRecords(selection);
}

// The unread state is looked up now, because the counters need it and removing a record also
// removes its mark.
MailSelectionList SelectionOfRows(const std::vector<MessageRowFields>& rows) {
    MailSelectionList selection;
    for (const MessageRowFields& row : rows)
        selection.push_back({row.From, row.Subject, row.DateText, row.ToAddress, row.Folder, row.Id,
                             FindUnread(row.Subject, row.From, row.DateText, row.Id, false)});
    return selection;
}

void DeleteMailsFromList(bool permanent) {
    if (!StoreWindow) return;
    MailListWindow& window = *StoreWindow;
    InternalPreviewNavigation = true;
    window.BlankPreview();
    const std::vector<MessageRowFields> rows = window.SelectedRows();
    long first = -1;
    if (!rows.empty()) {
        MailSelectionList selection = SelectionOfRows(rows);
        first = window.FirstSelectedRow();
        // Mails already in a deleted items folder are removed for good even without the permanent
        // flag.
        if (!permanent && !IsDeletedItemsFolder(CurrentSettings()->CurrentFolder))
            DeleteSelectedMails(selection);
        else
            RemoveMailRecords(selection);
    }
    window.DeleteSelectedRows();
    window.FitListColumn();
    // The row number was taken before the deletion, so it now means the row that moved up: after
    // rows 3 and 4 go, the old row 5 is row 3.
    window.SelectListItem(first);
    window.ShowRowCount();
}

} // namespace zora
