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
#include "store/unread_marks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <numeric>
#include <unordered_set>

namespace zora {

namespace {

namespace L = index_line;

// The key of a server deletion mark, put together in `key`, whose room is used again.
const std::string& DeletionKey(std::string& key, std::string_view account, std::string_view uid) {
    key.assign(account).push_back('\0');
    key.append(uid);
    return key;
}

// The marks of the lists taken at once, so the walk looks each row up.
struct Marks {
    explicit Marks(const StringList& unreadList) : unread(unreadList) {}
    // Whether the row's four texts are those of an unread mark; the record's
    // Id line finds the marks that may be.
    bool Unread(const MessageRow& row, std::string_view encodedId) const {
        for (std::size_t m = unread.First(encodedId); m != UnreadMarks::npos; m = unread.Next(m))
            if (unread.LineOf(m, UnreadMarks::Id) == row.Id() &&
                unread.LineOf(m, UnreadMarks::Subject) == row.Subject() &&
                unread.LineOf(m, UnreadMarks::From) == row.From() &&
                unread.LineOf(m, UnreadMarks::DateText) == row.DateText())
                return true;
        return false;
    }
    UnreadMarks unread;
    std::unordered_set<std::string> deleted; // account, server id
};

Marks TakeMarks() {
    LockGuard lock(UnreadLock);
    Marks marks(UnreadList);
    std::string key;
    for (std::size_t i = 0; i + 1 < ServerDelList.Count(); i += 2)
        marks.deleted.insert(DeletionKey(key, ServerDelList[i], ServerDelList[i + 1]));
    return marks;
}

// The C library's lower case of the ASCII characters, asked once for many texts.
struct AsciiLowerCase {
    AsciiLowerCase() {
        for (std::size_t c = 0; c < lower.size(); ++c)
            lower[c] = std::towlower(static_cast<wint_t>(c));
    }
    std::array<wint_t, 128> lower{};
};

// ASCII, the usual case, needs no trip through UTF-16 when its lower case is
// ASCII too; the same rule.
void LowerCaseInPlace(std::string& text, const AsciiLowerCase& ascii) {
    if (std::all_of(text.begin(), text.end(), [&](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x80 && ascii.lower[u] < 0x80;
        })) {
        for (char& c : text)
            c = static_cast<char>(ascii.lower[static_cast<unsigned char>(c)]);
        return;
    }
    std::u16string wide = Utf8ToUtf16(text);
    for (char16_t& c : wide)
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    text = Utf16ToUtf8(wide);
}

// The quick search: the (lower-cased) text in a line of a record, the
// decoded line lower-cased in `scratch`, whose room is used again.
class RecordSearch {
public:
    explicit RecordSearch(const std::string& search) : search_(search) {}
    bool InLine(std::string_view encoded) {
        scratch_.assign(encoded);
        DecodeStoreLineInPlace(scratch_.data(), scratch_.size());
        return Found();
    }
    // Its first recipient, subject, sender or Id, then its Cc and its
    // attachment names joined.
    bool InRecord(const FixedPart& lines, std::size_t r, std::int64_t names) {
        if (InLine(lines[L::ToAddress]) || InLine(lines[L::Subject]) || InLine(lines[L::From]) ||
            InLine(lines[L::Id]) || InLine(lines[L::Cc]))
            return true;
        scratch_.clear();
        for (std::int64_t i = 0; i < names; ++i)
            scratch_ += DecodeStoreLine(MailHeadList[r + L::FixedLines + static_cast<std::size_t>(i)]);
        return Found();
    }

private:
    bool Found() {
        LowerCaseInPlace(scratch_, ascii_);
        return scratch_.find(search_) != std::string::npos;
    }
    const std::string& search_;
    const AsciiLowerCase ascii_;
    std::string scratch_;
};

int CompareTexts(const MessageRow& a, const MessageRow& b, RowTexts::Field field) {
    const int r = std::strcoll(a.Texts.CStr(field), b.Texts.CStr(field));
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
        return CompareTexts(a, b, RowTexts::From);
    case list_column::Subject:
        return CompareTexts(a, b, RowTexts::Subject);
    case list_column::Date:
        return CompareNumbers(a.Date, b.Date);
    case list_column::To:
        return CompareTexts(a, b, RowTexts::To);
    case list_column::Folder:
        return CompareTexts(a, b, RowTexts::Folder);
    case list_column::Id:
        return CompareTexts(a, b, RowTexts::Id);
    case list_column::Size:
        return CompareNumbers(a.SizeKb, b.SizeKb); // as their texts compare: digits then "kb"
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

std::uint32_t SizeKbOf(long long fullBlocks) {
    // The count comes from the index as it stands, damaged or not.
    const long long blocks =
        std::clamp<long long>(fullBlocks, 0, MaxBodyFileSize / static_cast<long long>(BodyBlockSize));
    return static_cast<std::uint32_t>(blocks * static_cast<long long>(BodyBlockSize) / 1024);
}

std::string ShownDate(const MessageRow& row) {
    return FormatDateTimeByOption(row.Date);
}

std::string LowerCaseText(const std::string& utf8) {
    std::string lower = utf8;
    LowerCaseInPlace(lower, AsciiLowerCase{});
    return lower;
}

std::vector<MessageRow> BuildMessageRows(const std::string& folder, const std::string& searchText) {
    const Marks marks = TakeMarks();
    LockGuard lock(MailHeadLock);
    const std::string encodedFolder = EncodeStoreLine(folder);
    const std::string answered = EncodeStoreLine("1");
    FixedPart lines;
    // The folder's live records first, so that a large folder's rows are
    // made in a list of their size, never moved to a larger one.
    std::vector<std::size_t> listed;
    if (const std::size_t number = MailHeadList.FolderNumber(encodedFolder); number != MailIndexList::npos)
        MailHeadList.ForEachRecordNote([&](const MailIndexList::RecordNote& note) {
            if (note.folder == number && !note.tombstone) listed.push_back(note.first);
        });
    std::vector<MessageRow> rows;
    if (searchText.empty()) rows.reserve(listed.size()); // a search lists few
    RecordSearch search(searchText);
    RowTextArena arena;
    const auto decode = LoginPassword.empty() ? nullptr : DecodeStoreLineInPlace;
    std::string key;
    std::int64_t number = 0;
    const auto numberAt = [&](std::size_t k) {
        TryParseStoreNumber(lines[k], number); // the record reads: every number line does
        return number;
    };
    for (auto r = listed.rbegin(); r != listed.rend(); ++r) { // oldest first; the index is newest first
        MailHeadList.FixedPartAt(*r, lines);
        // A damaged record is not listed, the rest are. Only the lines a row
        // shows or a search looks at are decoded.
        MessageRow row;
        if (!MailHeadRecordReads(*r, lines, row.Date)) continue;
        const std::int64_t names = MailHeadList.AttachmentCountAt(*r);
        if (!searchText.empty() && !search.InRecord(lines, *r, names)) continue;
        row.Texts = RowTexts({lines[L::From], lines[L::Subject], lines[L::ToAddress], lines[L::Folder],
                              lines[L::Id], lines[L::Date]},
                             decode, &arena);
        if (lines[L::Answered] == answered)
            row.Image = AnsweredImage;
        else if (marks.Unread(row, lines[L::Id]))
            row.Image = UnreadImage;
        row.PriorityImage =
            static_cast<std::int8_t>(PriorityImageOf(static_cast<long>(numberAt(L::Priority))));
        row.AttachmentImage = names > 0 ? AttachmentImage : -1;
        row.SizeKb = SizeKbOf(numberAt(L::FullBlocks));
        if (!marks.deleted.empty() && !lines[L::ServerUid].empty() &&
            marks.deleted.count(DeletionKey(key, DecodeStoreLine(lines[L::Account]),
                                            DecodeStoreLine(lines[L::ServerUid]))) != 0)
            row.ServerDeleteImage = ServerDeleteImage;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool RowBefore(const MessageRow& a, const MessageRow& b, int column, bool ascending) {
    const int r = CompareKeys(a, b, column);
    return ascending ? r < 0 : r > 0;
}

namespace {

// No row stands before the one above it: the stable sort keeps them all.
// Mail comes in date order, so a folder's rows mostly are, or are the reverse.
bool InSortedOrder(const std::vector<MessageRow>& rows, int column, bool ascending) {
    return column < 0 || column >= list_column::Count ||
           std::adjacent_find(rows.begin(), rows.end(), [&](const MessageRow& a, const MessageRow& b) {
               return RowBefore(b, a, column, ascending);
           }) == rows.end();
}

// Each row stands before the one above it: no two are equal, so the stable
// sort turns them round.
bool InReverseOrder(const std::vector<MessageRow>& rows, int column, bool ascending) {
    return std::adjacent_find(rows.begin(), rows.end(), [&](const MessageRow& a, const MessageRow& b) {
               return !RowBefore(b, a, column, ascending);
           }) == rows.end();
}

// The key of a column of numbers, as CompareKeys orders them: images descend.
double NumberKey(const MessageRow& row, int column) {
    switch (column) {
    case list_column::Read:
        return -row.Image;
    case list_column::Priority:
        return -row.PriorityImage;
    case list_column::Attachment:
        return -row.AttachmentImage;
    case list_column::Date:
        return row.Date;
    default:
        return row.SizeKb;
    }
}

bool IsNumberColumn(int column) {
    return column != list_column::From && column != list_column::Subject && column != list_column::To &&
           column != list_column::Folder && column != list_column::Id;
}

} // namespace

std::vector<std::size_t> SortedOrder(const std::vector<MessageRow>& rows, int column, bool ascending) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (InSortedOrder(rows, column, ascending)) return order;
    if (InReverseOrder(rows, column, ascending)) {
        std::reverse(order.begin(), order.end());
        return order;
    }
    if (IsNumberColumn(column)) {
        // The keys side by side, so that the sort does not wait for rows spread in memory.
        std::vector<std::pair<double, std::size_t>> keyed(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keyed[i] = {NumberKey(rows[i], column), i};
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : a.first > b.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            order[i] = keyed[i].second;
        return order;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return RowBefore(rows[a], rows[b], column, ascending);
    });
    return order;
}

void SortMessageRows(std::vector<MessageRow>& rows, int column, bool ascending) {
    if (InSortedOrder(rows, column, ascending)) return;
    const std::vector<std::size_t> order = SortedOrder(rows, column, ascending);
    // Gathered into a new list: each move is independent of the one before,
    // so a large folder's rows are fetched from memory many at a time.
    std::vector<MessageRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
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
        !TryParseIndexNumber(lines[first + 10], fullBlocks) || !TryParseIndexDate(lines[first + 5], date))
        return false;
    row = MessageRow{};
    row.Image = static_cast<std::int8_t>(
        lines[first + 9] == "T" ? AnsweredImage : (lines[first] == "T" ? UnreadImage : ReadImage));
    row.PriorityImage = static_cast<std::int8_t>(PriorityImageOf(static_cast<long>(priority)));
    row.AttachmentImage = attachments > 0 ? AttachmentImage : -1;
    row.Texts = RowTexts({lines[first + 3], lines[first + 4], lines[first + 6], lines[first + 7],
                          lines[first + 8], lines[first + 5]});
    row.Date = date;
    row.SizeKb = SizeKbOf(fullBlocks);
    return true;
}

void ClickSortColumn(int column, int& sortColumn, int& lastSortColumn, bool& ascending) {
    sortColumn = column;
    ascending = !(sortColumn == lastSortColumn && ascending);
    lastSortColumn = sortColumn;
}

} // namespace zora
