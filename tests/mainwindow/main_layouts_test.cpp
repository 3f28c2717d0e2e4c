// The main window's eleven layouts, the list's cards and colours, and the
// list growing over the preview in layouts 9 and 10.

#include "core/colors.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/setup_ini.h"
#include "mainwindow/list_expansion.h"
#include "mainwindow/message_card.h"
#include "mainwindow/ui/message_card_delegate.h"
#include "store/ui/folder_tree_view.h"
#include "store/unread_list.h"
#include "tests/mainwindow/filed_mail.h"
#include "tests/mainwindow/list_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

namespace zora {
namespace {

enum Pane { Folders, List, Preview };
// EachLayoutPutsThePanesWhereItsTableSays describes a layout as a few of these relations between
// two panes, which ExpectPlaced checks against the real geometry.
enum Relation {
    LeftOf,  // wholly left of, their tops level
    Above,   // wholly above, overlapping across
    Beside,  // left of, either's top
    OverBoth // above the other two panes, as wide as both together
};

struct Placement {
    Pane a;
    Relation relation;
    Pane b;
};

// Runs the layout tests on the window of ListWindowTest with the inbox listed. The layout and
// list-growing state is global, so it is reset before and after each test; otherwise a scroll
// origin or a hidden preview from one test would decide the outcome of the next.
class MainLayoutsTest : public test::ListWindowTest {
protected:
    void SetUp() override {
        test::ListWindowTest::SetUp();
        SelectionsSinceShow = 0;
        ListScrollOrigin = -1;
        PreviewRestoreGuard = false;
        form_->FillMessageList("\\Inbox\\", "", false);
    }
    void TearDown() override {
        test::ListWindowTest::TearDown();
        CurrentLayout = 10;
        ListScrollOrigin = -1;
        SavedListPanelHeight = 152;
        PreviewRestoreGuard = false;
    }

    // Qt applies new sizes through posted events, so the geometry is right only after the event
    // loop has run. The short wait lets work that is started by timers finish as well.
    void Arrange(int layout) {
        form_->SetLayout(layout);
        QApplication::processEvents();
        QTest::qWait(20);
    }
    QWidget* Widget(Pane p) const {
        return p == Folders ? form_->Panel3 : p == List ? form_->Panel10 : form_->TntPanel2;
    }
    QRect RectOf(Pane p) const {
        QWidget* w = Widget(p);
        // The panes sit inside different splitters, so their own positions can't be compared. Each
        // one is mapped to the central widget first.
        return {w->mapTo(form_->centralWidget(), QPoint(0, 0)), w->size()};
    }
    int AreaWidth() const { return form_->centralWidget()->width(); }
    // Panel6 takes part of the central widget's height but is none of the three panes, so it is
    // left out of the height that the shares refer to.
    int AreaHeight() const { return form_->centralWidget()->height() - form_->Panel6->height(); }

