/*
 * Keeps a list of byte strings and does its ordering and matching under one comparison, which the
 * case flag selects. Sort and LowerBound order by Compare, while Add and IndexOf treat a zero from
 * it as a duplicate or a match. While the sorted flag is set, the items must stay in Compare's
 * order, because lookups then use binary search. SetText and Text convert between whole-file bytes
 * and lines, and the file methods only add reading and writing around them.
 */
#include "core/string_list.h"

#include "core/ascii.h"
#include "core/file_helpers.h"

#include <algorithm>
#include <stdexcept>

namespace zora {

// CR LF is consumed as one break, so "a\r\n\nb" gives "a", "" and "b". Empty text gives no lines
// at all.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(text.substr(start));
    return lines;
}

// The order depends on the case rule, so a sorted list must be sorted again: "a", "B" becomes "B",
// "a" once case counts.
void StringList::SetCaseSensitive(bool value) {
    if (caseSensitive_ == value) return;
    caseSensitive_ = value;
    if (sorted_) Sort();
}

void StringList::SetSorted(bool value) {
    if (sorted_ == value) return;
    sorted_ = value;
    if (sorted_) Sort();
}

int StringList::Compare(std::string_view a, std::string_view b) const {
    if (caseSensitive_) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return AsciiCompareIgnoreCase(a, b);
}

// Gives the first position whose entry is not less than the line, or Count() when every entry is
// less. The result means something only while the items are in Compare's order.
std::size_t StringList::LowerBound(std::string_view line) const {
    const auto it = std::lower_bound(items_.begin(), items_.end(), line,
                                     [this](const std::string& a, std::string_view b) { return Compare(a, b) < 0; });
    return static_cast<std::size_t>(it - items_.begin());
}

void StringList::Sort() {
    // The stable sort leaves entries that differ only in case in their earlier relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
}

std::size_t StringList::Add(std::string line) {
    if (!sorted_) {
        if (duplicates_ != Duplicates::Accept) {
            const long at = IndexOf(line);
            if (at >= 0) {
                if (duplicates_ == Duplicates::Error) throw std::invalid_argument("String list does not allow duplicates");
                return static_cast<std::size_t>(at);
            }
        }
        items_.push_back(std::move(line));
        return items_.size() - 1;
    }
    std::size_t at = LowerBound(line);
    // With case folded, adding "b" to "a", "B", "c" finds position 1. Ignore returns 1 and keeps
    // the spelling "B"; Accept steps past it and inserts at 2.
    if (at < items_.size() && Compare(items_[at], line) == 0) {
        if (duplicates_ == Duplicates::Ignore) return at;
        if (duplicates_ == Duplicates::Error) throw std::invalid_argument("String list does not allow duplicates");
        while (at < items_.size() && Compare(items_[at], line) == 0) ++at; // after its equals, as added
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return at;
}

void StringList::Insert(std::size_t index, std::string line) {
    if (sorted_) throw std::logic_error("Operation not allowed on sorted list");
    if (index > items_.size()) throw std::out_of_range("List index out of bounds");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void StringList::Delete(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

long StringList::IndexOf(std::string_view line) const {
    if (sorted_) {
        const std::size_t at = LowerBound(line);
        return (at < items_.size() && Compare(items_[at], line) == 0) ? static_cast<long>(at) : -1;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (Compare(items_[i], line) == 0) return static_cast<long>(i);
    return -1;
}

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const auto& s : items_) size += s.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void StringList::SetText(std::string_view text) {
    std::vector<std::string> lines = SplitLines(text);
    // When duplicates are accepted, one stable sort gives the same result as adding line by line.
    // Otherwise each line has to pass Add's duplicate check.
    if (duplicates_ == Duplicates::Accept) {
        items_ = std::move(lines);
        if (sorted_) Sort();
        return;
    }
    items_.clear();
    for (auto& line : lines) Add(std::move(line));
}

void StringList::LoadFromFile(const std::string& path) { SetText(ReadFileToString(path)); }

void StringList::SaveToFile(const std::string& path) const { SafeSave(path, Text()); }

} // namespace zora
