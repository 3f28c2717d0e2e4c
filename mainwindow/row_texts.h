#pragma once
// The texts of one message-list row in one block of memory: a large folder
// lists a row per mail, and six strings a row would hold more than the
// index line they come from. The rows of one fill take their blocks from
// large shared pieces (RowTextArena), so that they are made and freed in
// a few steps, not one each; a copy of a row shares its block.

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace zora {

// Room for the blocks of many rows, handed out in order from pieces of
// 64 KiB; a piece lives as long as a row that has a block in it.
class RowTextArena {
public:
    // `size` bytes to write, and their owner.
    std::shared_ptr<char> Take(std::size_t size);

private:
    std::shared_ptr<char[]> piece_;
    std::size_t used_ = 0, size_ = 0;
};

class RowTexts {
public:
    enum Field { From, Subject, To, Folder, Id, DateText };
    static constexpr std::size_t Count = 6;
    using Texts = std::array<std::string_view, Count>;

    RowTexts() = default; // every text empty
    explicit RowTexts(const Texts& texts) : RowTexts(texts, nullptr, nullptr) {}
    // Each text copied, then changed where it is by `decode` (which keeps its
    // length); the block from `arena`, or a piece of its own without one.
    RowTexts(const Texts& texts, void (*decode)(char* text, std::size_t size), RowTextArena* arena);

    std::string_view Get(Field field) const;
    // The text followed by a NUL (a text may hold NULs of its own).
    const char* CStr(Field field) const { return Get(field).data(); }
    Texts All() const;
    // In a block of the row's own: others that share the old one keep it.
    void Set(Field field, std::string_view text);

private:
    // The lengths as base-128 numbers, then every text and a NUL.
    std::shared_ptr<const char> block_;
};

} // namespace zora
