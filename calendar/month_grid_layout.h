#pragma once
// The geometry of the month grid (calendar/ui/month_grid.h), worked out
// afresh from its size and month for every paint and hit test: one cell a
// day, Monday in column 0, day 1 in row 0.

#include "core/string_list.h"

#include <optional>
#include <vector>

namespace zora {

// Left and top inside, right and bottom outside.
struct GridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const GridRect&) const = default;
};

struct GridCell {
    double Day = 0; // midnight
    int Row = 0, Column = 0;
    GridRect Cell, Label;
};

struct MonthGridLayout {
    int Rows = 0, ColumnWidth = 0, RowHeight = 0;
    std::vector<GridCell> Cells; // day 1 first
};

MonthGridLayout LayoutMonthGrid(double month, int width, int height);

// Item n (1, 2, ... among its day's items) of a cell, for items `itemHeight`
// pixels high; not clipped to the cell.
GridRect ItemBox(const GridCell& cell, int n, int itemHeight);
GridRect ItemCaption(const GridCell& cell, int n, int itemHeight);

// The first-line indexes in `items` (three lines each) of the day's items.
std::vector<long> ItemsOfDay(const StringList& items, double day);

// The item height of a font `fontHeight` pixels high (0 before the first paint).
inline int ItemHeight(int fontHeight) {
    return (fontHeight < 0 ? -fontHeight : fontHeight) + 4;
}

struct GridHit {
    bool Item = false; // an item box, else a day cell
    double Day = 0;
    long Index = -1; // the item's first-line index
    bool operator==(const GridHit&) const = default;
};

// What lies under the point: the last match in painting order, an item box
// over its own cell; nothing on the gaps between cells or off the grid.
std::optional<GridHit> HitGrid(const MonthGridLayout& layout, const StringList& items, int itemHeight, int x,
                               int y);

} // namespace zora
