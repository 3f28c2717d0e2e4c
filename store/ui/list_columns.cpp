/*
 * Copies a header's column order and widths to and from a list of ListColumn, which the overloads
 * for that list write and read.
 */
#include "store/ui/list_columns.h"

#include "store/column_file.h"

#include <QHeaderView>

namespace zora {

namespace {

std::vector<ListColumn> ColumnsOf(const QHeaderView& header) {
    std::vector<ListColumn> columns;
    for (int position = 0; position < header.count(); ++position) {
        const int id = header.logicalIndex(position);
        columns.push_back({id, header.sectionSize(id)});
    }
    return columns;
}

} // namespace

void SaveListColumns(const QHeaderView& header, const std::string& fileName) {
    SaveListColumns(ColumnsOf(header), fileName);
}

void LoadListColumns(QHeaderView& header, const std::string& fileName) {
    std::vector<ListColumn> columns = ColumnsOf(header);
    LoadListColumns(columns, fileName);
    header.setUpdatesEnabled(false);
    for (int position = 0; position < static_cast<int>(columns.size()); ++position) {
        const ListColumn& column = columns[static_cast<std::size_t>(position)];
        // Filling positions from the left leaves the columns already placed where they are: from
        // 0,1,2 to 2,0,1, moving 2 to the front already puts 0 and 1 right.
        header.moveSection(header.visualIndex(column.Id), position);
        header.resizeSection(column.Id, column.Width);
    }
    header.setUpdatesEnabled(true);
}

} // namespace zora
