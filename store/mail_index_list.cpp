#include "store/mail_index_list.h"

#include "core/string_list.h"
#include "store/index_lines.h"

#include <algorithm>
#include <stdexcept>

namespace zora {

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
    lines_[s] = std::move(encoded);
    if (s < textLines_) DropText();
    if (!walked_) return;
    // A new Id, UID or attachment count, or any change below the walked records,
    // can move what the walk finds: walk again at the next look-up.
    if (s < walkedBottom_) {
        walked_ = false;
        return;
    }
    const auto it = std::lower_bound(starts_.begin(), starts_.end(), s);
    const std::size_t k = *it - s;
    if (k == index_line::Id || k == index_line::ServerUid || k == index_line::AttachmentCount)
        walked_ = false;
}

void MailIndexList::InsertRecordAtTop(std::vector<std::string> encoded) {
    const std::size_t n = encoded.size();
    const std::size_t oldCount = lines_.size();
    for (auto it = encoded.rbegin(); it != encoded.rend(); ++it)
        lines_.push_back(std::move(*it));
    if (!walked_) return;
    // The walk meets the new record first and then goes on exactly as before,
    // provided the record's count says how long it is.
    std::int64_t count = 0;
    if (n < index_line::FixedLines || !ReadCount(0, count) ||
        static_cast<std::size_t>(count) != n - index_line::FixedLines) {
        walked_ = false;
        return;
    }
    const std::size_t top = lines_.size() - 1;
    if (starts_.empty()) walkedBottom_ = oldCount;
    starts_.push_back(top);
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
        while (textPieces_.size() > 1 && textPieces_.back().size() >= textPieces_[textPieces_.size() - 2].size()) {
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

bool MailIndexList::Readable(std::size_t first) const {
    std::int64_t count = 0;
    return first < lines_.size() && lines_.size() - first >= index_line::FixedLines &&
           ReadCount(first, count);
}

std::size_t MailIndexList::NextRecord(std::size_t first) const {
    std::int64_t count = 0;
    if (!Readable(first) || !ReadCount(first, count) || count > static_cast<std::int64_t>(lines_.size()))
        return npos;
    const std::size_t next = first + index_line::FixedLines + static_cast<std::size_t>(count);
    return Readable(next) ? next : npos;
}

std::int64_t MailIndexList::AttachmentCountAt(std::size_t first) const {
    return ParseIndexNumber(DecodeStoreLine((*this)[first + index_line::AttachmentCount]),
                            "the attachment count");
}

void MailIndexList::EnsureWalked() const {
    if (walked_) return;
    starts_.clear();
    byId_.clear();
    byUid_.clear();
    walkedBottom_ = lines_.size();
    for (std::size_t r = FirstRecord(); r != npos; r = NextRecord(r)) {
        const std::size_t s = Storage(r);
        starts_.push_back(s);
        const std::size_t end = r + index_line::FixedLines + static_cast<std::size_t>(AttachmentCountAt(r));
        walkedBottom_ = end >= lines_.size() ? 0 : Storage(end - 1);
    }
    std::reverse(starts_.begin(), starts_.end());
    for (const std::size_t s : starts_) {
        byId_[lines_[s - index_line::Id]].push_back(s);
        byUid_[lines_[s - index_line::ServerUid]].push_back(s);
    }
    walked_ = true;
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
