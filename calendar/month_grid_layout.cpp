/*
 * Computes the rectangles of the month grid and maps points back to days and items.
 * LayoutMonthGrid places the day cells, ItemBox and ItemCaption derive their boxes from a cell,
 * and HitGrid tests the cells and item boxes. The item list has the three-line form that
 * BuildMonthItems produces.
 */
#include "calendar/month_grid_layout.h"

#include "calendar/calendar_days.h"
#include "calendar/calendar_entries.h"
#include "core/day_count.h"

namespace zora {

MonthGridLayout LayoutMonthGrid(double month, int width, int height) {
    const CalendarTime m = DecodeDayCount(WholeDay(month));
    const int days = DaysInMonth(m.Year, m.Month);
    const double first = EncodeDayCount({m.Year, m.Month, 1});
    const int firstWeekday = IsoWeekday(first);
    MonthGridLayout layout;
    // ceiling((F + N - 8) / 7) + 1, F + N - 8 never below 0 (F >= 1, N >= 28)
    layout.Rows = (firstWeekday + days - 8 + 6) / 7 + 1;
    layout.ColumnWidth = (width - 2) / 7;
    layout.RowHeight = (height - 2) / layout.Rows;
    const int w = layout.ColumnWidth, h = layout.RowHeight;
    int day = 1;
    for (int r = 0; day <= days; ++r)
        for (int c = 0; c < 7 && day <= days; ++c) {
            // Passes over the columns before day 1: with a Wednesday start, (3 - 1 + 0) % 7 = 2
            // leaves columns 0 and 1 of the first row empty.
            if ((firstWeekday - 1 + day - 1) % 7 != c) continue;
            GridCell cell;
            cell.Day = first + day - 1;
            cell.Row = r;
            cell.Column = c;
            // With w = 100, column 0 covers 3 to 100 and column 1 starts at 103, which leaves a
            // gap of two pixels.
            cell.Cell = {c * w + 3, r * h + 3, (c + 1) * w + 1, (r + 1) * h + 1};
            cell.Label = {c * w + 7, r * h + 7, (c + 1) * w, (r + 1) * h + 7};
            layout.Cells.push_back(cell);
            ++day;
        }
    return layout;
}

// From the cell: its left is c * W + 3, its right (c + 1) * W + 1, its top r * H + 3.
GridRect ItemBox(const GridCell& cell, int n, int h) {
    const GridRect& c = cell.Cell;
    // As n starts at 1, one item height stays free at the top: with h = 16 the first box begins 20
    // pixels below the cell's top.
    return {c.Left + 4, n * h + c.Top + 4, c.Right - 2, (n + 1) * h + c.Top + 4};
}

GridRect ItemCaption(const GridCell& cell, int n, int h) {
    const GridRect& c = cell.Cell;
    return {c.Left + 6, n * h + c.Top + 5, c.Right - 3, (n + 1) * h + c.Top + 3};
}

std::vector<long> ItemsOfDay(const StringList& items, double day) {
    std::vector<long> found;
    for (std::size_t i = 0; i + 1 < items.Count(); i += 3) {
        const std::optional<double> itemDay = ParseDateTimeNumber(items[i]);
        if (itemDay && WholeDay(*itemDay) == WholeDay(day)) found.push_back(static_cast<long>(i));
    }
    return found;
}

std::optional<GridHit> HitGrid(const MonthGridLayout& layout, const StringList& items, int itemHeight, int x,
                               int y) {
    // No early return: later matches overwrite earlier ones. Where an item box runs over into the
    // cell below, that cell comes later and wins.
    std::optional<GridHit> hit;
    for (const GridCell& cell : layout.Cells) {
        if (cell.Cell.Contains(x, y)) hit = GridHit{false, cell.Day, -1};
        int n = 0;
        for (const long index : ItemsOfDay(items, cell.Day))
            if (ItemBox(cell, ++n, itemHeight).Contains(x, y)) hit = GridHit{true, cell.Day, index};
    }
    return hit;
}

} // namespace zora
