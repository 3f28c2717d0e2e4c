#include "store/mail_index_list.h"

#include "core/string_list.h"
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

} // namespace

const std::string& MailIndexList::operator[](std::size_t line) const {
    if (line >= lines_.size()) throw std::out_of_range("Index line out of range");
    return lines_[Storage(line)];
}

void MailIndexList::SetLine(std::size_t line, std::string encoded) {
    if (line >= lines_.size()) throw std::out_of_range("Index line out of range");
    const std::size_t s = Storage(line);
    // Every check marks each known mail seen again: an unchanged line keeps
    // the saved text and the walk.
    if (lines_[s] == encoded) return;
    if (walked_ && MovesWalk(s, encoded)) walked_ = false;
    lines_[s] = std::move(encoded);
    if (s < textLines_) DropText();
}

bool MailIndexList::MovesWalk(std::size_t s, const std::string& encoded) const {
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
    return TryParseIndexNumber(DecodeStoreLine(lines_[s]), value) !=
           TryParseIndexNumber(DecodeStoreLine(encoded), value);
}

void MailIndexList::InsertRecordAtTop(std::vector<std::string> encoded) {
    const std::size_t n = encoded.size();
    for (auto it = encoded.rbegin(); it != encoded.rend(); ++it)
        lines_.push_back(std::move(*it));
    if (!walked_) return;
    // The walk meets the new record first and then goes on exactly as before,
    // provided the record reads and its count says how long it is.
    std::int64_t count = 0;
    if (n < index_line::FixedLines || !FixedPartReads(0) || !ReadCount(0, count) ||
        static_cast<std::size_t>(count) != n - index_line::FixedLines) {
        walked_ = false;
        return;
    }
    const std::size_t top = lines_.size() - 1;
    starts_.push_back(top);
    names_.push_back(n - index_line::FixedLines);
    byId_[lines_[top - index_line::Id]].push_back(top);
    byUid_[lines_[top - index_line::ServerUid]].push_back(top);
}

void MailIndexList::Clear() {
    lines_.clear();
    walked_ = false;
    DropText();
}

void MailIndexList::DropText() const {
    textPieces_.clear();
    textLines_ = 0;
}

void MailIndexList::WriteText(const std::function<void(std::string_view)>& put) const {
    if (textLines_ < lines_.size()) {
        std::string top;
        for (std::size_t s = lines_.size(); s-- > textLines_;) {
            top += lines_[s];
            top += "\r\n";
        }
        textLines_ = lines_.size();
        textPieces_.push_back(std::move(top));
        while (textPieces_.size() > 1 &&
               textPieces_.back().size() >= textPieces_[textPieces_.size() - 2].size()) {
            std::string& below = textPieces_[textPieces_.size() - 2];
            below.insert(0, textPieces_.back());
            textPieces_.pop_back();
        }
    }
    // Small pieces go out together, so a save is a few large writes.
    constexpr std::size_t Gather = 64 * 1024;
    std::string gathered;
    for (auto it = textPieces_.rbegin(); it != textPieces_.rend(); ++it) {
        if (it->size() >= Gather) {
            if (!gathered.empty()) put(gathered);
            gathered.clear();
            put(*it);
        } else {
            if (gathered.size() + it->size() > Gather) {
                put(gathered);
                gathered.clear();
            }
            gathered += *it;
        }
    }
    if (!gathered.empty()) put(gathered);
}

void MailIndexList::SetText(std::string_view text) {
    lines_ = SplitLines(text);
    std::reverse(lines_.begin(), lines_.end());
    walked_ = false;
    DropText();
}

bool MailIndexList::ReadCount(std::size_t first, std::int64_t& count) const {
    return TryParseIndexNumber(DecodeStoreLine(lines_[Storage(first + index_line::AttachmentCount)]),
                               count) &&
           count >= 0;
}

bool MailIndexList::FixedPartReads(std::size_t first) const {
    if (first >= lines_.size() || lines_.size() - first < index_line::FixedLines) return false;
    std::int64_t value = 0;
    for (const std::size_t k : NumberLines)
        if (!TryParseIndexNumber(DecodeStoreLine(lines_[Storage(first + k)]), value)) return false;
    return true;
}

std::size_t MailIndexList::NextReadable(std::size_t from) const {
    for (std::size_t s = from; s + index_line::FixedLines <= lines_.size(); ++s)
        if (FixedPartReads(s)) return s;
    return lines_.size();
}

std::size_t MailIndexList::FirstRecord() const {
    EnsureWalked();
    return starts_.empty() ? npos : Storage(starts_.back());
}

std::size_t MailIndexList::NextRecord(std::size_t first) const {
    EnsureWalked();
    if (first >= lines_.size()) return npos;
    const auto it = std::lower_bound(starts_.begin(), starts_.end(), Storage(first));
    return it == starts_.begin() ? npos : Storage(*(it - 1));
}

std::int64_t MailIndexList::AttachmentCountAt(std::size_t first) const {
    EnsureWalked();
    const auto it = first < lines_.size() ? std::lower_bound(starts_.begin(), starts_.end(), Storage(first))
                                          : starts_.end();
    if (it == starts_.end() || *it != Storage(first))
        throw StoreError("No record of the index starts at line " + std::to_string(first + 1));
    return static_cast<std::int64_t>(names_[static_cast<std::size_t>(it - starts_.begin())]);
}

void MailIndexList::EnsureWalked() const {
    if (walked_) return;
    starts_.clear();
    names_.clear();
    damaged_.clear();
    damagedLines_.clear();
    byId_.clear();
    byUid_.clear();
    const std::size_t count = lines_.size();
    auto damage = [&](std::size_t from, std::size_t end) {
        if (from >= end) return;
        damaged_.emplace_back(Storage(end - 1), Storage(from));
        for (std::size_t line = from; line < end; ++line)
            damagedLines_.insert(lines_[Storage(line)]);
    };
    std::size_t r = FixedPartReads(0) ? 0 : NextReadable(1);
    damage(0, r);
    while (r < count) {
        const std::size_t body = r + index_line::FixedLines;
        std::int64_t n = 0;
        const bool counted = ReadCount(r, n) && static_cast<std::uint64_t>(n) <= count - body;
        std::size_t next = counted ? body + static_cast<std::size_t>(n) : count;
        std::size_t names = next - body;
        if (!counted || (next < count && !FixedPartReads(next))) {
            next = NextReadable(body);
            names = counted ? std::min<std::size_t>(static_cast<std::size_t>(n), next - body) : next - body;
            damage(body + names, next);
        }
        starts_.push_back(Storage(r));
        names_.push_back(names);
        r = next;
    }
    std::reverse(starts_.begin(), starts_.end());
    std::reverse(names_.begin(), names_.end());
    std::reverse(damaged_.begin(), damaged_.end());
    for (const std::size_t s : starts_) {
        byId_[lines_[s - index_line::Id]].push_back(s);
        byUid_[lines_[s - index_line::ServerUid]].push_back(s);
    }
    walked_ = true;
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

std::vector<std::size_t> MailIndexList::Found(const RecordMap& map, const std::string& key) const {
    std::vector<std::size_t> found;
    const auto it = map.find(key);
    if (it == map.end()) return found;
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s)
        found.push_back(Storage(*s));
    return found;
}

std::vector<std::size_t> MailIndexList::RecordsWithId(const std::string& encodedId) const {
    EnsureWalked();
    return Found(byId_, encodedId);
}

std::vector<std::size_t> MailIndexList::RecordsWithUid(const std::string& encodedUid) const {
    EnsureWalked();
    return Found(byUid_, encodedUid);
}

} // namespace zora
