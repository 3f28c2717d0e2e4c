#pragma once
// The lines of one capture (a listing, say) kept in a few large blocks of
// bytes, each line followed by LF. A string per line would cost some 32
// bytes more each, ten times what a short listing line weighs on the wire,
// so a listing just within the capture limit would take gigabytes.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

class CapturedLines {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const { return line_; }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const {
            return block_ == other.block_ && offset_ == other.offset_;
        }

    private:
        friend class CapturedLines;
        Iterator(const std::vector<std::string>* blocks, std::size_t block);
        void Settle();

        const std::vector<std::string>* blocks_ = nullptr;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
        std::string_view line_;
    };

    // A line holds no LF. Views handed out earlier stay valid only while
    // no line is added.
    void Add(std::string_view line);
    void Clear();
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // What the blocks take in memory, room not yet used included.
    std::size_t HeldBytes() const;

    Iterator begin() const { return {&blocks_, 0}; }
    Iterator end() const { return {&blocks_, blocks_.size()}; }

private:
    std::vector<std::string> blocks_;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0; // of the lines, their LFs included
};

} // namespace zora