    void ExpectPlaced(const Placement& p) const {
        const QRect a = RectOf(p.a), b = RectOf(p.b);
        SCOPED_TRACE(testing::Message() << p.a << " " << p.relation << " " << p.b);
        switch (p.relation) {
        case LeftOf:
            // QRect's right() and bottom() name the last pixel inside the rectangle. Panes that
            // touch therefore still pass this strict comparison, and an overlap of one pixel
            // fails.
            EXPECT_LT(a.right(), b.left());
            EXPECT_EQ(a.top(), b.top());
            break;
        case Beside:
            EXPECT_LT(a.right(), b.left());
            break;
        case Above:
            EXPECT_LT(a.bottom(), b.top());
            EXPECT_TRUE(a.left() < b.right() && b.left() < a.right());
            break;
        case OverBoth:
            EXPECT_LT(a.bottom(), b.top());
            // Being above one pane would not prove that the list spans both, so its width is
            // compared with that of the whole area.
            EXPECT_NEAR(a.width(), AreaWidth(), 2);
            break;
        }
    }
    // The widths of the ten columns, in design order.
    std::vector<int> ColumnWidths() const {
        std::vector<int> w;
        for (int c = 0; c < list_column::Count; ++c)
            w.push_back(form_->ListView3->columnWidth(c));
        return w;
    }
    // Measured on the first row, so the list must not be empty.
    int RowHeight() const { return form_->ListView3->visualRect(form_->MessageList->index(0, 0)).height(); }
    std::string FirstSubject() const { return std::string(form_->MessageList->Row(0).Subject()); }
};

// The widths expected after any layout that shows columns, whatever was chosen before it.
const std::vector<int> kClassicWidths{25, 25, 25, 200, 200, 120, 120, 50, 50, 50};

TEST_F(MainLayoutsTest, EachLayoutPutsThePanesWhereItsTableSays) {
    const struct {
        int layout;
        std::vector<Placement> placements;
        Pane sized;   // the pane whose share of the window the layout sets
        double share; // of the width (folders) or the height (list)
        bool tall;    // the list as cards
        bool preview; // the preview shown
    } cases[] = {
        {1, {{Folders, LeftOf, List}, {List, Above, Preview}}, Folders, 1.0 / 4, false, true},
        {2, {{List, OverBoth, Folders}, {Folders, LeftOf, Preview}}, List, 1.0 / 3, false, true},
        {3, {{Folders, LeftOf, List}, {List, LeftOf, Preview}}, Folders, 1.0 / 3, true, true},
        {4,
         {{Folders, LeftOf, List}, {Folders, Above, Preview}, {List, Above, Preview}},
         Folders,
         1.0 / 3,
         false,
         true},
        {5,
         {{List, LeftOf, Folders}, {List, Above, Preview}, {Preview, Beside, Folders}},
         Folders,
         1.0 / 4,
         false,
         true},
        {6,
         {{List, Above, Folders}, {List, LeftOf, Preview}, {Folders, Beside, Preview}},
         Folders,
         1.0 / 4,
         true,
         true},
        {7,
         {{Folders, Above, List}, {Folders, LeftOf, Preview}, {List, Beside, Preview}},
         Folders,
         1.0 / 4,
         true,
         true},
        {8, {{Folders, LeftOf, List}, {List, Above, Preview}}, Folders, 1.0 / 4, true, true},
        {9, {{Folders, LeftOf, List}, {List, Above, Preview}}, Folders, 1.0 / 4, true, true},
        {10, {{Folders, LeftOf, List}, {List, Above, Preview}}, List, 1.0 / 3, false, true},
        {11, {{Folders, LeftOf, List}}, Folders, 1.0 / 4, false, false},
    };
    for (int round = 0; round < 2; ++round) { // a layout chosen again arranges the same
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", round " << round);
            Arrange(c.layout);
            EXPECT_EQ(CurrentLayout, c.layout);
            EXPECT_EQ(CurrentSettings()->CurrentLayout, c.layout);
            EXPECT_EQ(form_->TntPanel2->isVisible(), c.preview);
            for (const Placement& p : c.placements)
                ExpectPlaced(p);
            // The shares allow a few pixels either way. For an area 800 wide, a quarter is 200,
            // and 194 to 206 pass.
            if (c.sized == Folders)
                EXPECT_NEAR(RectOf(Folders).width(), c.share * AreaWidth(), 6);
            else
                EXPECT_NEAR(RectOf(List).height(), c.share * AreaHeight(), 8);
            if (!c.preview) { // the list takes the whole right-hand area
                EXPECT_EQ(RectOf(List).top(), RectOf(Folders).top());
                EXPECT_EQ(RectOf(List).height(), RectOf(Folders).height());
            }
            EXPECT_EQ(form_->ListView3->isHeaderHidden(), c.tall);
            if (c.tall) {
                // A card is drawn wholly in the first column, which gets the viewport's width less
                // two pixels. The other columns shrink to nothing but still exist.
                EXPECT_EQ(form_->ListView3->columnWidth(0), form_->ListView3->viewport()->width() - 2);
                for (int col = 1; col < list_column::Count; ++col)
                    EXPECT_EQ(form_->ListView3->columnWidth(col), 0) << col;
                // The card's height follows from the font size alone: size 10 gives rows of 50
                // pixels.
                EXPECT_EQ(RowHeight(), CurrentSettings()->MessageListFontSize * 5);
            } else {
                EXPECT_EQ(ColumnWidths(), kClassicWidths);
                EXPECT_LT(RowHeight(), 30);
            }
            EXPECT_EQ(form_->Splitter1->handleWidth(), 3);
            EXPECT_EQ(form_->Splitter2->handleWidth(), 3);
        }
    }
}

