#pragma once
// "Column.dat" for a list view's header: a section's logical index is the
// column's identity, its visual index the column's position.

#include <string>

class QHeaderView;

namespace zora {

// Throws FileError.
void SaveListColumns(const QHeaderView& header, const std::string& fileName);
void LoadListColumns(QHeaderView& header, const std::string& fileName);

} // namespace zora
