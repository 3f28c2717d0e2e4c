#include "store/mail_index_list.h"

#include "core/string_list.h"
#include "store/crlf_text.h"
#include "store/index_lines.h"
#include "store/store_errors.h"

#include <algorithm>
#include <stdexcept>

namespace zora {

namespace {

// The lines that hold numbers, but for the attachment count: a record whose
// count alone is damaged still reads.
constexpr std::size_t NumberLines[] = {
    index_line::Spare,        index_line::EndPos,         index_line::StartPos,
    index_line::LastBlockLen, index_line::FullBlocks,     index_line::Priority,
    index_line::ViewStartPos, index_line::ViewFullBlocks, index_line::ViewLastBlockLen,
    index_line::SyncState};

// A block of changed and added lines; a longer line gets a block of its own.
constexpr std::size_t BlockSize = 64 * 1024;

// CR LF after every line, as the file has it when we wrote it; any other
// line breaks are made so.
std::string WithCrLf(std::string text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (const std::string& line : SplitLines(text)) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace

std::string_view MailIndexList::TextOf(const Piece& piece) const {
    return std::string_view(blocks_[piece.block]).substr(piece.offset, piece.length);
}

MailIndexList::Piece MailIndexList::Keep(std::string_view encoded) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < encoded.size() + 2) {
        blocks_.emplace_back().reserve(std::max(BlockSize, encoded.size() + 2));
    }
    std::string& block = blocks_.back();
    const Piece piece{static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(encoded.size())};
    const std::size_t at = block.size();
    block.append(encoded);
    // A line break inside a line would split it on disk and shift every later record.
    for (std::size_t i = at; i < block.size(); ++i)
        if (block[i] == '\r' || block[i] == '\n') block[i] = ' ';
    block += "\r\n";
    return piece;
}

std::string_view MailIndexList::At(std::size_t s) const {
    if (s >= loadedLines_) return TextOf(added_[s - loadedLines_]);
    if (changed_[s]) return TextOf(changes_.at(s));
    const char* const data = loaded_.data();
    std::string_view line;
    ReadCrLfLines(data + LoadedPlace(loadedLines_ - 1 - s), data + loaded_.size(), &line, 1);
    return line;
}

std::size_t MailIndexList::LoadedPlace(std::size_t line) const {
    // Readers go through a record line by line, not always in order: on or
    // back from the last line found when it is nearer than the mark.
    const char* const data = loaded_.data();
    std::size_t from = line / MarkEvery * MarkEvery;
    std::size_t at = marks_[line / MarkEvery];
    if (lastLine_ <= line && lastLine_ > from) {
        from = lastLine_;
        at = lastPlace_;
    } else if (lastLine_ > line && lastLine_ - line < line - from) {
        for (from = lastLine_, at = lastPlace_; from > line; --from) {
            at -= 2; // to the CR LF that ends the line before
            while (at > 0 && data[at - 1] != '\n')
                --at;
        }
    }
    if (from < line)
        at = static_cast<std::size_t>(SkipCrLfLines(data + at, data + loaded_.size(), line - from) - data);
    lastLine_ = line;
    lastPlace_ = at;
    return at;
}

bool MailIndexList::FixedPartAt(std::size_t first, FixedPart& lines, std::size_t count) const {
    if (first >= Count() || Count() - first < index_line::FixedLines) return false;
    count = std::min(count, index_line::FixedLines);
    const std::size_t top = Storage(first), bottom = top + 1 - count;
    const bool loaded =
        top < loadedLines_ &&
        (changes_.empty() || std::none_of(changed_.begin() + static_cast<std::ptrdiff_t>(bottom),
                                          changed_.begin() + static_cast<std::ptrdiff_t>(top + 1),
                                          [](bool changed) { return changed; }));
    if (!loaded) {
        for (std::size_t k = 0; k < count; ++k)
            lines[k] = At(top - k);
        return true;
    }
    const std::size_t line = loadedLines_ - 1 - top;
    const char* const data = loaded_.data();
    const char* const after =
        ReadCrLfLines(data + LoadedPlace(line), data + loaded_.size(), lines.data(), count);
    lastLine_ = line + count; // the line after them, or the end
    lastPlace_ = static_cast<std::size_t>(after - data);
    return true;
}

void MailIndexList::Prefetch(std::size_t first) const {
    if (first >= Count() || Storage(first) >= loadedLines_) return;
    // From the note before the record's first line to its first few lines.
    const char* const at = loaded_.data() + marks_[(loadedLines_ - 1 - Storage(first)) / MarkEvery];
    const char* const end = loaded_.data() + loaded_.size();
    for (const char* p = at; p < at + 6 * 64 && p < end; p += 64)
        __builtin_prefetch(p);
}

std::string_view MailIndexList::operator[](std::size_t line) const {
    if (line >= Count()) throw std::out_of_range("Index line out of range");
    return At(Storage(line));
}

void MailIndexList::SetLine(std::size_t line, std::string_view encoded) {
    if (line >= Count()) throw std::out_of_range("Index line out of range");
    const std::size_t s = Storage(line);
    // Every check marks each known mail seen again: an unchanged line keeps
    // its text and the walk.
    if (At(s) == encoded) return;
    if (walked_ && MovesWalk(s, encoded)) walked_ = false;
    const Piece piece = Keep(encoded);
    if (s >= loadedLines_) {
        added_[s - loadedLines_] = piece;
    } else {
        changed_[s] = true;
        changes_[s] = piece;
    }
    if (!walked_) return;
    // A kept walk: the record's notes follow a new folder or deleted line.
    const auto it = std::lower_bound(starts_.begin(), starts_.end(), s);
    const std::size_t k = *it - s; // a line the walk passes over would have moved it
    const auto p = static_cast<std::size_t>(it - starts_.begin());
    if (k == index_line::Folder) folders_[p] = NumberOfFolder(At(s));
    if (k == index_line::Deleted) tombstones_[p] = At(s) == tombstoneLine_;
}

bool MailIndexList::MovesWalk(std::size_t s, std::string_view encoded) const {
    // The record holding the line is the nearest start at or above it.
    const auto it = std::lower_bound(starts_.begin(), starts_.end(), s);
    if (it == starts_.end()) return true; // damaged lines above the first record
    const std::size_t k = *it - s;
    const std::size_t names = names_[static_cast<std::size_t>(it - starts_.begin())];
    // Damaged lines, and names that the search for the next record passes over.
    if (k >= index_line::FixedLines) return k >= index_line::FixedLines + names || !damaged_.empty();
    // A new Id, UID or attachment count, or a number line that now reads or
    // no longer does, can move what the walk finds.
    if (k == index_line::Id || k == index_line::ServerUid || k == index_line::AttachmentCount) return true;
    if (std::find(std::begin(NumberLines), std::end(NumberLines), k) == std::end(NumberLines)) return false;
    std::int64_t value = 0;
    return TryParseStoreNumber(At(s), value) != TryParseStoreNumber(encoded, value);
}

void MailIndexList::InsertRecordAtTop(const std::vector<std::string>& encoded) {
    const std::size_t n = encoded.size();
    for (auto it = encoded.rbegin(); it != encoded.rend(); ++it)
        added_.push_back(Keep(*it));
    if (!walked_) return;
    // The walk meets the new record first and then goes on exactly as before,
    // provided the record reads and its count says how long it is.
    FixedPart lines;
    std::int64_t count = 0;
    if (n < index_line::FixedLines || !ReadsAt(0, lines) ||
        !TryParseStoreNumber(lines[index_line::AttachmentCount], count) ||
        static_cast<std::uint64_t>(count) != n - index_line::FixedLines) {
        walked_ = false;
        return;
    }
    starts_.push_back(Count() - 1);
    names_.push_back(static_cast<std::uint32_t>(n - index_line::FixedLines));
    Note(starts_.size() - 1, lines);
    AddToTable(byId_, starts_.size() - 1);
    AddToTable(byUid_, starts_.size() - 1);
}

void MailIndexList::Clear() {
    SetText({});
}

void MailIndexList::WriteText(const std::function<void(std::string_view)>& put) const {
    // Small pieces go out together, so a save is a few large writes.
    constexpr std::size_t Gather = 64 * 1024;
    std::string gathered;
    const auto out = [&](std::string_view text) {
        if (gathered.size() + text.size() > Gather && !gathered.empty()) {
            put(gathered);
            gathered.clear();
        }
        if (text.size() >= Gather)
            put(text);
        else
            gathered += text;
    };
    for (std::size_t s = Count(); s-- > loadedLines_;) {
        const Piece& piece = added_[s - loadedLines_];
        out(std::string_view(blocks_[piece.block]).substr(piece.offset, piece.length + 2));
    }
    // The loaded text in runs between the changed lines.
    std::size_t from = 0; // the place in loaded_ of the run's first line
    for (std::size_t line = 0; !changes_.empty() && line < loadedLines_; ++line) {
        const std::size_t s = loadedLines_ - 1 - line;
        if (!changed_[s]) continue;
        const std::size_t at = LoadedPlace(line);
        out(std::string_view(loaded_).substr(from, at - from));
        const Piece& piece = changes_.at(s);
        out(std::string_view(blocks_[piece.block]).substr(piece.offset, piece.length + 2));
        from = loaded_.find('\n', at) + 1;
    }
    out(std::string_view(loaded_).substr(from));
    if (!gathered.empty()) put(gathered);
}

void MailIndexList::SetText(std::string text) {
    loaded_ = std::move(text);
    if (!MarkCrLfLines(loaded_, marks_, loadedLines_, MarkEvery)) {
        loaded_ = WithCrLf(std::move(loaded_));
        MarkCrLfLines(loaded_, marks_, loadedLines_, MarkEvery);
    }
    changed_.assign(loadedLines_, false);
    lastLine_ = 0;
    lastPlace_ = 0;
    changes_.clear();
    added_.clear();
    blocks_.clear();
    walked_ = false;
}

bool MailIndexList::ReadsAt(std::size_t first, FixedPart& lines) const {
    if (!FixedPartAt(first, lines)) return false;
    std::int64_t value = 0;
    for (const std::size_t k : NumberLines)
        if (!TryParseStoreNumber(lines[k], value)) return false;
    return true;
}

bool MailIndexList::FixedPartReads(std::size_t first) const {
    FixedPart lines;
    return ReadsAt(first, lines);
}

std::size_t MailIndexList::NextReadable(std::size_t from, FixedPart& lines) const {
    for (std::size_t s = from; s + index_line::FixedLines <= Count(); ++s)
        if (ReadsAt(s, lines)) return s;
    return Count();
}

std::size_t MailIndexList::FirstRecord() const {
    EnsureWalked();
    return starts_.empty() ? npos : Storage(starts_.back());
}

std::size_t MailIndexList::NextRecord(std::size_t first) const {
    EnsureWalked();
    if (first >= Count()) return npos;
    const auto it = std::lower_bound(starts_.begin(), starts_.end(), Storage(first));
    return it == starts_.begin() ? npos : Storage(*(it - 1));
}

std::int64_t MailIndexList::AttachmentCountAt(std::size_t first) const {
    EnsureWalked();
    const std::size_t s = first < Count() ? Storage(first) : npos;
    // Readers go through the records in walk order: the one found last and
    // the one after it are looked at before the search.
    std::size_t p = lastRecord_;
    if (p >= starts_.size() || starts_[p] != s) {
        if (p > 0 && p <= starts_.size() && starts_[p - 1] == s) {
            --p;
        } else {
            const auto it = std::lower_bound(starts_.begin(), starts_.end(), s);
            if (it == starts_.end() || *it != s)
                throw StoreError("No record of the index starts at line " + std::to_string(first + 1));
            p = static_cast<std::size_t>(it - starts_.begin());
        }
    }
    lastRecord_ = p;
    return static_cast<std::int64_t>(names_[p]);
}

void MailIndexList::EnsureWalked() const {
    if (walked_) return;
    starts_.clear();
    names_.clear();
    damaged_.clear();
    damagedLines_.clear();
    lastRecord_ = 0;
    folders_.clear();
    tombstones_.clear();
    idHashes_.clear();
    folderLines_.clear();
    folderNumbers_.clear();
    tombstoneLine_ = EncodeStoreLine("1");
    byId_.made = byUid_.made = false;
    byId_.cells.clear();
    byUid_.cells.clear();
    const std::size_t count = Count();
    auto damage = [&](std::size_t from, std::size_t end) {
        if (from >= end) return;
        damaged_.emplace_back(Storage(end - 1), Storage(from));
        for (std::size_t line = from; line < end; ++line)
            damagedLines_.emplace(At(Storage(line)));
    };
    // The lines of the record at r, and of the one after it once looked at.
    FixedPart lines, next;
    std::size_t r = NextReadable(0, lines);
    damage(0, r);
    while (r < count) {
        const std::size_t body = r + index_line::FixedLines;
        std::int64_t n = 0;
        const bool counted = TryParseStoreNumber(lines[index_line::AttachmentCount], n) && n >= 0 &&
                             static_cast<std::uint64_t>(n) <= count - body;
        std::size_t after = counted ? body + static_cast<std::size_t>(n) : count;
        std::size_t names = after - body;
        if (!counted || (after < count && !ReadsAt(after, next))) {
            after = NextReadable(body, next);
            names = counted ? std::min<std::size_t>(static_cast<std::size_t>(n), after - body) : after - body;
            damage(body + names, after);
        }
        starts_.push_back(Storage(r));
        names_.push_back(static_cast<std::uint32_t>(names));
        Note(starts_.size() - 1, lines);
        r = after;
        lines = next;
    }
    std::reverse(starts_.begin(), starts_.end());
    std::reverse(names_.begin(), names_.end());
    std::reverse(folders_.begin(), folders_.end());
    std::reverse(tombstones_.begin(), tombstones_.end());
    std::reverse(idHashes_.begin(), idHashes_.end());
    std::reverse(damaged_.begin(), damaged_.end());
    walked_ = true;
}

void MailIndexList::Note(std::size_t p, const FixedPart& lines) const {
    const std::uint32_t folder = NumberOfFolder(lines[index_line::Folder]);
    const bool tombstone = lines[index_line::Deleted] == tombstoneLine_;
    const auto idHash = static_cast<std::uint32_t>(TextHash{}(lines[index_line::Id]));
    if (p == folders_.size()) {
        folders_.push_back(folder);
        tombstones_.push_back(tombstone);
        idHashes_.push_back(idHash);
        return;
    }
    folders_[p] = folder;
    tombstones_[p] = tombstone;
    idHashes_[p] = idHash;
}

std::uint32_t MailIndexList::NumberOfFolder(std::string_view encodedFolder) const {
    const auto it = folderNumbers_.find(encodedFolder);
    if (it != folderNumbers_.end()) return it->second;
    const auto number = static_cast<std::uint32_t>(folderLines_.size());
    folderLines_.emplace_back(encodedFolder);
    folderNumbers_.emplace(folderLines_.back(), number);
    return number;
}

std::size_t MailIndexList::FolderNumber(std::string_view encodedFolder) const {
    EnsureWalked();
    const auto it = folderNumbers_.find(encodedFolder);
    return it == folderNumbers_.end() ? npos : it->second;
}

std::vector<std::pair<std::size_t, std::size_t>> MailIndexList::DamagedRanges() const {
    EnsureWalked();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (auto d = damaged_.rbegin(); d != damaged_.rend(); ++d)
        ranges.emplace_back(Storage(d->second), Storage(d->first) + 1);
    return ranges;
}

bool MailIndexList::InDamagedLines(const std::string& encoded) const {
    EnsureWalked();
    return damagedLines_.count(encoded) != 0;
}

std::vector<std::size_t> MailIndexList::Records() const {
    EnsureWalked();
    std::vector<std::size_t> records;
    records.reserve(starts_.size());
    for (auto s = starts_.rbegin(); s != starts_.rend(); ++s)
        records.push_back(Storage(*s));
    return records;
}

namespace {
std::size_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}
} // namespace

