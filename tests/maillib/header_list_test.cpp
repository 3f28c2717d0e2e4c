/*
 * Checks a list of header lines that is read and changed by field name. Lines builds a list from
 * raw text, and the tests then look names up, read values across continuation lines, and set
 * values that replace, append, delete or fold. Reading joins folded lines again, so a value that
 * was folded on the way in comes back unchanged.
 */
#include "maillib/header_list.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Adds the lines just as given, without the folding that SetValue does, so a test can also build
// malformed lists. The vector is a copy of its own, which is why its strings can be moved out.
TIdHeaderList Lines(std::vector<std::string> lines) {
    TIdHeaderList list;
    for (std::string& line : lines)
        list.Add(std::move(line));
    return list;
}

TEST(HeaderList, ReadsValuesByNameInAnyCase) {
    const TIdHeaderList h = Lines({"Subject: Hello  ", "Content-Type: text/plain; charset=utf-8",
                                   "NoColonHere", "X-Empty:", "Subject: second"});
    EXPECT_EQ(h.IndexOfName("content-type"), 1);
    // Subject occurs twice, at 0 and 4; lookup takes the first, and so does Values below.
    EXPECT_EQ(h.IndexOfName("SUBJECT"), 0);
    EXPECT_EQ(h.IndexOfName("Missing"), -1);
    EXPECT_EQ(h.Values("subject"), "Hello");
    EXPECT_EQ(h.Values("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(h.Values("X-Empty"), "");
    EXPECT_EQ(h.Values("Missing"), "");
    EXPECT_EQ(h.GetValueFromLine(-1), "");
    EXPECT_EQ(h.GetValueFromLine(99), "");
}

TEST(HeaderList, ANameMatchesOnlyTheWholeTextBeforeTheColon) {
    const TIdHeaderList h = Lines({"Subjects: plural", "Sub: short", "Subject", "Subject\t : tabbed",
                                   "Sub ject: inner blank", "x-Y: z"});
    // Passes over "Subjects" (longer), "Sub" (shorter) and the line without a colon; the tab and
    // blank before the colon at 3 do not count as part of the name.
    EXPECT_EQ(h.IndexOfName("Subject"), 3);
    EXPECT_EQ(h.IndexOfName("Sub ject"), 4);
    EXPECT_EQ(h.IndexOfName("X-y"), 5);
    // A trailing blank is trimmed off the line's name, so such a name matches none.
    EXPECT_EQ(h.IndexOfName("Subject "), -1);
    // A line without a colon has an empty name.
    EXPECT_EQ(h.IndexOfName(""), 2);
    EXPECT_EQ(h.IndexOfName("Subject:"), -1);
}

TEST(HeaderList, UnfoldsContinuationLines) {
    TIdHeaderList h = Lines({"To: one@x,", " two@x,", "\tthree@x", "Subject: s"});
    // The blank or tab that opens a continuation line comes out as a single blank in the value.
    EXPECT_EQ(h.Values("To"), "one@x, two@x, three@x");
    h.UnfoldLines = false;
    EXPECT_EQ(h.Values("To"), "one@x,");
}

TEST(HeaderList, ValueAfterTheColonEvenWithBlanksBeforeIt) {
    const TIdHeaderList h = Lines({"Subject : spaced"});
    EXPECT_EQ(h.IndexOfName("Subject"), 0);
    EXPECT_EQ(h.Values("Subject"), "spaced");
}

TEST(HeaderList, SettingReplacesInPlaceAppendsOrDeletes) {
    TIdHeaderList h = Lines({"From: a@x", "To: old@x,", " more@x", "Date: d"});
    // The old field's continuation line " more@x" must go too, or it would become part of the new
    // value. The name takes the spelling of the call, here "to".
    h.SetValue("to", "new@x");
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"From: a@x", "to: new@x", "Date: d"}));
    h.SetValue("Subject", "hi");
    EXPECT_EQ(h[3], "Subject: hi");
    // An empty value deletes the field, and for a name that is not there it adds nothing.
    h.SetValue("From", "");
    h.SetValue("Never", "");
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"to: new@x", "Date: d", "Subject: hi"}));
}

