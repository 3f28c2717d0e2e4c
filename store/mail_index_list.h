#pragma once
// The message index in memory: the encoded lines of "MailHead.dat", newest
// record first, and the record walk over them.
//
// A record is 24 fixed lines plus as many attachment names as its line 19
// says. The loaded file stays one text, its lines ended by CR LF as on disk,
// with the place of every 32nd line noted: a line is found from the nearest
// note, and a save writes the unchanged runs of that text as they are. Lines
// added at the top and lines changed later sit in blocks of their own. Line
// numbers are counted from the bottom inside (storage indices), so that a
// new record goes on at the top without moving the others. Beside the walk
// sit tables from Id line and from server-UID line to record, made at the
// first look-up, so a look-up by either does not walk the whole index; they
// are kept in step by every change made through this class and made again
// when a change could move record boundaries or change a key. Every member
// runs under MailHeadLock.

#include <array>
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

// For maps keyed by texts that are looked up with the list's lines (views).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// The lines of a record's fixed part, line k of the record at [k].
using FixedPart = std::array<std::string_view, index_line::FixedLines>;

class MailIndexList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t Count() const { return loadedLines_ + added_.size(); }
    bool Empty() const { return Count() == 0; }
    // Line numbers count from the top, from 0. Throws std::out_of_range. The
    // text stays valid until the list is cleared or loaded again.
    std::string_view operator[](std::size_t line) const;
    // A CR or LF in a line becomes a blank: it would split the line on disk.
    void SetLine(std::size_t line, std::string_view encoded);
    // Puts a whole record of encoded lines, its first line first, above line 0.
    void InsertRecordAtTop(const std::vector<std::string>& encoded);
    void Clear();

    // The file's text, handed to `put` in pieces, in order: every line
    // followed by CR LF, line 0 first.
    void WriteText(const std::function<void(std::string_view)>& put) const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line. The
    // text is kept as the list's own.
    void SetText(std::string text);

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
    // The 24 lines from `first` on, found in one pass (readers of every
    // record take them so); false when fewer remain. Valid as operator[]'s.
    // With `count` only the first so many of them.
    bool FixedPartAt(std::size_t first, FixedPart& lines, std::size_t count = index_line::FixedLines) const;

    // What the walk notes of each record, so that a pass over every record
    // need not read its lines: its folder line by number (FolderLines), whether
    // its deleted line is a tombstone's, and the TextHash of its Id line (its
    // low 32 bits). Kept in step by every change made through this class.
    struct RecordNote {
        std::size_t first;
        std::uint32_t folder;
        bool tombstone;
        std::uint32_t idHash;
    };
    // Calls visit(note) for every record the walk meets, the topmost first.
    template <typename Visit>
    void ForEachRecordNote(Visit&& visit) const {
        EnsureWalked();
        for (std::size_t p = starts_.size(); p-- > 0;)
            visit(RecordNote{Storage(starts_[p]), folders_[p], tombstones_[p], idHashes_[p]});
    }
    // Asks the memory for the loaded text around a record's first lines, for
    // a reader that goes through many records spread over a large index.
    void Prefetch(std::size_t first) const;
    // The folder lines of the notes, as stored, by number; and the number of
    // one, npos for a line no record has had since the walk.
    const std::vector<std::string>& FolderLines() const {
        EnsureWalked();
        return folderLines_;
    }
    std::size_t FolderNumber(std::string_view encodedFolder) const;

    // The records whose Id line is exactly `encodedId`, as the walk meets
    // them (the topmost first).
    std::vector<std::size_t> RecordsWithId(const std::string& encodedId) const;
    // The same by the server-UID line.
    std::vector<std::size_t> RecordsWithUid(const std::string& encodedUid) const;

private:
    // Where a line added or changed after the load is kept.
    struct Piece {
        std::uint32_t block = 0, offset = 0, length = 0;
    };
    std::size_t Storage(std::size_t line) const { return Count() - 1 - line; }
    std::string_view At(std::size_t s) const; // by storage index
    std::string_view TextOf(const Piece& piece) const;
    Piece Keep(std::string_view encoded);
    // FixedPartAt and FixedPartReads in one.
    bool ReadsAt(std::size_t first, FixedPart& lines) const;
    // The first line from `from` on at which a record reads, or Count(), and its lines.
    std::size_t NextReadable(std::size_t from, FixedPart& lines) const;
    void EnsureWalked() const;
    // Whether setting the line at storage index s to `encoded` can change the walk.
    bool MovesWalk(std::size_t s, std::string_view encoded) const;
    // Notes the record at position p of starts_ from its fixed lines, at the
    // end of the notes or in place.
    void Note(std::size_t p, const FixedPart& lines) const;
    std::uint32_t NumberOfFolder(std::string_view encodedFolder) const;

    // The loaded text, CR LF after every line, line 0 of the file first:
    // storage index s is its line loadedLines_ - 1 - s.
    std::string loaded_;
    std::size_t loadedLines_ = 0;
    std::vector<std::uint64_t> marks_;           // the place in loaded_ of its lines 0, 32, 64, ...
    static constexpr std::size_t MarkEvery = 32; // a few 64-byte steps from any line
    // The place in loaded_ of one of its lines, and the last one found.
    std::size_t LoadedPlace(std::size_t line) const;
    mutable std::size_t lastLine_ = 0, lastPlace_ = 0;
    // Loaded lines changed since: a bit for each, and their new text.
    std::vector<bool> changed_;
    std::unordered_map<std::size_t, Piece> changes_;
    std::vector<Piece> added_; // storage indices loadedLines_ and up
    // Blocks that never grow past their first size, so a line's text never moves.
    std::vector<std::string> blocks_;

    // The walk as storage indices (stable while records are added at the top).
    mutable bool walked_ = false;
    mutable std::vector<std::size_t> starts_;  // ascending
    mutable std::vector<std::uint32_t> names_; // attachment names of each start
    mutable std::size_t lastRecord_ = 0;       // the position in starts_ AttachmentCountAt found last
    // The notes of each start, and the folder lines they number.
    mutable std::vector<std::uint32_t> folders_;
    mutable std::vector<bool> tombstones_;
    mutable std::vector<std::uint32_t> idHashes_;
    mutable std::vector<std::string> folderLines_;
    mutable TextMap<std::uint32_t> folderNumbers_;
    mutable std::string tombstoneLine_; // the deleted line of a tombstone, under the walk's key
    mutable std::vector<std::pair<std::size_t, std::size_t>> damaged_; // [low, high] storage, ascending
    mutable std::unordered_set<std::string> damagedLines_;

    // Records by the text of one of their fixed lines: open addressing over
    // the positions in starts_ (plus one; 0 is a free slot).
    struct RecordTable {
        explicit RecordTable(std::size_t keyLine) : line(keyLine) {}
        std::size_t line; // the fixed line the table is keyed by
        bool made = false;
        std::size_t used = 0;
        std::vector<std::uint32_t> cells;
    };
    void MakeTable(RecordTable& table) const;
    void AddToTable(RecordTable& table, std::size_t position) const;
    std::vector<std::size_t> Found(RecordTable& table, std::string_view key) const;
    mutable RecordTable byId_{index_line::Id};
    mutable RecordTable byUid_{index_line::ServerUid};
};

} // namespace zora