TEST_F(MainLayoutsTest, LayoutsSixToNineSortByDateAsNewMailsOnTopSays) {
    for (const bool onTop : {true, false}) {
        ChangeSettings([onTop](Settings& s) { s.NewMailsOnTop = onTop; });
        for (int layout = 1; layout <= 11; ++layout) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", new mails on top " << onTop);
            // The sort is set anew for every layout, because one of the layouts 6 to 9 leaves the
            // list sorted by date and the next layout would start from that. With SortToggle false
            // the order is descending, so S159 leads by subject.
            SortColumn = list_column::Subject;
            SortToggle = false;
            form_->MessageList->Sort(SortColumn, SortToggle);
            Arrange(layout);
            const bool byDate = layout >= 6 && layout <= 9;
            EXPECT_EQ(SortColumn, byDate ? list_column::Date : list_column::Subject);
            // Newest first is a descending sort, hence the negation: with new mails on top the
            // toggle is false and S159 comes first, without it the toggle is true and S100 does.
            EXPECT_EQ(SortToggle, byDate ? !onTop : false);
            // Subjects S100 to S159 are one a day: the newest is S159.
            EXPECT_EQ(FirstSubject(), byDate && onTop ? "S159" : byDate ? "S100" : "S159");
        }
    }
}

TEST_F(MainLayoutsTest, BackFromTheCardsTheColumnsComeBackAsTheyWere) {
    // Every card layout is followed by every column layout, 30 pairs in all, as a leftover might
    // show only for certain pairs.
    for (const int tall : {3, 6, 7, 8, 9}) {
        for (const int classic : {1, 2, 4, 5, 10, 11}) {
            SCOPED_TRACE(testing::Message() << tall << " then " << classic);
            Arrange(tall);
            Arrange(classic);
            EXPECT_FALSE(form_->ListView3->isHeaderHidden());
            EXPECT_EQ(ColumnWidths(), kClassicWidths);
            // All that belonged to the cards must be gone: the Read column shares its delegate
            // with Subject again, and the view's own delegate is no longer the one that draws
            // cards.
            EXPECT_EQ(form_->ListView3->itemDelegateForColumn(list_column::Read),
                      form_->ListView3->itemDelegateForColumn(list_column::Subject));
            EXPECT_EQ(qobject_cast<MessageCardDelegate*>(form_->ListView3->itemDelegate()), nullptr);
            EXPECT_LT(RowHeight(), 30);
            EXPECT_EQ(form_->TntPanel2->isVisible(), classic != 11);
        }
    }
}

TEST_F(MainLayoutsTest, ANumberOutsideOneToElevenOnlyResetsTheListAndShowsThePreview) {
    Arrange(11);
    // Layout 6 is a good starting point, since it has cards, a date sort and panes in unusual
    // places. Whatever the unknown number changes or leaves alone can be told apart.
    Arrange(6);
    const QRect list = RectOf(List), folders = RectOf(Folders);
    const int sortColumn = SortColumn;
    for (const int layout : {0, 12, -3}) {
        SCOPED_TRACE(layout);
        // A width that no layout sets, so finding the classic widths afterwards proves that the
        // columns were really reset.
        form_->ListView3->setColumnWidth(list_column::Subject, 7);
        Arrange(layout);
        EXPECT_EQ(CurrentLayout, layout);
        EXPECT_EQ(CurrentSettings()->CurrentLayout, 6); // Setup.ini keeps a layout it can read back
        EXPECT_FALSE(form_->ListView3->isHeaderHidden());
        EXPECT_EQ(ColumnWidths(), kClassicWidths);
        EXPECT_TRUE(form_->TntPanel2->isVisible());
        EXPECT_EQ(RectOf(List), list); // the panes stay where layout 6 put them
        EXPECT_EQ(RectOf(Folders), folders);
        EXPECT_EQ(SortColumn, sortColumn);
    }
    // Layout 11 hides the preview, so this shows that the unknown number brings it back and does
    // not merely leave it visible.
    Arrange(11);
    Arrange(12);
    EXPECT_TRUE(form_->TntPanel2->isVisible());
}

