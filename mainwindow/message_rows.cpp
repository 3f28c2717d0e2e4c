#include "mainwindow/message_rows.h"

#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/locks.h"
#include "core/text_helpers.h"
#include "core/unicode.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <numeric>
#include <unordered_set>

namespace zora {

namespace {

// The key of a mark, put together in `key`, whose room is used again.
const std::string& GroupKey(std::string& key, const std::string& a, const std::string& b,
                            const std::string& c, const std::string& d) {
    key.clear();
    key.append(a).push_back('\0');
    key.append(b).push_back('\0');
    key.append(c).push_back('\0');
    key.append(d);
    return key;
}

// The marks of the list taken at once, so the walk looks each row up in a set.
struct Marks {
    std::unordered_set<std::string> unread;  // subject, sender, date text, Id
    std::unordered_set<std::string> deleted; // account, server id
    // A bit per hash of an unread Id, small enough to stay in the cache: most
    // rows are read, and their look-up in the large set would wait for memory.
    std::vector<bool> maybeUnread = std::vector<bool>(64);
    std::size_t Bit(std::string_view id) const {
        return std::hash<std::string_view>{}(id) & (maybeUnread.size() - 1);
    }
};

Marks TakeMarks() {
    Marks marks;
    std::string key;
    LockGuard lock(UnreadLock);
    marks.maybeUnread.resize(std::bit_ceil(UnreadList.Count() / 4 * 16 + 64));
    for (std::size_t i = 0; i + 3 < UnreadList.Count(); i += 4) {
        marks.unread.insert(
            GroupKey(key, UnreadList[i], UnreadList[i + 1], UnreadList[i + 2], UnreadList[i + 3]));
        marks.maybeUnread[marks.Bit(UnreadList[i + 3])] = true;
    }
    for (std::size_t i = 0; i + 1 < ServerDelList.Count(); i += 2)
        marks.deleted.insert(GroupKey(key, ServerDelList[i], ServerDelList[i + 1], {}, {}));
    return marks;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The searched lines beyond the brief ones are read only for a search.
bool MatchesSearch(const TMailFile& m, std::size_t r, const std::string& search) {
    if (search.empty()) return true;
    if (Contains(LowerCaseText(m.ToAddress), search) || Contains(LowerCaseText(m.Subject), search) ||
        Contains(LowerCaseText(m.From), search) || Contains(LowerCaseText(m.Id), search))
        return true;
    std::string names;
    for (std::int64_t i = 0; i < m.AttachmentCount; ++i)
        names += DecodeStoreLine(MailHeadList[r + index_line::FixedLines + static_cast<std::size_t>(i)]);
    return Contains(LowerCaseText(DecodeStoreLine(MailHeadList[r + index_line::Cc])), search) ||
           Contains(LowerCaseText(names), search);
}

int CompareTexts(const std::string& a, const std::string& b) {
    const int r = std::strcoll(a.c_str(), b.c_str());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Negative when `a` is the smaller key of the column, as the column ascends.
int CompareKeys(const MessageRow& a, const MessageRow& b, int column) {
    switch (column) {
    case list_column::Read:
        return -CompareNumbers(a.Image, b.Image);
    case list_column::Priority:
        return -CompareNumbers(a.PriorityImage, b.PriorityImage);
    case list_column::Attachment:
        return -CompareNumbers(a.AttachmentImage, b.AttachmentImage);
    case list_column::From:
        return CompareTexts(a.From, b.From);
    case list_column::Subject:
        return CompareTexts(a.Subject, b.Subject);
    case list_column::Date:
        return CompareNumbers(a.Date, b.Date);
    case list_column::To:
        return CompareTexts(a.To, b.To);
    case list_column::Folder:
        return CompareTexts(a.Folder, b.Folder);
    case list_column::Id:
        return CompareTexts(a.Id, b.Id);
    case list_column::Size: {
        const int r = CompareNumberStrings(a.SizeText, b.SizeText); // 1 a smaller, 0 larger, -1 equal
        return r == 1 ? -1 : (r == 0 ? 1 : 0);
    }
    default:
        return 0;
    }
}

} // namespace

int PriorityImageOf(long priority) {
    switch (priority) {
    case 1:
        return 17;
    case 2:
        return 18;
    case 4:
        return 20;
    case 5:
        return 21;
    default:
        return -1;
    }
}

std::string SizeTextOf(long long fullBlocks) {
    // The count comes from the index as it stands, damaged or not.
    const long long blocks =
        std::clamp<long long>(fullBlocks, 0, MaxBodyFileSize / static_cast<long long>(BodyBlockSize));
    return std::to_string(blocks * static_cast<long long>(BodyBlockSize) / 1024) + "kb";
}

std::string ShownDate(const MessageRow& row) {
    return FormatDateTimeByOption(row.Date);
}

std::string LowerCaseText(const std::string& utf8) {
    // ASCII, the usual case, needs no trip through UTF-16; the same rule.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(utf8);
        bool ascii = true;
        for (char& c : lower) {
            const wint_t l = std::towlower(static_cast<wint_t>(static_cast<unsigned char>(c)));
            ascii = ascii && l < 0x80;
            c = static_cast<char>(l);
        }
        if (ascii) return lower;
    }
    std::u16string wide = Utf8ToUtf16(utf8);
    for (char16_t& c : wide)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return Utf16ToUtf8(wide);
}

std::vector<MessageRow> BuildMessageRows(const std::string& folder, const std::string& searchText) {
    const Marks marks = TakeMarks();
    std::vector<MessageRow> rows;
    LockGuard lock(MailHeadLock);
    const std::string encodedFolder = EncodeStoreLine(folder);
    const std::string tombstone = EncodeStoreLine("1"), answered = tombstone;
    const auto listed = [&](std::size_t r) {
        return MailHeadList[r + index_line::Folder] == encodedFolder &&
               MailHeadList[r + index_line::Deleted] != tombstone;
    };
    // Counted first, so a large folder's rows are never moved to a larger
    // list (a search lists few).
    const std::vector<std::size_t> records = MailHeadList.Records();
    if (searchText.empty())
        rows.reserve(static_cast<std::size_t>(std::count_if(records.begin(), records.end(), listed)));
    TMailFile m;
    std::string key;
    std::int64_t number = 0;
    const auto numberAt = [&](std::size_t line) {
        TryParseStoreNumber(MailHeadList[line], number); // the record reads: every number line does
        return number;
    };
    for (const std::size_t r : records) {
        if (!listed(r)) continue;
        // Only the lines a row shows or a search looks at are decoded; a
        // damaged record is not listed, the rest are.
        try {
            ReadMailHeadBrief(m, r);
        } catch (const StoreError&) {
            continue;
        }
        if (!MatchesSearch(m, r, searchText) || !MailHeadRecordReads(r)) continue;
        MessageRow row;
        row.DateText = DecodeStoreLine(MailHeadList[r + index_line::Date]);
        row.Date = m.Date;
        if (MailHeadList[r + index_line::Answered] == answered)
            row.Image = AnsweredImage;
        else if (marks.maybeUnread[marks.Bit(m.Id)] &&
                 marks.unread.count(GroupKey(key, m.Subject, m.From, row.DateText, m.Id)) != 0)
            row.Image = UnreadImage;
        row.PriorityImage = PriorityImageOf(static_cast<long>(numberAt(r + index_line::Priority)));
        row.AttachmentImage = m.AttachmentCount > 0 ? AttachmentImage : -1;
        row.From = std::move(m.From);
        row.Subject = std::move(m.Subject);
        row.To = std::move(m.ToAddress);
        row.Folder = std::move(m.Folder);
        row.Id = std::move(m.Id);
        row.SizeText = SizeTextOf(numberAt(r + index_line::FullBlocks));
        if (const std::string uid = DecodeStoreLine(MailHeadList[r + index_line::ServerUid]);
            !uid.empty() && marks.deleted.count(GroupKey(key, m.Account, uid, {}, {})) != 0)
            row.ServerDeleteImage = ServerDeleteImage;
        rows.push_back(std::move(row));
    }
    std::reverse(rows.begin(), rows.end()); // the index is newest first
    return rows;
}

bool RowBefore(const MessageRow& a, const MessageRow& b, int column, bool ascending) {
    const int r = CompareKeys(a, b, column);
    return ascending ? r < 0 : r > 0;
}

std::vector<std::size_t> SortedOrder(const std::vector<MessageRow>& rows, int column, bool ascending) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (column >= 0 && column < list_column::Count)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return RowBefore(rows[a], rows[b], column, ascending);
        });
    return order;
}

