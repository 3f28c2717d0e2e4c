#pragma once
// A list of byte strings with the behaviour the program's data files rely on:
// whole-file text with CR LF after every line, optional sorting and
// ASCII-case-insensitive lookups.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class Duplicates { Accept, Ignore, Error };

class StringList {
public:
    StringList() = default;
    explicit StringList(std::vector<std::string> lines) : items_(std::move(lines)) {}

    // Ordering and lookups compare with ASCII case folded unless case-sensitive.
    void SetCaseSensitive(bool value);
    bool CaseSensitive() const { return caseSensitive_; }
    // A sorted list keeps its order on Add and finds entries by binary search.
    void SetSorted(bool value);
    bool Sorted() const { return sorted_; }
    void SetDuplicates(Duplicates value) { duplicates_ = value; }

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](std::size_t index) const { return items_.at(index); }
    std::string& operator[](std::size_t index) { return items_.at(index); }

    // Returns the index of the new entry, or of the existing one when
    // duplicates are ignored. Throws std::invalid_argument when duplicates are
    // an error.
    std::size_t Add(std::string line);
    // Inserting at a position of a sorted list throws std::logic_error.
    void Insert(std::size_t index, std::string line);
    void Delete(std::size_t index);
    void Clear() { items_.clear(); }
    void Sort();

    // -1 when not found.
    long IndexOf(std::string_view line) const;

    // Every line followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::string_view text);

    // Bytes as they are, no conversion.
    void LoadFromFile(const std::string& path);
    // Written by a safe save.
    void SaveToFile(const std::string& path) const;

    const std::vector<std::string>& Lines() const { return items_; }
    std::vector<std::string>& Lines() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    int Compare(std::string_view a, std::string_view b) const;
    std::size_t LowerBound(std::string_view line) const;

    std::vector<std::string> items_;
    bool caseSensitive_ = false;
    bool sorted_ = false;
    Duplicates duplicates_ = Duplicates::Accept;
};

// Splits text into lines at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace zora