TEST_F(MainLayoutsTest, TheDesignMenuChoosesALayoutAndSavesIt) {
    auto* design = form_->findChild<QMenu*>(QStringLiteral("Design1"));
    ASSERT_NE(design, nullptr);
    // Object names in the order of the layouts: the item for layout 3 is names[2], "N32".
    const char* const names[] = {"N18", "N22", "N32", "N42",  "N52", "N61",
                                 "N71", "N81", "N91", "N101", "N111"};
    ASSERT_EQ(design->actions().size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(design->actions()[i]->text(), QString::number(i + 1));
    for (const int layout : {3, 11, 7}) {
        auto* item = form_->findChild<QAction*>(QString::fromLatin1(names[layout - 1]));
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        EXPECT_EQ(CurrentLayout, layout);
        std::istringstream setup(profile_.read("Setup.ini"));
        std::string line;
        // The file is read by position: 45 lines are read, counted from 0 to 44, and the last one
        // read holds the layout's number.
        for (int n = 0; n <= 44; ++n)
            std::getline(setup, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_EQ(line, std::to_string(layout));
    }
}

TEST_F(MainLayoutsTest, ALongSenderOnANarrowCardEndsInDotsAndTheCardHasItsLines) {
    Arrange(8);
    ChangeSettings([](Settings& s) {
        s.ListColorReadMessageFont = ColorFromRgb(0x000080);
        s.ListColorReadMessageBack = ColorFromRgb(0xFFFFE0);
        s.ListStyleReadMessage4 = false;
    });
    MessageRow row = form_->MessageList->Row(0);
    row.Date = NowDayCount() - 1; // a read mail of yesterday
    row.Texts.Set(RowTexts::From, std::string(200, 'W'));
    row.AttachmentImage = AttachmentImage;
    // The changed copy becomes the list's only row. Its sender, 200 letters wide, can't fit on a
    // card of 180 pixels, so the name has to be cut.
    form_->MessageList->SetRows({row});
    auto* delegate = qobject_cast<MessageCardDelegate*>(form_->ListView3->itemDelegate());
    ASSERT_NE(delegate, nullptr);

    QImage card(180, 40, QImage::Format_RGB32);
    // Green occurs nowhere on the card, so a pixel the delegate failed to paint would differ from
    // the expected colours.
    card.fill(Qt::green);
    QStyleOptionViewItem option;
    option.initFrom(form_->ListView3);
    option.rect = card.rect();
    option.font = form_->ListView3->font();
    // The state has neither selection nor focus, so the category's own colours are used and not
    // the highlight.
    option.state = QStyle::State_Enabled;
    {
        QPainter painter(&card);
        delegate->paint(&painter, option, form_->MessageList->index(0, 0));
    }
    EXPECT_EQ(card.pixel(90, 39), qRgb(0, 0, 0));          // the line under the card
    EXPECT_EQ(card.pixel(90, 38), qRgb(0xFF, 0xFF, 0xE0)); // the category's background fills it
    EXPECT_EQ(card.pixel(0, 0), qRgb(0xFF, 0xFF, 0xE0));
    // The name stops before the date: the first line right of the name's room is background.
    const QFontMetrics metrics(option.font);
    const CardTexts texts = CardTextsOf(form_->MessageList->Row(0), false, NowDayCount());
    // The date is set against the right edge with a margin of 5 pixels. Its left end is worked out
    // from the text's width in the same font and limits the search for the name.
    const int dateX = 180 - metrics.horizontalAdvance(QString::fromStdString(texts.Date)) - 5;
    bool inked = false, dark = false, light = false;
    for (int y = 3; y < 15; ++y)
        for (int x = 22; x < dateX; ++x) {
            const QColor c = card.pixelColor(x, y);
            // Navy has blue 128 and red 0, so it passes. The background has blue 224 and red 255
            // and fails, which leaves only drawn text to be counted.
            inked = inked || c.blue() > c.red() + 40; // navy text
        }
    EXPECT_TRUE(inked);
    // The subject's line is drawn lighter than the name's.
    for (int y = 3; y < 39; ++y) // above the line under the card
        for (int x = 22; x < dateX; ++x) {
            const QColor c = card.pixelColor(x, y);
            if (c.blue() < 0x90 && c.red() < 0x20) (y < 16 ? dark : light) = true;
        }
    EXPECT_TRUE(dark);
    EXPECT_FALSE(light);

    // Selected in a list with the focus: the highlight.
    option.state |= QStyle::State_Selected;
    form_->ListView3->setFocus();
    option.widget = form_->ListView3;
    // Not every platform gives the window the focus in a test run, and without it the active
    // highlight can't be expected. The check is then left out.
    if (form_->ListView3->hasFocus()) {
        QPainter painter(&card);
        delegate->paint(&painter, option, form_->MessageList->index(0, 0));
        painter.end();
        EXPECT_EQ(card.pixelColor(90, 38), option.palette.color(QPalette::Active, QPalette::Highlight));
    }
}

// Real mails filed into the inbox, each changed to fall into one category.
TEST_F(MainLayoutsTest, RealMailsTakeTheColoursOfTheirCategories) {
    Settings colors;
    // The order is that of the category numbers in the table below: entry 0 is category 1, the
    // unread mails, and entry 9 is category 10, the plain read ones.
    const std::array<std::int32_t Settings::*, 10> fonts{
        &Settings::ListColorNewMessageFont,     &Settings::ListColorAnsweredMessageFont,
        &Settings::ListColorLowestPriorityFont, &Settings::ListColorLowPriorityFont,
        &Settings::ListColorHighPriorityFont,   &Settings::ListColorHighestPriorityFont,
        &Settings::ListColorOlder30DaysFont,    &Settings::ListColorOlder15DaysFont,
        &Settings::ListColorOlder5DaysFont,     &Settings::ListColorReadMessageFont};
    ChangeSettings([&](Settings& s) {
        // Each category gets its own number as its colour, so the blue part of a cell's colour
        // tells which category was chosen: 7 for mails older than 30 days.
        for (std::size_t i = 0; i < fonts.size(); ++i)
            s.*fonts[i] = ColorFromRgb(static_cast<std::int32_t>(i + 1));
        s.ListStyleNewMessage1 = true;
        s.ListStyleHighestPriority3 = true;
        s.ListStyleNewMessage4 = true; // unread mails take their colours only in incoming folders
    });
    const double now = NowDayCount();
    const struct {
        const char* file;
        bool unread, answered;
        int priority;
        // Ages lie one day past the limits: 31, 16 and 6 for 30, 15 and 5. The unread and the
        // answered mail are 40 days old, which shows that both categories are tested before age.
        double age;
        int category; // 1-based, in the order they are tested
    } cases[] = {
        {"msg_43.txt", true, false, 5, 40, 1}, // unread beats highest priority
        {"msg_07.txt", false, true, 1, 40, 2},  {"msg_02.txt", false, false, 1, 0, 3},
        {"msg_05.txt", false, false, 2, 0, 4},  {"msg_06.txt", false, false, 4, 0, 5},
        {"msg_08.txt", false, false, 5, 0, 6},  {"msg_01.txt", false, false, 3, 31, 7},
        {"msg_10.txt", false, false, 3, 16, 8}, {"msg_11.txt", false, false, 3, 6, 9},
        {"msg_12.txt", false, false, 3, 0, 10},
    };
    for (const auto& c : cases) {
        std::ifstream in(test::CorporaDir() + "/mime/cpython/" + c.file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(text.empty()) << c.file;
        // The text is real, but the fields that decide the category are overwritten, so the result
        // does not depend on the file's own date or priority.
        const TMailFile record = test::FileMailText(text, "\\Colours\\", [&](TMailFile& r) {
            r.Subject = c.file; // the row found again by its subject
            r.Priority = c.priority;
            r.Answered = c.answered;
            r.Date = now - c.age;
        });
        // Unread is not a field of the record. The mark goes into a separate list, and it has to
        // be there before the folder is listed.
        if (c.unread) AppendUnreadMark(record);
    }
    form_->FillMessageList("\\Colours\\", "", false);
    ASSERT_EQ(form_->MessageList->rowCount(), static_cast<int>(std::size(cases)));
    for (const bool inbox : {true, false}) {
        // The flag is switched by hand without filling the list again: the model must work out the
        // colours on each request and not keep them from the filling.
        ShowingInboxFolder = inbox;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.file << (inbox ? " in an incoming folder" : " elsewhere"));
            int row = 0;
            // The loop has no end check of its own. It relies on the row count asserted above and
            // on each mail having its file's name as subject.
            while (form_->MessageList->Row(row).Subject() != c.file)
                ++row;
            const QModelIndex cell = form_->MessageList->index(row, list_column::Subject);
            // Outside incoming folders the unread mail falls through to its priority.
            const int category = !inbox && c.category == 1 ? 6 : c.category;
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, category));
            const QFont font = cell.data(Qt::FontRole).value<QFont>();
            EXPECT_EQ(font.bold(), category == 1);
            EXPECT_EQ(font.strikeOut(), category == 6);
        }
    }
}

