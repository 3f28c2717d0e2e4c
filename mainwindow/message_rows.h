#pragma once
// The rows of the message list: built from the message index for one folder
// (with the quick search), sorted by any column, and new mail merged in at
// its sorted place. Plain data, so that the list's window only shows them.

#include "core/string_list.h"
#include "mainwindow/row_texts.h"
#include "store/store_window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// Column numbers of the message list, in design order.
namespace list_column {
constexpr int Read = 0, Priority = 1, Attachment = 2, From = 3, Subject = 4, Date = 5, To = 6, Folder = 7,
              Id = 8, Size = 9;
constexpr int Count = 10;
} // namespace list_column

// Item images of the first column.
constexpr int UnreadImage = 1, ReadImage = 3, AnsweredImage = 4;
constexpr int AttachmentImage = 0, ServerDeleteImage = 12;

// A row holds its texts in one block and its numbers in a few bytes: a
// large folder lists a row per mail.
struct MessageRow {
    double Date = 0; // the day count: what the Date column sorts and filters by
    // The shown texts, the folder line as stored, and the index's date line
    // (DateText) for look-ups of the record.
    RowTexts Texts;
    std::uint32_t SizeKb = 0;
    std::int8_t Image = ReadImage;
    std::int8_t PriorityImage = -1;
    std::int8_t AttachmentImage = -1;
    std::int8_t ServerDeleteImage = -1;

    std::string_view From() const { return Texts.Get(RowTexts::From); }
    std::string_view Subject() const { return Texts.Get(RowTexts::Subject); }
    std::string_view To() const { return Texts.Get(RowTexts::To); }
    std::string_view Folder() const { return Texts.Get(RowTexts::Folder); }
    std::string_view Id() const { return Texts.Get(RowTexts::Id); }
    std::string_view DateText() const { return Texts.Get(RowTexts::DateText); }
    std::string SizeText() const { return std::to_string(SizeKb) + "kb"; }
    // The texts that tie the row to its index record, as copies.
    MessageRowFields Fields() const {
        return {std::string(From()),     std::string(To()),     std::string(Subject()),
                std::string(DateText()), std::string(Folder()), std::string(Id())};
    }
};

// The image of priority 1..5: 17, 18, none (-1), 20, 21.
int PriorityImageOf(long priority);
// (FullBlocks x 500) div 1024, the size column's "kb", the count bounded by
// the largest body file (a damaged index may hold any number).
std::uint32_t SizeKbOf(long long fullBlocks);
// The shown date, in the user's date format.
std::string ShownDate(const MessageRow& row);

// Lower-cases with the C library's wide-character rules (ASCII at least).
std::string LowerCaseText(const std::string& utf8);

// The rows of every live record of `folder` (the stored folder line), oldest
// first. With a (lower-cased) search text a record is listed only when the
// text occurs in its Cc, its attachment names joined, its first recipient,
// subject, sender or Id. Takes UnreadLock for the unread and server-deletion
// marks, then MailHeadLock for the walk.
std::vector<MessageRow> BuildMessageRows(const std::string& folder, const std::string& searchText);

// Whether `a` stands before `b` in a list sorted by `column`: with `ascending`
// texts, dates and sizes ascend and images descend; without it the reverse.
// Equal keys keep their order (the sort is stable).
bool RowBefore(const MessageRow& a, const MessageRow& b, int column, bool ascending);
// The positions of the rows in sorted order; unchanged for a column outside 0..9.
std::vector<std::size_t> SortedOrder(const std::vector<MessageRow>& rows, int column, bool ascending);
// Puts the rows into the order SortedOrder gives.
void SortMessageRows(std::vector<MessageRow>& rows, int column, bool ascending);
// Where a new row goes in rows sorted so: after every row it does not stand
// before, so the order holds. The end for a column outside 0..9.
std::size_t MergePosition(const std::vector<MessageRow>& rows, const MessageRow& row, int column,
                          bool ascending);

// The calendar day of a day count (its whole part): a mail of 18:00 belongs
// to its own day.
long DayNumber(double dayCount);
// The filters of the list: keeps the rows at most `days` days older than
// `now`, or the rows of the day of `day`.
void KeepRowsNewerThan(std::vector<MessageRow>& rows, int days, double now);
void KeepRowsOfDay(std::vector<MessageRow>& rows, double day);

// One record of PendingListRows (11 lines from `first`) as a row. False when
// a line does not read (the record is dropped).
bool RowFromPendingRecord(const StringList& lines, std::size_t first, MessageRow& row);

// The column click: the same column clicked again while ascending turns the
// order down; any other click sorts ascending.
void ClickSortColumn(int column, int& sortColumn, int& lastSortColumn, bool& ascending);

} // namespace zora
