/*
 * Checks the pure calculations behind the message list: the texts, places and colours of a card,
 * and the decision when the list grows after scrolling. No window is needed, because measured
 * widths, dates and scroll positions are passed in as plain values. The card tests follow the way
 * a card is made: texts chosen from the row, places worked out from its rectangle, texts cut to
 * the width and the second line's colour derived from font and background. Only the date format is
 * global, and the test that changes it sets the default again.
 */
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "mainwindow/list_expansion.h"
#include "mainwindow/message_card.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Every character 10 pixels wide, however many bytes it takes.
int TenPerCharacter(std::string_view text) {
    int characters = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping them
    // counts a two-byte letter once, as 10 pixels.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return 10 * characters;
}

MessageRow CardRow(double date) {
    MessageRow r;
    // The number and the date among the texts differ on purpose: the card has to show the number.
    r.Date = date;
    r.Texts = RowTexts({"ann@from", "Lunch", "bob@to", "\\Inbox\\", "1-<a>", "39813.75"});
    r.SizeKb = 12;
    return r;
}

TEST(MessageCard, TheNameIsTheRecipientInSentFoldersAndTheDateOnlyATimeForToday) {
    ChangeSettings([](Settings& s) { s.DateFormatIndex = 1; });
    // A whole number of days, so midnight. A minute is 1/1440 of a day, which puts the first two
    // cases one minute either side of the change of date.
    const double today = EncodeDayCount({2026, 3, 5});
    const struct {
        const char* what;
        double date;
        bool sent;
        std::string name, shown;
    } cases[] = {
        {"00:01 today", today + 1.0 / 1440, false, "ann@from", FormatTimeOfDay(today + 1.0 / 1440)},
        {"23:59 yesterday", today - 1.0 / 1440, false, "ann@from", "04.03.2026"},
        {"last year, in a sent folder", today - 365, true, "bob@to", "05.03.2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MessageRow row = CardRow(c.date);
        // The current time is noon, so the first case is earlier on the same day and shows a time,
        // while the mail from 23:59 shows its date though it is barely twelve hours old.
        const CardTexts t = CardTextsOf(row, c.sent, today + 0.5);
        EXPECT_EQ(t.Name, c.name);
        EXPECT_EQ(t.Subject, "Lunch");
        EXPECT_EQ(t.Date, c.shown);
        EXPECT_EQ(t.Size, "12kb");
    }
    EXPECT_NE(FormatTimeOfDay(today + 1.0 / 1440).find("00:01"), std::string::npos);
    ChangeSettings([](Settings& s) { s.DateFormatIndex = Settings{}.DateFormatIndex; });
}

TEST(MessageCard, ThePartsOfACardHaveTheirPlaces) {
    // A card 300 wide with a date text of 60. The date starts at 300 - 60 - 5 = 235 and the other
    // texts at 22, which leaves them 235 - 22 = 213. The second line begins 3 below the middle, at
    // 18.
    const CardGeometry g = CardGeometryOf({0, 0, 300, 40}, 60);
    EXPECT_EQ(g.Top1, 3);
    EXPECT_EQ(g.Mid, 15); // 3 + 12.5, the half to the even neighbour
    EXPECT_EQ(g.DateX, 235);
    EXPECT_EQ(g.Name, (CardRect{22, 3, 235, 15}));
    EXPECT_EQ(g.Date, (CardRect{235, 3, 300, 15}));
    EXPECT_EQ(g.Subject, (CardRect{22, 18, 235, 40}));
    EXPECT_EQ(g.Size, (CardRect{235, 18, 300, 40}));
    EXPECT_EQ(g.BottomLine, (CardRect{0, 39, 300, 40}));
    EXPECT_EQ(g.ItemImage, (CardPoint{2, 3}));
    EXPECT_EQ(g.PriorityImage, (CardPoint{2, 18}));
    EXPECT_EQ(g.AttachmentImage, (CardPoint{282, 18}));
    EXPECT_EQ(g.TextWidth(), 213);
    // A card further down, one pixel taller: the middle moves with it.
    const CardGeometry lower = CardGeometryOf({0, 80, 300, 121}, 60);
    EXPECT_EQ(lower.Top1, 83);
    EXPECT_EQ(lower.Mid, 96); // 83 + 13
    EXPECT_EQ(lower.BottomLine, (CardRect{0, 120, 300, 121}));
}

TEST(MessageCard, ATextTooLongEndsInDotsAndKeepsItsBeginning) {
    const std::string sender(200, 'x');
    const struct {
        const char* what;
        std::string text;
        int width;
        std::string fitted;
    } cases[] = {
        {"fits exactly", "abcde", 50, "abcde"},
        {"one too many", "abcdef", 50, "ab..."},
        {"a 200-character sender", sender, 120, std::string(9, 'x') + "..."},
        {"no room for a character", "abcdef", 35, "..."},
        {"no room at all", "abcdef", -5, "..."},
        {"characters of two bytes stay whole",
         "\xC3\x9C\x62\xC3\xA9rgr\xC3\xB6\xC3\x9F"
         "e",
         70, "\xC3\x9C\x62\xC3\xA9r..."},
        {"empty", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dots take 30 of the width when a text must be cut. With 50 there is room for two
        // characters more, with 120 for nine, and with 35 for none. The dots stay even when they
        // do not fit themselves, while an empty text stays empty.
        EXPECT_EQ(FittedCardText(c.text, c.width, TenPerCharacter), c.fitted);
    }
}

TEST(MessageCard, TheSecondLineIsLighterByAHundredOnTheHlsScale) {
    const struct {
        std::uint32_t rgb, lighter;
    } cases[] = {
        {0x000000, 0x6A6A6A}, // black becomes grey 106
        {0xFFFFFF, 0xFFFFFF}, // held at the top, never past it
        {0x000080, 0x5555FF}, // navy
        {0xFF0000, 0xFFD5D5}, // red
        {0x808080, 0xE9E9E9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustLuma(c.rgb, CardSecondLineLuma), c.lighter) << std::hex << c.rgb;
}

TEST(MessageCard, TheSecondLineStaysReadableOnItsCard) {
    const struct {
        const char* what;
        std::uint32_t font, back, second;
    } cases[] = {
        {"black on white: lighter by the full hundred", 0x000000, 0xFFFFFF, 0x6A6A6A},
        {"navy on white: as far as it may", 0x000080, 0xFFFFFF, 0x5555FF},
        {"mid-grey on white: held 80 below the card", 0x808080, 0xFFFFFF, 0xAAAAAA},
        {"red on white: held too", 0xFF0000, 0xFFFFFF, AdjustLuma(0xFF0000, 40)},
        {"white on a dark selection: as it is", 0xFFFFFF, 0x000080, 0xFFFFFF},
        {"grey on black: lighter by the full hundred", 0x808080, 0x000000, 0xE9E9E9},
        {"grey on a lighter grey: never darker than the font", 0x808080, 0xA0A0A0,
         0x7F7F7F}, // the HLS round trip
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardSecondLineColor(c.font, c.back), c.second) << c.what << " " << std::hex << c.second;
}

TEST(MessageCard, ReadRowsShowImageSevenAtTheTopLeft) {
    MessageRow r;
    for (const auto& [image, shown] :
         {std::pair{UnreadImage, UnreadImage}, std::pair{AnsweredImage, AnsweredImage},
          std::pair{ReadImage, CardReadImage}}) {
        // The row keeps its image in one signed byte, hence the cast.
        r.Image = static_cast<std::int8_t>(image);
        EXPECT_EQ(CardItemImage(r), shown);
    }
}

TEST(ListExpansion, TheListGrowsOnceItScrolledTwoRowsAwayOrAfterManySelections) {
    const struct {
        const char* what;
        int lastSeen, origin, selections;
        bool previewVisible, stop, expand;
    } cases[] = {
        {"first look", -1, 500, 0, true, false, false},
        {"one row and a bit down", 100, 150, 0, true, false, false},
        {"two rows down", 100, 176, 0, true, false, true},
        {"two rows up", 100, 24, 0, true, false, true},
        {"a little up", 100, 25, 2, true, false, false},
        {"three selections, not moved", 100, 100, 3, true, false, true},
        {"three selections at the top", -1, 0, 3, true, false, true},
        {"scrolled while grown", 100, 400, 0, false, true, false},
        {"not moved while grown", 100, 100, 9, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = c.lastSeen;
        // With rows 38 high, two rows are 76: a move from 100 to 176 or to 24 grows the list, and
        // one to 25 does not. A last position of -1 means none was seen yet, so even 500 is no
        // move, but three selections still count.
        const ListExpansionStep step = LookAtListScroll(seen, c.origin, 38, c.selections, c.previewVisible);
        EXPECT_EQ(step.StopDelayedPreview, c.stop);
        EXPECT_EQ(step.Expand, c.expand);
        // The position is stored whatever the outcome, so the next look measures from here.
        EXPECT_EQ(seen, c.origin);
    }
    // Layouts just outside the known range are tried as well; only 9 and 10 let the list grow.
    for (int layout = 0; layout <= 12; ++layout)
        EXPECT_EQ(ListExpandsInLayout(layout), layout == 9 || layout == 10) << layout;
}

} // namespace
} // namespace zora