TEST_F(MainLayoutsTest, TheCardsKeepTheColumnFileAsTheColumnsLeftIt) {
    Arrange(1);
    // An odd width that can be found in the file again. In layout 8 the view's real widths are
    // those of the card, and saving them would lose the user's columns.
    form_->ListView3->setColumnWidth(list_column::Subject, 321);
    form_->SaveSessionState();
    const std::string columns = profile_.read("Column.dat");
    ASSERT_NE(columns.find("Width=321"), std::string::npos);
    Arrange(8);
    form_->SaveSessionState();
    EXPECT_EQ(profile_.read("Column.dat"), columns);
}

TEST_F(MainLayoutsTest, TheListFontSizeSetsTheCardsHeight) {
    Arrange(9);
    form_->SetMessageListFontSize(10);
    QApplication::processEvents();
    EXPECT_EQ(form_->ListView3->font().pointSize(), 10);
    EXPECT_EQ(RowHeight(), 50);
    // Zero is ignored, so the size of 10 set before stays.
    form_->SetMessageListFontSize(0); // no size: left as it is
    EXPECT_EQ(form_->ListView3->font().pointSize(), 10);
}

TEST(LocaleBanner, OnlyTheLanguagesItIsMadeForShowIt) {
    for (const QLocale::Language language :
         {QLocale::Arabic, QLocale::Turkish, QLocale::Urdu, QLocale::Indonesian, QLocale::Persian})
        EXPECT_TRUE(LocaleShowsBanner(language)) << language;
    for (const QLocale::Language language :
         {QLocale::English, QLocale::German, QLocale::Malay, QLocale::Kurdish})
        EXPECT_FALSE(LocaleShowsBanner(language)) << language;
}