TEST(HeaderList, FoldsLongValuesAfterCommasAndBlanks) {
    std::string to;
    for (int i = 0; to.size() < 200; ++i)
        to += (i ? ", " : "") + std::string("person") + std::to_string(i) + "@example.com";
    TIdHeaderList h;
    h.SetValue("To", to);
    ASSERT_GT(h.Count(), 2u);
    for (std::size_t i = 0; i < h.Count(); ++i) {
        EXPECT_LE(h[i].size(), 78u + 25u) << h[i];
        if (i > 0) {
            EXPECT_TRUE(IsContinuationLine(h[i])) << h[i];
        }
        // The blank after a comma has to open the next line, where it marks the continuation, and
        // not trail on this one.
        EXPECT_NE(h[i].back(), ' ');
        if (i + 1 < h.Count()) {
            EXPECT_TRUE(h[i].back() == ',') << h[i];
        }
    }
    EXPECT_EQ(h.Values("To"), to);

    // Without a blank or a comma there is nowhere to break.
    TIdHeaderList one;
    one.SetValue("To", std::string(200, 'x'));
    EXPECT_EQ(one.Count(), 1u);

    // Text in double quotes is never broken.
    TIdHeaderList quoted;
    const std::string name = "\"" + std::string(40, 'a') + " " + std::string(40, 'b') + "\" <a@b>";
    quoted.SetValue("From", name);
    EXPECT_EQ(quoted.Count(), 2u);
    EXPECT_EQ(quoted[0], "From: \"" + std::string(40, 'a') + " " + std::string(40, 'b') + "\"");
}

TEST(HeaderList, ALineShorterThanTheFoldLengthStaysWhole) {
    // The wrap breaks a line only where two characters or more follow
    // the fold length: up to 79 it stays whole, at 80 it breaks at the blank.
    for (const auto& [length, lines] : {std::pair{77u, 1u}, {78u, 1u}, {79u, 1u}, {80u, 2u}}) {
        TIdHeaderList h;
        // "X: " is 3 characters, the run of a's 30 and the blank 1, so subtracting 34 makes the
        // whole line exactly length characters.
        h.SetValue("X", std::string(30, 'a') + " " + std::string(length - 34, 'b'));
        EXPECT_EQ(h.Count(), lines) << length;
        EXPECT_EQ(h.Values("X").size(), length - 3) << length;
    }
    TIdHeaderList h;
    h.SetValue("X", "short \t");
    EXPECT_EQ(h.Lines(), std::vector<std::string>{"X: short"});
}

TEST(HeaderList, FoldedValuesWithLineBreaksStayFolded) {
    TIdHeaderList h;
    // Line breaks already in the value become separate lines of the list, with the leading blank
    // kept.
    h.SetValue("Subject", "=?ISO-8859-1?Q?a?=\r\n =?ISO-8859-1?Q?b?=");
    EXPECT_EQ(h.Lines(), (std::vector<std::string>{"Subject: =?ISO-8859-1?Q?a?=", " =?ISO-8859-1?Q?b?="}));
    h.FoldLines = false;
    h.SetValue("X-Long", std::string(100, 'y') + " z");
    // The subject takes two lines, and with folding off the long value takes one more although it
    // has a blank to break at.
    EXPECT_EQ(h.Count(), 3u);
}

TEST(HeaderList, ExtractCollectsEveryLineOfAName) {
    const TIdHeaderList h = Lines({"Received: one", " continued", "X: y", "received: two"});
    StringList dest;
    h.Extract("Received", &dest);
    EXPECT_EQ(dest.Lines(), (std::vector<std::string>{"one continued", "two"}));
    // A null destination is accepted and simply gets nothing.
    h.Extract("Received", nullptr);
}

} // namespace
} // namespace zora
