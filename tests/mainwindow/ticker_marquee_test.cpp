/*
 * Steps a marquee through lists of entries and compares the text and sender label of each frame.
 * MarqueeStep keeps its place in two globals, TickerEntryIndex and TickerCharPos, so a frame
 * depends on the calls before it, and the fixture resets both ahead of each test. The index counts
 * strings, not entries: an entry takes three, so the second one starts at 3.
 */
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ticker_marquee.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

StringList Entries(const std::vector<std::pair<std::string, std::string>>& textAndSender) {
    StringList list;
    for (const auto& [text, sender] : textAndSender) {
        list.Add("to@example.org");
        list.Add(text);
        list.Add(sender);
    }
    return list;
}

class TickerMarqueeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TickerEntryIndex = 0;
        // Character positions count from 1, so this is the start of the text.
        TickerCharPos = 1;
    }
};

// A lone text this short needs no scrolling, so it comes without the separator that would join its
// end to its start.
TEST_F(TickerMarqueeTest, ASingleShortEntryStandsStill) {
    const StringList one = Entries({{"Lunch", "Bob"}});
    const MarqueeFrame frame = MarqueeStep(one, "From: ");
    EXPECT_TRUE(frame.Shown);
    EXPECT_TRUE(frame.StandStill);
    EXPECT_EQ(frame.Sender, "From: Bob");
    EXPECT_EQ(frame.Moving, "Lunch");
}

TEST_F(TickerMarqueeTest, ASingleLongEntryScrollsWithItsSeparator) {
    const std::string text(30, 'x');
    const MarqueeFrame frame = MarqueeStep(Entries({{text, "Bob"}}), "");
    EXPECT_FALSE(frame.StandStill);
    EXPECT_EQ(frame.Moving, text + " -- ");
}

TEST_F(TickerMarqueeTest, TwoEntriesScrollOneAfterTheOther) {
    const StringList two = Entries({{"Hi", "Bob"}, {"Yo", "Amy"}});
    struct Step {
        std::string sender, moving;
    };
    // "Hi -- " is 6 characters: six steps move through it, then "Yo" leads.
    const std::vector<Step> steps = {
        {"Bob", "Hi -- Yo -- "}, {"Bob", "i -- Yo -- H"}, {"Bob", " -- Yo -- Hi"}, {"Bob", "-- Yo -- Hi "},
        {"Bob", "- Yo -- Hi -"}, {"Bob", " Yo -- Hi --"}, {"Amy", "Yo -- Hi -- "}, {"Amy", "o -- Hi -- Y"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const MarqueeFrame frame = MarqueeStep(two, "");
        EXPECT_TRUE(frame.Shown);
        EXPECT_FALSE(frame.StandStill);
        EXPECT_EQ(frame.Sender, steps[i].sender);
        EXPECT_EQ(frame.Moving, steps[i].moving);
    }
}

TEST_F(TickerMarqueeTest, EmptySubjectsAndSendersLeaveNoBareSeparatorOrLabel) {
    const struct {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string sender, moving;
    } cases[] = {
        {{{"", "Carol"}}, "From: Carol", ""},
        {{{"Report", ""}}, "", "Report"},
        {{{"Lunch", "Bob"}, {"", "Carol"}, {"", "Dave"}, {"Report", ""}}, "From: Bob", "Lunch -- Report -- "},
        {{{"", "Carol"}, {"Lunch", "Bob"}}, "From: Carol", "Lunch -- "},
    };
    for (const auto& c : cases) {
        TickerEntryIndex = 0;
        TickerCharPos = 1;
        const MarqueeFrame frame = MarqueeStep(Entries(c.entries), "From: ");
        EXPECT_TRUE(frame.Shown);
        EXPECT_EQ(frame.Sender, c.sender) << c.moving;
        EXPECT_EQ(frame.Moving, c.moving) << c.sender;
    }
    // An entry with nothing to scroll gives way at once.
    EXPECT_EQ(TickerEntryIndex, 3u);
    // Goes on from the state the last case left: Carol's entry had its one frame, the index moved
    // from 0 to 3, and the next call leads with Bob.
    EXPECT_EQ(MarqueeStep(Entries({{"", "Carol"}, {"Lunch", "Bob"}}), "From: ").Sender, "From: Bob");
}

TEST_F(TickerMarqueeTest, PastTheLastEntryItStartsAgainFromTheFirst) {
    const StringList two = Entries({{"Hi", "Bob"}, {"Yo", "Amy"}});
    // Two entries of three strings end at 6. That call shows nothing and merely resets the index;
    // the call after it shows the first entry. An empty list shows nothing either.
    TickerEntryIndex = 6;
    EXPECT_FALSE(MarqueeStep(two, "").Shown);
    EXPECT_EQ(TickerEntryIndex, 0u);
    EXPECT_EQ(MarqueeStep(two, "").Sender, "Bob");
    TickerEntryIndex = 0;
    EXPECT_FALSE(MarqueeStep(StringList{}, "").Shown);
}

TEST_F(TickerMarqueeTest, CharactersAreCountedNotBytes) {
    const StringList two = Entries({{"Grüße", "Jörg"}, {"Ça va", "Zoë"}});
    // Position 3 leaves out the first two characters, "Gr", which reappear at the end of the ring.
    TickerCharPos = 3;
    const MarqueeFrame frame = MarqueeStep(two, "Von: ");
    EXPECT_EQ(frame.Sender, "Von: Jörg");
    EXPECT_EQ(frame.Moving, "üße -- Ça va -- Gr");
}

TEST_F(TickerMarqueeTest, TheTailIsCutAtAThousandCharacters) {
    const std::string longText(1200, 'b');
    const MarqueeFrame frame = MarqueeStep(Entries({{"a", "x"}, {longText, "y"}}), "");
    // The limit applies to what follows the leading entry: "a -- " is kept whole and 1000 of the
    // 1200 characters come after it, so the last separator is cut off too.
    EXPECT_EQ(frame.Moving, "a -- " + std::string(1000, 'b'));
}

} // namespace
} // namespace zora