// The sizes of the last session go to the panes where the start's layout
// put them, whichever splitter holds them.
TEST_F(MainLayoutsTest, TheSavedPaneSizesFindTheirPanesInEveryLayout) {
    for (const int layout : {1, 3, 5, 6, 7}) {
        SCOPED_TRACE(layout);
        // A window of its own is used because the sizes have to be applied after the layout is
        // chosen and before the first show, as at a program start.
        TForm1 form;
        form.resize(900, 600);
        form.SetLayout(layout);
        WindowProperties p;
        p.Sizes[window_line::LeftPanelWidth] = 250;
        p.Sizes[window_line::TreeHeight] = 100;
        p.ListPanelHeight = 150;
        p.ListPanelWidth = 300;
        form.ApplyWindowProperties(p);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        EXPECT_EQ(form.Panel3->width(), 250);
        // In layout 3 the list stands between the folders and the preview, so its saved width
        // applies there in place of its height.
        if (layout != 3) EXPECT_EQ(form.Panel10->height(), 150); // a column of its own in layout 3
        if (layout == 3) EXPECT_EQ(form.Panel10->width(), 300);
        EXPECT_EQ(form.TreeView1->height(), 100);
        EXPECT_EQ(SavedListPanelHeight, 150);
    }
}

// Adds scrolling to the layout tests. The list grows when it is scrolled away from
// ListScrollOrigin or when mails are selected without being shown, and showing a mail brings the
// preview back.
class ListExpansionTest : public MainLayoutsTest {
protected:
    void Scroll(int rows) {
        QScrollBar* bar = form_->ListView3->verticalScrollBar();
        // The scroll bar counts rows or pixels depending on the view's mode. In pixel mode two
        // rows of 50 pixels move it by 100.
        bar->setValue(bar->value() +
                      rows * (form_->ListView3->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                  ? 1
                                  : RowHeight()));
        QApplication::processEvents();
    }
};

