#include "calendar/month_grid_layout.h"
#include "tests/calendar/calendar_fixture.h"

#include <gtest/gtest.h>

namespace zora::test {
namespace {

StringList Items(std::initializer_list<std::pair<double, const char*>> items) {
    StringList list;
    for (const auto& [day, caption] : items) {
        list.Add(FormatDayCount(day));
        list.Add(caption);
        list.Add(FormatDayCount(day));
    }
    return list;
}

TEST(MonthGridLayout, RowsFollowTheFirstWeekdayAndTheMonthsLength) {
    struct Case {
        double month;
        int rows;
    } cases[] = {
        {At(2021, 2, 10), 4},                        // 28 days from a Monday
        {At(2021, 8, 31), 6},                        // 31 days from a Sunday
        {At(2026, 11, 1), 6},                        // 30 days from a Sunday
        {At(2026, 12, 29), 5}, {At(2024, 2, 29), 5}, // 29 days from a Thursday
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutMonthGrid(c.month, 702, 402).Rows, c.rows) << FormatDayCount(c.month);
}

TEST(MonthGridLayout, CellsSitInTheirWeekdaysColumn) {
    // December 2026 starts on a Tuesday; W = 100, H = 80.
    const MonthGridLayout l = LayoutMonthGrid(At(2026, 12, 29), 702, 402);
    ASSERT_EQ(l.Cells.size(), 31u);
    EXPECT_EQ(l.ColumnWidth, 100);
    EXPECT_EQ(l.RowHeight, 80);
    const GridCell& first = l.Cells[0];
    EXPECT_EQ(first.Day, At(2026, 12, 1));
    EXPECT_EQ(first.Column, 1);
    EXPECT_EQ(first.Cell, (GridRect{103, 3, 201, 81}));
    EXPECT_EQ(first.Label, (GridRect{107, 7, 200, 87}));
    EXPECT_EQ(ItemBox(first, 1, 15), (GridRect{107, 22, 199, 37}));
    EXPECT_EQ(ItemCaption(first, 1, 15), (GridRect{109, 23, 198, 36}));
    const GridCell& sunday = l.Cells[5]; // the 6th
    EXPECT_EQ(sunday.Column, 6);
    EXPECT_EQ(sunday.Row, 0);
    EXPECT_EQ(l.Cells[6].Row, 1);
    EXPECT_EQ(l.Cells[6].Column, 0);
}

TEST(MonthGridLayout, HitTestsFindCellsAndItemsNeverTheGaps) {
    const StringList items =
        Items({{At(2026, 12, 1), "one"}, {At(2026, 12, 2), "other day"}, {At(2026, 12, 1), "two"}});
    const MonthGridLayout l = LayoutMonthGrid(At(2026, 12, 29), 702, 402);
    struct Case {
        int x, y;
        std::optional<GridHit> hit;
    } cases[] = {
        {103, 3, GridHit{false, At(2026, 12, 1), -1}},  // top left of the cell, inside
        {201, 40, std::nullopt},                        // right edge: outside, the gap
        {202, 40, std::nullopt},                        // the 2-pixel gap
        {203, 40, GridHit{false, At(2026, 12, 2), -1}}, // the next cell
        {50, 40, std::nullopt},                         // Monday 30 November: no cell
        {150, 22, GridHit{true, At(2026, 12, 1), 0}},   // first item box over its cell
        {150, 37, GridHit{true, At(2026, 12, 1), 6}},   // second item of the 1st: index 6
        {150, 52, GridHit{false, At(2026, 12, 1), -1}}, // below both items
        {250, 22, GridHit{true, At(2026, 12, 2), 3}},
        {2000, 2000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitGrid(l, items, 15, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(MonthGridLayout, BoxesBelowTheirCellLoseToTheNextRowsCell) {
    StringList items;
    for (int n = 0; n < 8; ++n)
        items = [&] {
            StringList more = items;
            more.Add(FormatDayCount(At(2026, 12, 1)));
            more.Add("item");
            more.Add("");
            return more;
        }();
    const MonthGridLayout l = LayoutMonthGrid(At(2026, 12, 29), 702, 102); // H = 20
    // Item 8 of the 1st runs from y 8 * 15 + 7 = 127 to 142, below the last row (y 83 to 101).
    const GridCell& first = l.Cells[0];
    EXPECT_EQ(ItemBox(first, 8, 15), (GridRect{107, 127, 199, 142}));
    EXPECT_EQ(HitGrid(l, items, 15, 150, 130), (GridHit{true, At(2026, 12, 1), 21}));
    // Over the cell of the 8th (row 1, column 1: y 23..40), the later cell wins.
    EXPECT_EQ(HitGrid(l, items, 15, 150, 30), (GridHit{false, At(2026, 12, 8), -1}));
}

TEST(MonthGridLayout, ASizeOfZeroHasNoCellsToHit) {
    const StringList items = Items({{At(2026, 12, 1), "one"}});
    for (const auto& [w, h] : {std::pair{0, 400}, std::pair{700, 0}, std::pair{0, 0}, std::pair{1, 1}}) {
        const MonthGridLayout l = LayoutMonthGrid(At(2026, 12, 29), w, h);
        for (int x = -2; x < 10; ++x)
            for (int y = -2; y < 30; ++y)
                if (const auto hit = HitGrid(l, items, 4, x, y); hit && !hit->Item)
                    ADD_FAILURE() << "a cell at " << x << "," << y << " of a " << w << "x" << h << " grid";
    }
}

} // namespace
} // namespace zora::test
