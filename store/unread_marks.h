#pragma once
// The unread marks of UnreadList taken at once, for a walk over every record
// of the index: their lines in one block, found by the Id line as the index
// stores it through a flat table. Nothing is allocated per mark, so that a
// profile of many unread mails counts and lists them at the speed of its
// index.

#include "core/string_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

class UnreadMarks {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    enum Line { Subject, From, DateText, Id };

    // The whole groups of `unread` (UnreadList's four lines each), their Ids
    // encoded with the session's key.
    explicit UnreadMarks(const StringList& unread);

    std::size_t Count() const { return next_.size(); }
    std::string_view LineOf(std::size_t mark, Line line) const { return Piece(mark * Pieces + line); }
    // False when no mark has an Id line of this hash (the low 32 bits of its
    // TextHash, as the index's record notes keep it): most records have none.
    bool MayHold(std::uint32_t idHash) const { return maybe_[idHash & (maybe_.size() - 1)]; }
    // The first mark in list order whose Id the index stores as `encodedId`,
    // or npos; then the next one after `mark`.
    std::size_t First(std::string_view encodedId) const;
    std::size_t Next(std::size_t mark) const { return next_[mark]; }
    // Fetches the table slot where First starts for an Id of this hash, for a
    // walk that knows the hashes of the records it reads next.
    void Prefetch(std::uint32_t idHash) const { __builtin_prefetch(&slots_[idHash & (slots_.size() - 1)]); }

private:
    static constexpr std::size_t Pieces = 5; // the four lines, then the encoded Id
    std::string_view Piece(std::size_t piece) const {
        const std::size_t from = piece == 0 ? 0 : ends_[piece - 1];
        return std::string_view(text_).substr(from, ends_[piece] - from);
    }
    std::string_view EncodedId(std::size_t mark) const { return Piece(mark * Pieces + Pieces - 1); }

    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<std::size_t> next_; // the next mark of the same Id, or npos
    // The first mark of each Id plus one, by hash, open addressed; 0 is free.
    // The high half of the hash beside it spares most compares of Ids.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t markPlusOne = 0;
    };
    std::vector<Slot> slots_;
    // A bit per hash, small enough to stay in the cache: most records have no
    // mark, and their look-up in the table would wait for memory.
    std::vector<bool> maybe_;
};

} // namespace zora
