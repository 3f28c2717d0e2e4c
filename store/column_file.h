#pragma once
// "Column.dat": the order and widths of the message list's columns, an ini
// file with one section per column position, "[ListView.Column.Index=<i>]"
// (from 0), holding "ID" (the identity of the column shown there: its
// creation number, 0 for the first column of the design) and "Width" (pixels).

#include <string>
#include <vector>

namespace zora {

struct ListColumn {
    int Id = 0;
    int Width = 0;
};

// Writes one section per position of `columns` (in position order), by a
// safe save. Throws FileError.
void SaveListColumns(const std::vector<ListColumn>& columns, const std::string& fileName);

// For each position i: the column whose identity is the ID of section i
// (default i) moves to position i and takes the Width of section i (default
// its present width); an identity that no column has is skipped. A missing
// file changes nothing. Throws FileError when the file cannot be read.
void LoadListColumns(std::vector<ListColumn>& columns, const std::string& fileName);

} // namespace zora
