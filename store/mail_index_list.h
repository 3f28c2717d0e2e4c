#pragma once
// The message index in memory: the encoded lines of "MailHead.dat", newest
// record first, and the record walk over them.
//
// A record is 24 fixed lines plus as many attachment names as its line 19
// says. The lines are kept bottom first, so that a new record goes on at the
// top without moving the others, and a line keeps its place counted from the
// bottom. Beside the lines sit maps from Id line and from server-UID line to
// record, so a look-up by either does not walk the whole index; they are kept
// in step by every change made through this class and rebuilt by one walk
// when a change could move record boundaries or change a key. Every member
// runs under MailHeadLock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zora {

// Line numbers of a record's fixed part, relative to its first line.
namespace index_line {
constexpr std::size_t Subject = 0, ToAddress = 1, Date = 2, From = 3, Account = 4, Folder = 5, Id = 6,
                      Spare = 7, EndPos = 8, StartPos = 9, LastBlockLen = 10, FullBlocks = 11,
                      OrigFolder = 12, Deleted = 13, IsHtml = 14, Answered = 15, Cc = 16, Priority = 17,
                      ViewStartPos = 18, AttachmentCount = 19, ViewFullBlocks = 20, ViewLastBlockLen = 21,
                      SyncState = 22, ServerUid = 23;
constexpr std::size_t FixedLines = 24;
} // namespace index_line

class MailIndexList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    // Line numbers count from the top, from 0. Throws std::out_of_range.
    const std::string& operator[](std::size_t line) const;
    void SetLine(std::size_t line, std::string encoded);
    // Puts a whole record of encoded lines, its first line first, above line 0.
    void InsertRecordAtTop(std::vector<std::string> encoded);
    void Clear();

    // The file's text, handed to `put` in pieces, in order: every line
    // followed by CR LF, line 0 first.
    void WriteText(const std::function<void(std::string_view)>& put) const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::string_view text);

    // The record walk. A record is 24 fixed lines whose number lines read as
    // whole numbers, then the attachment names its line 19 counts. A count
    // that does not read, or that reaches past the next record that reads, is
    // bounded by that record (or by the end of the index). Lines that belong
    // to no such record are damage: the walk goes on at the next record that
    // reads and keeps those lines as they are (DamagedRanges).
    // Each returns the first line of a record, or npos when the walk has ended.
    std::size_t FirstRecord() const;
    std::size_t NextRecord(std::size_t first) const;
    // The first lines of every record the walk meets, in walk order (the
    // topmost first), from the kept walk: no line is read again.
    std::vector<std::size_t> Records() const;
    // The number of attachment names of the record at `first`, bounded as
    // above. Throws StoreError when the walk has no record there.
    std::int64_t AttachmentCountAt(std::size_t first) const;
    // The runs of lines [first, end) that no record holds, the topmost first.
    std::vector<std::pair<std::size_t, std::size_t>> DamagedRanges() const;
    // True when a line of those runs is exactly `encoded`.
    bool InDamagedLines(const std::string& encoded) const;
    // 24 lines remain at `first` and its number lines read as whole numbers.
    bool FixedPartReads(std::size_t first) const;

    // The records whose Id line is exactly `encodedId`, as the walk meets
    // them (the topmost first).
    std::vector<std::size_t> RecordsWithId(const std::string& encodedId) const;
    // The same by the server-UID line.
    std::vector<std::size_t> RecordsWithUid(const std::string& encodedUid) const;

private:
    std::size_t Storage(std::size_t line) const { return lines_.size() - 1 - line; }
    bool ReadCount(std::size_t first, std::int64_t& count) const;
    // The first line from `from` on at which a record reads, or Count().
    std::size_t NextReadable(std::size_t from) const;
    void EnsureWalked() const;
    // Whether setting the line at storage index s to `encoded` can change the walk.
    bool MovesWalk(std::size_t s, const std::string& encoded) const;

    std::vector<std::string> lines_; // bottom first: line 0 is lines_.back()

    // The text of the lowest lines, kept from the last WriteText: the index is
    // saved after every new mail, and only the records above are new. The
    // pieces are bottom first; each holds its lines in file order, and a
    // piece is merged with the one below once it is as long, so they stay few.
    void DropText() const;
    mutable std::vector<std::string> textPieces_;
    mutable std::size_t textLines_ = 0; // storage lines [0, textLines_) are in the pieces

    // The walk as storage indices (stable while records are added at the top).
    mutable bool walked_ = false;
    mutable std::vector<std::size_t> starts_;                          // ascending
    mutable std::vector<std::size_t> names_;                           // attachment names of each start
    mutable std::vector<std::pair<std::size_t, std::size_t>> damaged_; // [low, high] storage, ascending
    mutable std::unordered_set<std::string> damagedLines_;
    using RecordMap = std::unordered_map<std::string, std::vector<std::size_t>>; // ascending storage indices
    std::vector<std::size_t> Found(const RecordMap& map, const std::string& key) const;
    mutable RecordMap byId_;
    mutable RecordMap byUid_;
};

} // namespace zora
