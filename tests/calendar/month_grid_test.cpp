/*
 * Paints the month control into an image and checks single pixels, hit tests and click signals.
 * The fixture fixes the clock and gives the parts of the grid different colours, so a pixel's
 * colour tells what was painted there last. Tests set items and month first and then call Render,
 * because a paint also settles the item height that later hit tests use.
 */
#include "calendar/reminders.h"
#include "calendar/ui/month_grid.h"
#include "tests/calendar/calendar_fixture.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zora::test {
namespace {

// The widget is a member, so a QApplication must exist before a test object is built. A fresh
// widget per test also means that no item height is left over from an earlier paint.
class MonthGrid : public ::testing::Test {
protected:
    // The pixel size of the font is fixed because the item height, and with it the tested
    // coordinates, depends on it.
    void SetUp() override {
        SetCalendarClock([] { return At(2021, 2, 14, 12); }); // a Sunday
        grid_.Color = QColor(235, 235, 235);
        grid_.DayBackgroundColor = QColor(248, 248, 248);
        grid_.DayBackgroundColor2 = QColor(240, 251, 255);
        grid_.ItemColor = QColor(255, 251, 240);
        grid_.ItemMarginColor = QColor(96, 96, 96);
        grid_.TodayMarginColor = QColor(0, 0, 255);
        grid_.SundayMarginColor = QColor(255, 0, 0);
        grid_.WeekdayMaringColor = QColor(0, 0, 0);
        QFont f = grid_.font();
        f.setPixelSize(11);
        grid_.setFont(f);
    }
    // The clock outlives the test object, so the fixed one is taken out again for the tests that
    // follow.
    void TearDown() override { SetCalendarClock({}); }
    // An item is three lines: its day, its caption and a start line, here simply the day again.
    // Item indexes therefore go up in steps of three.
    static void AddItem(StringList& items, double day, const char* caption) {
        items.Add(FormatDayCount(day));
        items.Add(caption);
        items.Add(FormatDayCount(day));
    }
    // grab paints the widget even while it is hidden, so no window is needed for the pixel checks.
    QImage Render(int w, int h) {
        grid_.resize(w, h);
        return grid_.grab().toImage();
    }
    TZCCalendar grid_;
};

TEST_F(MonthGrid, DrawsFourOrSixRowsTodayOverSundayAndFilledDaysAsTheyAre) {
    StringList items;
    AddItem(items, At(2021, 2, 2), "Dentist");
    grid_.SetItems(items);
    grid_.SetMonth(At(2021, 2, 10));
    const QImage february = Render(702, 402); // 4 rows of 100
    EXPECT_EQ(grid_.Layout().Rows, 4);
    // 2 February (Tuesday, row 0): outlined black, filled for having an item.
    EXPECT_EQ(february.pixelColor(103, 3), QColor(0, 0, 0));
    // This point is in the same cell but below its single item, which ends at y 37, so the fill of
    // the day shows.
    EXPECT_EQ(february.pixelColor(190, 90), QColor(240, 251, 255));
    // 3 February, no items.
    EXPECT_EQ(february.pixelColor(290, 90), QColor(248, 248, 248));
    // 14 February is today and a Sunday: today's outline wins; 7 February is a plain Sunday.
    EXPECT_EQ(february.pixelColor(603, 103), QColor(0, 0, 255));
    // Columns are 100 wide and start at x 3, so x 603 is the seventh column, Sunday; y 3 is the
    // first row and y 103 the second.
    EXPECT_EQ(february.pixelColor(603, 3), QColor(255, 0, 0));
    // The gap between cells keeps the control's colour.
    EXPECT_EQ(february.pixelColor(102, 50), QColor(235, 235, 235));
    // The item box of the 2nd, below the label line.
    EXPECT_EQ(february.pixelColor(107, 22), QColor(96, 96, 96));
    // Inside the item box, which spans y 22 to 37, and well to the right of the short caption.
    EXPECT_EQ(february.pixelColor(190, 28), QColor(255, 251, 240));

    // 1 August 2021 is a Sunday: one day in the first row, 28 in the next four and two in the
    // sixth.
    grid_.SetMonth(At(2021, 8, 1));
    Render(702, 602);
    EXPECT_EQ(grid_.Layout().Rows, 6);
    EXPECT_EQ(grid_.Layout().Cells.front().Column, 6);
}

TEST_F(MonthGrid, EightItemsOnADayRunPastTheirCellUntilTheNextRowPaintsOverThem) {
    StringList items;
    for (int n = 0; n < 8; ++n)
        AddItem(items, At(2021, 2, 1), "a");
    grid_.SetItems(items);
    grid_.SetMonth(At(2021, 2, 1));
    const QImage image = Render(702, 402); // H = 100: item 6 runs from y 97 to 112
    // The y values below hold for items 15 pixels high; with another height the test stops here
    // instead of failing on misleading pixels.
    ASSERT_EQ(grid_.ItemHeightInUse(), 15);
    EXPECT_EQ(image.pixelColor(50, 101), QColor(255, 251, 240)) << "below the cell's outline";
    EXPECT_EQ(image.pixelColor(50, 102), QColor(255, 251, 240)) << "over the gap between the rows";
    // Item 6 would still cover y 106, so this pixel shows that a later row is painted after the
    // items of the row above.
    EXPECT_EQ(image.pixelColor(50, 106), QColor(248, 248, 248)) << "8 February's cell paints over it";
    // The next day's cell, to the right, shows nothing of them.
    EXPECT_EQ(image.pixelColor(50, 103), QColor(0, 0, 0)) << "the 8th's outline";
    EXPECT_EQ(image.pixelColor(250, 60), QColor(248, 248, 248));
}

TEST_F(MonthGrid, HitTestsUseTheLastPaintsItemHeightFourBeforeIt) {
    StringList items;
    AddItem(items, At(2021, 2, 1), "one");
    grid_.SetItems(items);
    grid_.SetMonth(At(2021, 2, 1));
    grid_.resize(702, 402);
    // Before any paint an item is 4 pixels high: item 1 from y 4 + 7 = 11 to 15.
    EXPECT_EQ(grid_.GetItemAtPos(50, 12), 0);
    // With a height of 4 the item ends at y 15, so y 25 misses it. After the paint the height is
    // 15 and the item spans y 22 to 37, so the same point hits.
    EXPECT_EQ(grid_.GetItemAtPos(50, 25), -1);
    Render(702, 402);
    EXPECT_EQ(grid_.GetItemAtPos(50, 25), 0);
    // The day is reported even where an item lies over its cell.
    EXPECT_EQ(grid_.GetDayAtPos(50, 25), At(2021, 2, 1));
    EXPECT_EQ(grid_.GetDayAtPos(102, 50), -1.0);
}

TEST_F(MonthGrid, ClicksReportWhatIsUnderThePointerAndNothingOnEmptySpace) {
    StringList items;
    AddItem(items, At(2021, 2, 1), "one");
    grid_.SetItems(items);
    grid_.SetMonth(At(2021, 2, 1));
    Render(702, 402);
    grid_.show();
    // The signal carries three values: whether an item was hit, the day, and the item's index in
    // the list.
    QSignalSpy clicks(&grid_, &TZCCalendar::OnCalendar);
    QSignalSpy doubles(&grid_, &TZCCalendar::OnDblCalendar);
    QTest::mouseClick(&grid_, Qt::LeftButton, {}, QPoint(50, 25));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toBool(), true);
    EXPECT_EQ(clicks[0][1].toDouble(), At(2021, 2, 1));
    EXPECT_EQ(clicks[0][2].toLongLong(), 0);
    QTest::mouseClick(&grid_, Qt::LeftButton, {}, QPoint(250, 250));
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[1][0].toBool(), false);
    // x 250 is the third column and y 250 the third row: 2 * 7 + 3 gives the 17th.
    EXPECT_EQ(clicks[1][1].toDouble(), At(2021, 2, 17));
    QTest::mouseClick(&grid_, Qt::LeftButton, {}, QPoint(102, 50));
    QTest::mouseDClick(&grid_, Qt::LeftButton, {}, QPoint(102, 50));
    // A simulated double click sends presses of its own, so the unchanged count covers both calls.
    EXPECT_EQ(clicks.size(), 2) << "a gap hits nothing";
    EXPECT_EQ(doubles.size(), 0);
}

TEST_F(MonthGrid, ASizeOfZeroPaintsAndHitsNothing) {
    StringList items;
    AddItem(items, At(2021, 2, 1), "one");
    grid_.SetItems(items);
    // One side of zero is tried as well as both, since either leaves no room for a cell.
    for (const auto& [w, h] : {std::pair{0, 300}, std::pair{300, 0}, std::pair{0, 0}}) {
        grid_.resize(w, h);
        grid_.grab();
        grid_.repaint();
        EXPECT_EQ(grid_.GetDayAtPos(0, 0), -1.0);
        EXPECT_EQ(grid_.GetItemAtPos(5, 12), -1);
    }
}

} // namespace
} // namespace zora::test