void MailIndexList::AddToTable(RecordTable& table, std::size_t position) const {
    if (!table.made) return;
    if ((table.used + 1) * 2 > table.cells.size()) { // at most half full, so probes stay short
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, table.cells.size() * 2), 0);
        old.swap(table.cells);
        table.used = 0;
        for (const std::uint32_t p : old)
            if (p != 0) AddToTable(table, p - 1);
    }
    const std::size_t mask = table.cells.size() - 1;
    std::size_t i = HashOf(At(starts_[position] - table.line)) & mask;
    while (table.cells[i] != 0)
        i = (i + 1) & mask;
    table.cells[i] = static_cast<std::uint32_t>(position + 1);
    ++table.used;
}

void MailIndexList::MakeTable(RecordTable& table) const {
    if (table.made) return;
    std::size_t size = 16;
    while (size < starts_.size() * 2 + 2)
        size *= 2;
    table.cells.assign(size, 0);
    table.used = 0;
    table.made = true;
    for (std::size_t p = 0; p < starts_.size(); ++p)
        AddToTable(table, p);
}

std::vector<std::size_t> MailIndexList::Found(RecordTable& table, std::string_view key) const {
    EnsureWalked();
    MakeTable(table);
    std::vector<std::size_t> positions;
    const std::size_t mask = table.cells.size() - 1;
    for (std::size_t i = HashOf(key) & mask; table.cells[i] != 0; i = (i + 1) & mask) {
        const std::size_t p = table.cells[i] - 1;
        if (At(starts_[p] - table.line) == key) positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end(), std::greater<>()); // the topmost first
    std::vector<std::size_t> found;
    found.reserve(positions.size());
    for (const std::size_t p : positions)
        found.push_back(Storage(starts_[p]));
    return found;
}

std::vector<std::size_t> MailIndexList::RecordsWithId(const std::string& encodedId) const {
    return Found(byId_, encodedId);
}

std::vector<std::size_t> MailIndexList::RecordsWithUid(const std::string& encodedUid) const {
    return Found(byUid_, encodedUid);
}

} // namespace zora