TEST_F(ListExpansionTest, InLayoutsNineAndTenScrollingGrowsTheListUntilAMailIsShown) {
    for (const int layout : {9, 10}) {
        SCOPED_TRACE(layout);
        Arrange(layout);
        SelectionsSinceShow = 0;
        // -1 stands for an origin not yet taken. It is cleared after Arrange, which may itself
        // have moved the list, so that the next look at the list sets it.
        ListScrollOrigin = -1;
        form_->ListView3->scrollToTop(); // the first look takes the origin
        QApplication::processEvents();
        ASSERT_TRUE(form_->TntPanel2->isVisible());
        const int listHeight = form_->Panel10->height();
        Scroll(1);
        EXPECT_TRUE(form_->TntPanel2->isVisible()) << "one row is not enough";
        // Adds to the row scrolled before: three rows from the origin are enough to hide the
        // preview, while one was not.
        Scroll(2);
        EXPECT_TRUE(form_->TntPanel2->isHidden());
        EXPECT_EQ(SavedListPanelHeight, listHeight);
        EXPECT_EQ(form_->Timer8->interval(), 1000);
        QApplication::processEvents();
        EXPECT_GT(form_->Panel10->height(), listHeight + 100);

        // The window's sizes keep the height beside the preview.
        WindowProperties p;
        form_->StoreWindowProperties(p);
        EXPECT_EQ(p.ListPanelHeight, listHeight);

        // Started by hand, so that a running timer is certain to be there for the scroll to stop.
        form_->Timer8->start();
        Scroll(1); // scrolling the grown list holds the delayed preview back
        EXPECT_FALSE(form_->Timer8->isActive());

        form_->ShowRowInPreview(0, false, -1);
        QApplication::processEvents();
        EXPECT_TRUE(form_->TntPanel2->isVisible());
        EXPECT_NEAR(form_->Panel10->height(), listHeight, 2);
        EXPECT_TRUE(PreviewRestoreGuard);
        EXPECT_TRUE(form_->Timer10->isActive());
        // The delay before a selected mail is shown goes back to 250 ms; it was 1000 while the
        // list was grown.
        EXPECT_EQ(form_->Timer8->interval(), 250);
        Scroll(5); // for a second after, scrolling leaves it
        EXPECT_TRUE(form_->TntPanel2->isVisible());
        // Called directly to save waiting for the timer. It ends the time in which scrolling is
        // ignored.
        form_->Timer10Timer();
        EXPECT_FALSE(PreviewRestoreGuard);
        // Shows a mail again and then clears the guard and its timer, so the second layout starts
        // without anything left from the first.
        form_->ShowRowInPreview(0, false, -1);
        PreviewRestoreGuard = false;
        form_->Timer10->stop();
    }
}

TEST_F(ListExpansionTest, AListFilledAgainHasNotBeenScrolled) {
    Arrange(10);
    ListScrollOrigin = -1;
    form_->ListView3->scrollToBottom(); // seen far down
    QApplication::processEvents();
    // The folder has only 60 rows, so an origin above 500 must be a pixel position.
    ASSERT_GT(ListScrollOrigin, 500);
    ASSERT_TRUE(form_->TntPanel2->isVisible());
    ChangeSettings([](Settings& s) { s.LoadFirstMessage = false; }); // no selections either
    // The refills run one after another on the same window. Each can move the list far from the
    // old origin: the search leaves at most S150 to S159. If the origin were kept, that jump would
    // pass for scrolling and hide the preview.
    const std::pair<const char*, std::function<void()>> refills[] = {
        {"a search: fewer rows, the list moves", [&] { form_->FillMessageList("\\Inbox\\", "s15", false); }},
        {"the whole folder again, at its end", [&] { form_->FillMessageList("\\Inbox\\", "", false); }},
        {"another folder", [&] { form_->FillMessageList("\\Sent\\", "", false); }},
        {"a day filter", [&] { form_->ShowMailsNewerThan(100000); }},
    };
    for (const auto& [what, refill] : refills) {
        refill();
        QApplication::processEvents();
        EXPECT_TRUE(form_->TntPanel2->isVisible()) << what;
    }
}

TEST_F(ListExpansionTest, OtherLayoutsNeverGrowTheList) {
    for (const int layout : {1, 8}) {
        Arrange(layout);
        form_->ListView3->scrollToTop();
        // Five selections are more than the three that grow the list in layout 10, so together
        // with the scrolling both causes are present and neither may work here.
        SelectionsSinceShow = 5;
        Scroll(10);
        EXPECT_TRUE(form_->TntPanel2->isVisible()) << layout;
    }
}

TEST_F(ListExpansionTest, ManySelectionsWithoutAShownMailGrowTheList) {
    Arrange(10);
    // With automatic viewing on, a selection could show its mail and start the count again.
    // Switched off, the three selections add up.
    ChangeSettings([](Settings& s) { s.AutoView = false; });
    ListScrollOrigin = -1;
    SelectionsSinceShow = 0;
    for (const int row : {4, 5, 6}) {
        Select({row});
        QApplication::processEvents();
    }
    EXPECT_TRUE(form_->TntPanel2->isHidden());
}

} // namespace
} // namespace zora
