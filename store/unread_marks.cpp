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
    slots_.assign(std::bit_ceil(marks * 2 + 2), 0);
    maybe_.resize(std::bit_ceil(marks * 16 + 64));
    const std::size_t mask = slots_.size() - 1;
    std::vector<std::size_t> last(marks); // the last mark of each first mark's Id
    for (std::size_t m = 0; m < marks; ++m) {
        for (std::size_t k = 0; k < UnreadGroupLines; ++k) {
            text_ += unread[m * UnreadGroupLines + k];
            ends_.push_back(text_.size());
        }
        text_ += EncodeStoreLine(unread[m * UnreadGroupLines + Id]);
        ends_.push_back(text_.size());
        const std::string_view id = EncodedId(m);
        const std::size_t hash = TextHash{}(id);
        maybe_[hash & (maybe_.size() - 1)] = true;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) {
                slots_[i] = static_cast<std::uint32_t>(m + 1);
                last[m] = m;
                break;
            }
            if (const std::size_t first = slots_[i] - 1; EncodedId(first) == id) {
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
    for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask)
        if (EncodedId(slots_[i] - 1) == encodedId) return slots_[i] - 1;
    return npos;
}

} // namespace zora
