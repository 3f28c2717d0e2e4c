#include "store/unread_marks.h"

#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/unread_list.h"

#include <bit>

namespace zora {

UnreadMarks::UnreadMarks(const StringList& unread) {
    const std::size_t marks = unread.Count() / UnreadGroupLines;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < marks * UnreadGroupLines; ++i)
        bytes += unread[i].size() + (i % UnreadGroupLines == Id ? unread[i].size() : 0);
    text_.reserve(bytes);
    ends_.reserve(marks * Pieces);
    next_.assign(marks, npos);
    slots_.assign(std::bit_ceil(marks * 2 + 2), Slot{});
    maybe_.resize(std::bit_ceil(marks * 16 + 64));
    std::vector<std::size_t> hashes(marks);
    for (std::size_t m = 0; m < marks; ++m) {
        for (std::size_t k = 0; k < UnreadGroupLines; ++k) {
            text_ += unread[m * UnreadGroupLines + k];
            ends_.push_back(text_.size());
        }
        AppendStoreLine(text_, unread[m * UnreadGroupLines + Id]);
        ends_.push_back(text_.size());
        hashes[m] = TextHash{}(EncodedId(m));
        maybe_[hashes[m] & (maybe_.size() - 1)] = true;
    }
    // The slots of the marks a few ahead are fetched while one is put in: a
    // large table waits for memory at every slot.
    constexpr std::size_t Ahead = 16;
    const std::size_t mask = slots_.size() - 1;
    std::vector<std::size_t> last(marks); // the last mark of each first mark's Id
    for (std::size_t m = 0; m < marks; ++m) {
        if (m + Ahead < marks) __builtin_prefetch(&slots_[hashes[m + Ahead] & mask]);
        const auto tag = static_cast<std::uint32_t>(hashes[m] >> 32);
        for (std::size_t i = hashes[m] & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.markPlusOne == 0) {
                slot = {tag, static_cast<std::uint32_t>(m + 1)};
                last[m] = m;
                break;
            }
            if (const std::size_t first = slot.markPlusOne - 1;
                slot.tag == tag && EncodedId(first) == EncodedId(m)) {
                next_[last[first]] = m;
                last[first] = m;
                break;
            }
        }
    }
}

std::size_t UnreadMarks::First(std::string_view encodedId) const {
    const std::size_t hash = TextHash{}(encodedId);
    if (!MayHold(static_cast<std::uint32_t>(hash))) return npos;
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask; slots_[i].markPlusOne != 0; i = (i + 1) & mask)
        if (slots_[i].tag == tag && EncodedId(slots_[i].markPlusOne - 1) == encodedId)
            return slots_[i].markPlusOne - 1;
    return npos;
}

} // namespace zora
