#pragma once
// The texts of one message-list row in one block of memory: a large folder
// lists a row per mail, and six strings a row would hold more than the
// index line they come from.

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace zora {

class RowTexts {
public:
    enum Field { From, Subject, To, Folder, Id, DateText };
    static constexpr std::size_t Count = 6;
    using Texts = std::array<std::string_view, Count>;

    RowTexts() = default; // every text empty
    explicit RowTexts(const Texts& texts) : RowTexts(texts, nullptr) {}
    // Each text copied, then changed where it is by `decode` (which keeps its length).
    RowTexts(const Texts& texts, void (*decode)(char* text, std::size_t size));
    RowTexts(const RowTexts& other);
    RowTexts& operator=(const RowTexts& other);
    RowTexts(RowTexts&&) noexcept = default;
    RowTexts& operator=(RowTexts&&) noexcept = default;

    std::string_view Get(Field field) const;
    // The text followed by a NUL (a text may hold NULs of its own).
    const char* CStr(Field field) const { return Get(field).data(); }
    Texts All() const;
    void Set(Field field, std::string_view text);

private:
    std::size_t BlockSize() const;
    // The lengths as base-128 numbers, then every text and a NUL.
    std::unique_ptr<char[]> block_;
};

} // namespace zora
