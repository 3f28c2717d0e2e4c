/*
 * Carries out the list menu's commands on the index and on the two lists kept beside it. Rows are
 * only copies of what the list shows, so each command first finds the record again and passes over
 * rows that no longer have one. Changes are made in memory for all rows and saved at most once at
 * the end. The host-name check stands apart and works on text alone.
 */
#include "mainwindow/list_commands.h"

#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/unread_list.h"

#include <algorithm>
#include <utility>

namespace zora {

namespace {

namespace L = index_line;

// The row's record, read whole; false when the index no longer holds it.
bool RecordOfRow(const MessageRowFields& row, TMailFile& record) {
    return LookupMailRecord(row.Id, row.DateText, row.From, row.Subject, row.ToAddress, record);
}

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::vector<bool> SetRowsPriority(const std::vector<MessageRowFields>& rows, int priority) {
    std::vector<bool> found;
    found.reserve(rows.size());
    // Encoded once, as each row gets the same line.
    const std::string line = EncodeStoreLine(std::to_string(priority));
    // Held from the first lookup through the save, because the positions found are line numbers
    // that another thread's insertion or deletion would shift.
    LockGuard lock(MailHeadLock);
    bool changed = false;
    for (const MessageRowFields& row : rows) {
        TMailFile record;
        double date = 0;
        const long after = TryParseIndexDate(row.DateText, date)
                               ? FindMailRecord(record, row.Id, row.From, row.Subject, row.ToAddress, date)
                               : -1;
        // Pushed before the skip, so the result keeps one entry for each row, in the same order.
        found.push_back(after >= 0);
        if (after < 0) continue;
        // FindMailRecord gives the line after the record; its names come last.
        const auto first = static_cast<std::size_t>(after) - L::FixedLines -
                           static_cast<std::size_t>(record.AttachmentCount);
        // If FindMailRecord returns 100 and the record has 2 attachment names, the record starts
        // at 98 less FixedLines.
        MailHeadList.SetLine(first + L::Priority, line);
        changed = true;
    }
    if (changed) SafeSaveMailHead();
    return found;
}

ReadStateChange MarkRowsRead(const std::vector<MessageRowFields>& rows, bool unread) {
    ReadStateChange change;
    bool touched = false;
    for (const MessageRowFields& row : rows) {
        TMailFile record;
        if (!RecordOfRow(row, record)) continue;
        change.LastFolder = record.Folder;
        LockGuard lock(UnreadLock);
        // The old mark goes even when the mail is to be unread: this keeps a single mark, and
        // tells whether the count really changes. Count is positive in both directions.
        const bool had =
            RemoveUnreadMark(record.Subject, record.From, FormatDayCount(record.Date), record.Id);
        if (unread) {
            AppendUnreadMark(record);
            if (!had) ++change.Count;
            touched = true;
        } else if (had) {
            ++change.Count;
            touched = true;
        }
    }
    if (touched) SaveUnreadList();
    return change;
}

long MarkRowsForServerDeletion(const std::vector<MessageRowFields>& rows, bool mark) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const MessageRowFields& row : rows) {
        TMailFile record;
        if (RecordOfRow(row, record) && !record.ServerUid.empty())
            pairs.emplace_back(record.Account, record.ServerUid);
    }
    if (pairs.empty()) return 0;
    // Taken only after the lookups are finished, which keeps the lock order.
    LockGuard lock(UnreadLock);
    // Work goes on in a copy, so a failed save leaves the real list as it was. It also lets a pair
    // that occurs twice among the rows be seen as present the second time.
    StringList next = ServerDelList;
    long count = 0;
    for (const auto& [account, uid] : pairs) {
        bool present = false;
        for (std::size_t i = 0; i + 1 < next.Count();) {
            if (next[i] == account && next[i + 1] == uid) {
                present = true;
                if (!mark) {
                    // Deleting the account moves its UID up to the same position, so the second
                    // call removes the UID. The index then stays put, as the next pair has moved
                    // there.
                    next.Delete(i);
                    next.Delete(i);
                    ++count;
                    continue;
                }
            }
            i += 2;
        }
        // Marking waits for the whole scan, since only then is the pair known to be absent.
        if (mark && !present) {
            next.Add(account);
            next.Add(uid);
            ++count;
        }
    }
    if (count == 0) return 0;
    next.SaveToFile(UserFolder + "ServerDel.dat");
    ServerDelList = std::move(next);
    return count;
}

bool IsBareHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::string_view last;
    for (std::size_t start = 0;;) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label =
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // The empty-label test also refuses "a..b", a leading dot and a trailing one.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), IsLabelChar))
            return false;
        last = label;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A number last is an address of a machine, not a name.
    return !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SenderDomain(std::string_view from) {
    const std::string address = ExtractAddress(from);
    const std::size_t at = address.find('@');
    if (at == std::string::npos) return {};
    std::string domain = address.substr(at + 1);
    // With a second "@" the domain would be like "a@b", which fails because "@" is no label
    // character.
    return IsBareHostName(domain) ? domain : std::string();
}

} // namespace zora