void SortMessageRows(std::vector<MessageRow>& rows, int column, bool ascending) {
    // In place, cycle by cycle: a second list of a large folder's rows would
    // double what the fill holds at its peak.
    std::vector<std::size_t> order = SortedOrder(rows, column, ascending);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        MessageRow held = std::move(rows[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            rows[at] = std::move(rows[from]);
            order[at] = at;
            at = from;
        }
        rows[at] = std::move(held);
        order[at] = at;
    }
}

std::size_t MergePosition(const std::vector<MessageRow>& rows, const MessageRow& row, int column,
                          bool ascending) {
    if (column < 0 || column >= list_column::Count) return rows.size();
    const auto at =
        std::upper_bound(rows.begin(), rows.end(), row, [&](const MessageRow& a, const MessageRow& b) {
            return RowBefore(a, b, column, ascending);
        });
    return static_cast<std::size_t>(at - rows.begin());
}

long DayNumber(double dayCount) {
    return static_cast<long>(std::trunc(dayCount));
}

void KeepRowsNewerThan(std::vector<MessageRow>& rows, int days, double now) {
    const long today = DayNumber(now);
    std::erase_if(rows, [&](const MessageRow& r) { return today - DayNumber(r.Date) > days; });
}

void KeepRowsOfDay(std::vector<MessageRow>& rows, double day) {
    const long wanted = DayNumber(day);
    std::erase_if(rows, [&](const MessageRow& r) { return DayNumber(r.Date) != wanted; });
}

