#include "maillib/captured_lines.h"

#include <algorithm>
#include <stdexcept>

namespace zora {

namespace {

// Blocks start small for the usual short capture and grow to this size;
// a longer line gets a block of its own size.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = 1 << 20;

} // namespace

CapturedLines::Iterator::Iterator(const std::vector<std::string>* blocks, std::size_t block)
    : blocks_(blocks), block_(block) {
    Settle();
}

CapturedLines::Iterator& CapturedLines::Iterator::operator++() {
    offset_ += line_.size() + 1;
    if (offset_ >= (*blocks_)[block_].size()) {
        ++block_;
        offset_ = 0;
    }
    Settle();
    return *this;
}

void CapturedLines::Iterator::Settle() {
    if (block_ >= blocks_->size()) return;
    const std::string_view block = (*blocks_)[block_];
    line_ = block.substr(offset_, block.find('\n', offset_) - offset_);
}

void CapturedLines::Add(std::string_view line) {
    if (line.find('\n') != std::string_view::npos)
        throw std::invalid_argument("A captured line cannot hold a line feed.");
    const std::size_t need = line.size() + 1;
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
        // What the full block leaves unused goes back, so that lines that
        // keep missing the room left cannot double the memory.
        if (!blocks_.empty() && blocks_.back().capacity() - blocks_.back().size() > kFirstBlock)
            blocks_.back().shrink_to_fit();
        std::string block;
        block.reserve(std::max(need, std::clamp(bytes_, kFirstBlock, kLargestBlock)));
        blocks_.push_back(std::move(block));
    }
    std::string& block = blocks_.back();
    block.append(line);
    block.push_back('\n');
    ++count_;
    bytes_ += need;
}

void CapturedLines::Clear() {
    blocks_.clear();
    count_ = 0;
    bytes_ = 0;
}

std::size_t CapturedLines::HeldBytes() const {
    std::size_t held = blocks_.capacity() * sizeof(std::string);
    for (const std::string& block : blocks_)
        held += block.capacity() + 1;
    return held;
}

} // namespace zora
