/*
 * Packs the six texts of a row into one block and finds them again by walking it from the front.
 * The constructor measures, takes a block and writes in a fixed order that Get relies on, so the
 * two must change together. A finished block is never written again, which is what lets copies of
 * a row share it.
 */
#include "mainwindow/row_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zora {

namespace {

// Reads a base-128 length at `p` and moves past it.
std::size_t ReadLength(const char*& p) {
    // Seven bits a byte, lowest first: 300 is stored as AC 02 and read back as 0x2C + (2 << 7) =
    // 44 + 256.
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*p++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return length;
    }
}

char* WriteLength(char* p, std::size_t length) {
    for (; length >= 0x80; length >>= 7)
        *p++ = static_cast<char>((length & 0x7F) | 0x80);
    *p++ = static_cast<char>(length);
    return p;
}

// Must count exactly the bytes WriteLength writes, or the block is too small.
std::size_t LengthBytes(std::size_t length) {
    std::size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

} // namespace

std::shared_ptr<char> RowTextArena::Take(std::size_t size) {
    constexpr std::size_t PieceSize = 64 * 1024;
    // The rest of the old piece stays unused. A block above 64 KiB gets a piece of just its own
    // size.
    if (size_ - used_ < size) {
        size_ = std::max(PieceSize, size);
        piece_ = std::make_shared_for_overwrite<char[]>(size_);
        used_ = 0;
    }
    char* const at = piece_.get() + used_;
    used_ += size;
    return std::shared_ptr<char>(piece_, at); // owns the piece, points at the block
}

RowTexts::RowTexts(const Texts& texts, void (*decode)(char* text, std::size_t size), RowTextArena* arena) {
    std::size_t size = 0;
    for (const std::string_view text : texts)
        size += LengthBytes(text.size()) + text.size() + 1;
    std::shared_ptr<char> block;
    if (arena) {
        block = arena->Take(size);
    } else {
        const std::shared_ptr<char[]> piece = std::make_shared_for_overwrite<char[]>(size);
        block = std::shared_ptr<char>(piece, piece.get());
    }
    char* p = block.get();
    for (const std::string_view text : texts)
        p = WriteLength(p, text.size());
    for (const std::string_view text : texts) {
        std::memcpy(p, text.data(), text.size());
        if (decode) decode(p, text.size());
        p += text.size();
        *p++ = '\0';
    }
    block_ = block;
}

std::string_view RowTexts::Get(Field field) const {
    // A literal rather than a null view, so that CStr still gives a terminated string.
    if (!block_) return {"", 0};
    const char* p = block_.get();
    std::size_t lengths[Count];
    // All six lengths are read even for the first field, because the texts start after the last of
    // them.
    for (std::size_t& length : lengths)
        length = ReadLength(p);
    for (std::size_t f = 0; f < field; ++f)
        p += lengths[f] + 1;
    return {p, lengths[field]};
}

RowTexts::Texts RowTexts::All() const {
    Texts texts;
    for (std::size_t f = 0; f < Count; ++f)
        texts[f] = Get(static_cast<Field>(f));
    return texts;
}

void RowTexts::Set(Field field, std::string_view text) {
    Texts texts = All();
    texts[field] = text;
    *this = RowTexts(texts); // built before the old block goes, which `texts` points into
}

} // namespace zora