bool RowFromPendingRecord(const StringList& lines, std::size_t first, MessageRow& row) {
    if (first + 11 > lines.Count()) return false;
    std::int64_t priority = 0, attachments = 0, fullBlocks = 0;
    double date = 0;
    if (!TryParseIndexNumber(lines[first + 1], priority) ||
        !TryParseIndexNumber(lines[first + 2], attachments) ||
        !TryParseIndexNumber(lines[first + 10], fullBlocks))
        return false;
    try {
        date = ParseIndexDate(lines[first + 5]);
    } catch (const StoreError&) {
        return false;
    }
    row = MessageRow{};
    row.Image = lines[first + 9] == "T" ? AnsweredImage : (lines[first] == "T" ? UnreadImage : ReadImage);
    row.PriorityImage = PriorityImageOf(static_cast<long>(priority));
    row.AttachmentImage = attachments > 0 ? AttachmentImage : -1;
    row.From = lines[first + 3];
    row.Subject = lines[first + 4];
    row.DateText = lines[first + 5];
    row.Date = date;
    row.To = lines[first + 6];
    row.Folder = lines[first + 7];
    row.Id = lines[first + 8];
    row.SizeText = SizeTextOf(fullBlocks);
    return true;
}

void ClickSortColumn(int column, int& sortColumn, int& lastSortColumn, bool& ascending) {
    sortColumn = column;
    ascending = !(sortColumn == lastSortColumn && ascending);
    lastSortColumn = sortColumn;
}

} // namespace zora
