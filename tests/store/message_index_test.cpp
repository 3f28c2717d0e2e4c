/*
 * Exercises the mail index from record to file and back: the global MailHeadList holds the lines,
 * AddMailRecord puts a record on top, a save writes "MailHead.dat", and a reload supplies what the
 * read and find calls return. The list, the key and the loaded and saved flags are globals, so a
 * test sets the key first, loads next, and only then adds, marks or saves. Two tests drive
 * separate MailIndexList objects with text alone. The damaged-profile test adds the body file
 * "Mail.dat", whose texts are found through positions kept in the index records.
 */
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/string_list.h"
#include "platform/md5.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/profile_loading.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

namespace L = index_line;
using test::Describe;
using test::SampleRecord;

class MessageIndexTest : public test::StoreTest {
protected:
    // Returns the lines as they lie on disk; under a key they are still scrambled, and a caller
    // that wants plain text has to decode them.
    std::vector<std::string> FileLines() const { return SplitLines(profile_.read("MailHead.dat")); }

    // The record as it reads back: names in file order, date as stored.
    static TMailFile AsStored(TMailFile m) {
        // Names are written last to first, so a record read back has them reversed against the one
        // that was added. The parameter is a copy, which leaves the caller's record as it was.
        std::reverse(m.Attachments.begin(), m.Attachments.end());
        m.AttachmentCount = static_cast<std::int64_t>(m.Attachments.size());
        // The index keeps fewer digits than a double, so without this rounding an exact comparison
        // of dates could fail.
        m.Date = RoundToIndexDate(m.Date);
        return m;
    }

    // Collects the record starts by stepping from one record to the next, top to bottom. Tests
    // compare the result with Records(), which has to name the same lines.
    static std::vector<std::size_t> Walk() {
        std::vector<std::size_t> starts;
        // npos ends the walk and is also the first value when there is no readable record, so an
        // empty or wholly damaged list gives an empty vector.
        for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos; r = MailHeadList.NextRecord(r))
            starts.push_back(r);
        return starts;
    }
};

// Pins the format on disk. A line added, dropped or moved within a record would make existing
// index files read wrongly, even if writing and reading still agreed with each other.
TEST_F(MessageIndexTest, WritesTheRecordLayoutLineForLine) {
    LoadMailHeadList();
    TMailFile m = SampleRecord(0, 3);
    // The second argument asks for a save at once; with false the record stays in the list until a
    // later save.
    AddMailRecord(m, true);
    // The first 24 entries are the fixed part, ending with "UID0"; the three names follow in
    // reverse order. Positions such as 3000000000 exceed 32 bits, so a narrower integer on the way
    // to the file would show up here.
    const std::vector<std::string> expected{"Subject 0 \xC3\xA4\xE2\x82\xAC",
                                            "to0@example.org",
                                            "39806.6132719444",
                                            "\"Sender 0\" <from0@example.org>",
                                            "Account 0",
                                            "\\Inbox\\Sub 0\\",
                                            "39806.5-<0@example.org>",
                                            "0",
                                            "3000000000",
                                            "2999000000",
                                            "17",
                                            "2",
                                            "\\Old\\",
                                            "0",
                                            "1",
                                            "1",
                                            "cc0@example.org; ",
                                            "1",
                                            "2999500000",
                                            "3",
                                            "1",
                                            "499",
                                            "3",
                                            "UID0",
                                            "file2.pdf",
                                            "file1.pdf",
                                            "file0.pdf"};
    EXPECT_EQ(profile_.read("MailHead.dat"),
              StringList(expected).Text()); // no header, CR LF after every line
}

// One key to run the round trip under; the name becomes part of the test's name, while the key may
// hold bytes that are not allowed there.
struct KeyCase {
    const char* name;
    std::string key;
};

// Found by GoogleTest through argument lookup, which is why it sits in the namespace of the type.
// Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already brings in the test base class, so only the parameter interface is added
// beside it.
class IndexRoundTrip : public MessageIndexTest, public ::testing::WithParamInterface<KeyCase> {};

// Covers two properties for each key: records survive a save and reload, and scrambling changes
// printable ASCII while leaving other bytes and each line's length alone.
TEST_P(IndexRoundTrip, RecordsReadBackAsWrittenAndOnlyPrintablesAreScrambled) {
    // The key has to be in place before the load, since an index written under another key is
    // refused.
    UseKey(GetParam().key);
    LoadMailHeadList();
    std::vector<TMailFile> added;
    for (int n = 0; n < 4; ++n) {
        // Alternates records without names and with three, so record starts are unevenly spaced:
        // from the top they lie at 0, 27, 51 and 78.
        TMailFile m = SampleRecord(n, n % 2 == 0 ? 0 : 3);
        AddMailRecord(m, true);
        added.push_back(m);
    }
    // Reloading replaces the list with what the file holds, so the comparisons below see saved
    // data and not the lines left by the adds.
    LoadMailHeadList();
    const std::vector<std::size_t> starts = Walk();
    ASSERT_EQ(starts.size(), 4u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        TMailFile read;
        ReadMailHeadRecord(read, starts[i]);
        // The record added last is on top: start 0 belongs to added[3], start 1 to added[2], and
        // so on.
        EXPECT_EQ(Describe(read), Describe(AsStored(added[added.size() - 1 - i]))); // newest first
    }

    // The file holds, line for line, the plain lines shifted by the key.
    const std::vector<std::string> stored = FileLines();
    for (const std::string& line : stored) {
        // Each line decodes from the key and its own bytes alone, so a line can be read or
        // replaced without touching its neighbours.
        const std::string plain = DecodeKeyed(GetParam().key, line);
        ASSERT_EQ(plain.size(), line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto p = static_cast<unsigned char>(plain[i]);
            // Bytes outside 32 to 126, such as the UTF-8 bytes in the subject, must be stored
            // unchanged. With an empty key the same has to hold for every byte.
            if (p < 32 || p > 126 || GetParam().key.empty())
                EXPECT_EQ(line[i], plain[i]) << line;
            else
                EXPECT_NE(line[i], plain[i]) << line;
        }
    }
}

// The last key has 201 bytes, more than the sample lines, so part of it goes unused on a line. The
// case names are plain letters and digits because GoogleTest accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Keys, IndexRoundTrip,
                         ::testing::Values(KeyCase{"NoPassword", ""}, KeyCase{"ThreeBytes", "k3y"},
                                           KeyCase{"Utf8", "p\xC3\xA4sswort"},
                                           KeyCase{"LongerThanLines", std::string(200, 'Z') + "x"}),
                         [](const ::testing::TestParamInfo<KeyCase>& p) { return p.param.name; });

// The saved bytes of a fixture index, as the save wrote them before it
// streamed the file in pieces: more than one piece of records, and a line
// longer than a piece.
struct SavedBytesCase {
    // Becomes the test's name and, through PrintTo, the text shown for a failing case.
    const char* name;
    std::string key;
    // Digest of the whole file. It depends on the sample records, the key, the line order and the
    // line ends, so a change to any of these needs a new value.
    const char* md5;
};

void PrintTo(const SavedBytesCase& c, std::ostream* os) {
    *os << c.name;
}

class IndexSavedBytes : public MessageIndexTest, public ::testing::WithParamInterface<SavedBytesCase> {};

// Guards the saved bytes against the history of saves: a file saved in many steps, one saved after
// a reload, and one saved after an edit deep in the list must each equal the lines joined in
// order.
TEST_P(IndexSavedBytes, StayAsTheyWereWhateverWasSavedBefore) {
    UseKey(GetParam().key);
    LoadMailHeadList();
    // Builds the expected file from single line reads rather than from WriteText, so a fault in
    // writing by pieces cannot hide in both sides of the comparison.
    const auto joined = [] {
        std::string text;
        for (std::size_t i = 0; i < MailHeadList.Count(); ++i)
            text.append(MailHeadList[i]).append("\r\n");
        return text;
    };
    // Saved now and then, and after each of the last mails, as a check does.
    for (int n = 0; n < 300; ++n) {
        // The number of names runs through 0, 1, 2 and 3, so records have 24 to 27 lines.
        TMailFile m = SampleRecord(n, n % 4);
        // This subject has 70,002 bytes, more than 64 * 1024 = 65,536, and lies in the middle of
        // the index with records on both sides.
        if (n == 150) m.Subject = std::string(70000, 's') + "\xC3\xA4";
        AddMailRecord(m, n == 0 || n == 7 || n == 100 || n >= 280);
    }
    const std::string saved = profile_.read("MailHead.dat");
    // Makes sure the data is large enough to matter: a file of at most 131,072 bytes would not
    // exercise several pieces, and the checks below would pass without proving much.
    ASSERT_GT(saved.size(), 2u * 64 * 1024);
    EXPECT_EQ(Md5Hex(saved), GetParam().md5);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of more than 128 KB
    // each.
    EXPECT_TRUE(saved == joined());

    // After a load the list holds the file's own text instead of lines added one by one; saving
    // that must give back the same bytes.
    LoadMailHeadList();
    SafeSaveMailHead();
    EXPECT_TRUE(profile_.read("MailHead.dat") == saved);

    // A change to a record saved long ago reaches the file.
    TMailFile old;
    // Records are numbered from the top, so entry 250 of 300 is the mail with n = 299 - 250 = 49,
    // whose last save lay many adds back.
    ReadMailHeadRecord(old, MailHeadList.Records()[250]);
    // Without this check the test could pass on a record that was already answered and never
    // changed.
    ASSERT_FALSE(old.Answered);
    MarkAnswered(old);
    TMailFile newest = SampleRecord(300, 1);
    // This add asks for the save, which then has to carry the earlier mark as well as the new
    // record.
    AddMailRecord(newest, true);
    EXPECT_TRUE(profile_.read("MailHead.dat") == joined());
    LoadMailHeadList();
    // The new mail on top has moved the old one from entry 250 to 251.
    ReadMailHeadRecord(old, MailHeadList.Records()[251]);
    EXPECT_TRUE(old.Answered);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IndexSavedBytes,
    ::testing::Values(SavedBytesCase{"NoPassword", "", "7ac01f354830b2d3934d81943de32dcb"},
                      SavedBytesCase{"Scrambled", "p\xC3\xA4sswort", "721ef4f158353670c0018d01871715cf"}),
    [](const ::testing::TestParamInfo<SavedBytesCase>& p) { return p.param.name; });

// A line break inside a member would add a line to the file and shift every line after it, so each
// CR and each LF is stored as one space.
TEST_F(MessageIndexTest, LineBreaksInMembersNeverSplitALine) {
    LoadMailHeadList();
    TMailFile m = SampleRecord(1, 0);
    m.Subject = "two\r\nlines";
    m.From = "a\rb";
    m.Cc = "\n";
    m.Attachments = {"x\ny.pdf"};
    AddMailRecord(m, false);
    TMailFile later = SampleRecord(2, 1);
    AddMailRecord(later, true);

    LoadMailHeadList();
    // Two fixed parts and one name each make 2 * 24 + 2 = 50 lines.
    EXPECT_EQ(FileLines().size(), 2 * L::FixedLines + 2);
    ASSERT_EQ(Walk(), (std::vector<std::size_t>{0, 25}));
    TMailFile read;
    ReadMailHeadRecord(read, 25);
    // CR LF counts as two characters here and leaves two spaces, not one.
    EXPECT_EQ(read.Subject, "two  lines");
    EXPECT_EQ(read.From, "a b");
    EXPECT_EQ(read.Cc, " ");
    EXPECT_EQ(read.Attachments, std::vector<std::string>{"x y.pdf"});
    // The last fixed line reads correctly only if none of the lines before it was split. The
    // record is a tombstone, and a save through AddMailRecord keeps its server id;
    // SaveMailHeadList drops it.
    EXPECT_EQ(read.ServerUid, "UID1");
}

// The loaded text is kept as it came and written out again in runs around
// the lines changed since: whatever its line breaks, each line reads and
// saves as its own.
TEST(MailIndexListText, LinesReadAndSaveAsTheirOwnAfterChangesAnywhere) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"CR LF", "a\r\nbb\r\n\r\nccc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
                 {"LF alone, no final break", "a\nbb\n\nccc\nd\ne\nf\ng\nh\ni\nj"},
                 {"CR alone and mixed", "a\rbb\r\n\nccc\rd\r\ne\nf\rg\r\nh\ni\rj\r"},
                 {"one line", "only"},
                 {"nothing", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain vector goes through the same edits as the list and is the measure for every
        // comparison.
        std::vector<std::string> want = SplitLines(c.text);
        MailIndexList list;
        list.SetText(c.text);
        ASSERT_EQ(list.Count(), want.size());
        // Out of order, backwards and forwards, as readers of a record go.
        for (std::size_t i = want.size(); i-- > 0;)
            EXPECT_EQ(list[i], want[i]) << i;
        // Jumps in both directions, so a lookup that resumes from the line read last must also
        // cope with an earlier line.
        for (const std::size_t i :
             {std::size_t{9}, std::size_t{2}, std::size_t{7}, std::size_t{0}, std::size_t{5}})
            if (i < want.size()) EXPECT_EQ(list[i], want[i]) << i;
        if (want.size() > 9) {
            // Changes the first line, a middle one and one near the end, which leaves unchanged
            // runs of several lines between them.
            for (const std::size_t i : {std::size_t{0}, std::size_t{4}, std::size_t{9}}) {
                list.SetLine(i, "changed " + std::to_string(i));
                want[i] = "changed " + std::to_string(i);
            }
            // Changes a line for the second time, so the list must replace its earlier change and
            // not go back to the loaded text.
            list.SetLine(4, "again\r\nsplit"); // a line break would split it on disk
            want[4] = "again  split";
            // Writes the text the line already has, right behind a changed line; neither its
            // content nor the output may be affected.
            list.SetLine(5, want[5]);
        }
        // Shifts every line number by two after the edits, so changes made before must follow
        // their lines: the one at 4 is now found at 6.
        list.InsertRecordAtTop({"new 1", "new 2"});
        want.insert(want.begin(), {"new 1", "new 2"});
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(list[i], want[i]) << i;
        std::string saved;
        // The text arrives in pieces whose bounds are up to the list, so the callback appends and
        // assumes nothing about line ends.
        list.WriteText([&saved](std::string_view piece) { saved += piece; });
        std::string expected;
        // Saving ends every line with CR LF whatever the loaded text used, including a last line
        // that had no break.
        for (const std::string& line : want)
            expected += line + "\r\n";
        EXPECT_EQ(saved, expected);
        MailIndexList again;
        again.SetText(saved);
        ASSERT_EQ(again.Count(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(again[i], want[i]) << i;
    }
}

// A record's lines found in one pass are the lines one by one: lines of
// every length, so that line breaks fall anywhere in the 8-byte words the
// search reads, the last one at the end of the text; loaded, changed, added.
TEST(MailIndexListText, ARecordsLinesInOnePassAreItsLines) {
    // A fixed seed repeats the same lines on each run, so a failure can be reproduced.
    std::mt19937 rng(11);
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed line breaks" : "CR LF");
        std::string text;
        for (int i = 0; i < 90; ++i)
            text += std::string(rng() % 19, static_cast<char>('a' + i % 26)) + breaks[mixed ? rng() % 3 : 0];
        std::vector<std::string> want = SplitLines(text);
        MailIndexList list;
        list.SetText(text);
        // Tries every line as a possible start, not only true record starts, and compares the
        // lines found in one pass with the plain vector.
        const auto expectLines = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(list.Count(), want.size());
            FixedPart lines;
            for (std::size_t first = 0; first < want.size(); ++first) {
                // The call succeeds only if a complete fixed part follows, even when fewer lines
                // are asked for. With 90 lines, start 66 still works since 66 + 24 = 90, while 67
                // fails for a count of 1 too.
                const bool whole = first + L::FixedLines <= want.size();
                for (const std::size_t count : {std::size_t{1}, std::size_t{14}, L::FixedLines}) {
                    ASSERT_EQ(list.FixedPartAt(first, lines, count), whole) << first;
                    // Nothing is compared when the call failed, as first + k could then run past
                    // the end of the vector.
                    for (std::size_t k = 0; whole && k < count; ++k)
                        ASSERT_EQ(lines[k], want[first + k]) << first << " + " << k;
                }
            }
        };
        expectLines("loaded");
        // In the CR LF text these are the first line, one in the middle and the last, so a pass
        // has to cross between loaded and changed lines.
        for (const std::size_t line : {std::size_t{0}, std::size_t{30}, std::size_t{89}}) {
            list.SetLine(line, "changed");
            want[line] = "changed";
        }
        list.InsertRecordAtTop({"new 1", "new 2", "new 3"});
        want.insert(want.begin(), {"new 1", "new 2", "new 3"});
        expectLines("changed and added");
    }
}

// Follows a date through all its forms: the double given in, the text in the file, and the value
// found and marked after a reload.
TEST_F(MessageIndexTest, DatesKeepTheirStoredFormAndCompareAfterTheRoundTrip) {
    struct Case {
        double date;
        const char* text;
    };
    // The third date has more digits than the index keeps, so it is the one that gets rounded:
    // 45123.123456789012345 is stored with ten decimals.
    for (const Case& c : {Case{39806.0, "39806"}, Case{39806.6132719444, "39806.6132719444"},
                          Case{45123.123456789012345, "45123.1234567890"}, Case{-1.25, "-1.25"}}) {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(profile_.file("MailHead.dat"));
        LoadMailHeadList();
        TMailFile m = SampleRecord(0, 0);
        m.Date = c.date;
        m.Answered = false;
        AddMailRecord(m, true);
        // Both sides are parsed, so the test pins the value and not the exact spelling, such as
        // the zero at the end of 45123.1234567890.
        EXPECT_EQ(ParseIndexDate(FileLines()[L::Date]), ParseIndexDate(c.text));
        EXPECT_EQ(m.Date, ParseIndexDate(c.text)); // the caller's copy holds what the index holds

        LoadMailHeadList();
        TMailFile found;
        // The search gets the date before rounding and still has to match. The result is the first
        // line behind the record, here 0 + 24 + 0 names, and not the record's start.
        EXPECT_EQ(FindMailRecord(found, m.Id, m.From, m.Subject, m.ToAddress, c.date), 24);
        EXPECT_EQ(found.Date, m.Date);
        // Uses the caller's copy, whose date was replaced by the rounded one during the add.
        MarkAnswered(m);
        TMailFile read;
        ReadMailHeadRecord(read, 0);
        EXPECT_TRUE(read.Answered);
    }
}

TEST_F(MessageIndexTest, FindMailRecordTakesTheTopmostRecordMatchingAllFiveMembers) {
    LoadMailHeadList();
    TMailFile found;
    EXPECT_EQ(FindMailRecord(found, "x", "", "", "", 0), -1); // empty index

    TMailFile older = SampleRecord(5, 2);
    // The account is not part of the search and tells the two otherwise matching records apart.
    older.Account = "older";
    AddMailRecord(older, false);
    for (int n = 0; n < 3; ++n) {
        TMailFile other = SampleRecord(n, n);
        AddMailRecord(other, false);
    }
    TMailFile newer = SampleRecord(5, 1); // same five members as `older`
    newer.Account = "newer";
    AddMailRecord(newer, false);

    found.Attachments = {"stale"};
    // The top record has one name, so the first line behind it is 0 + 24 + 1 = 25.
    EXPECT_EQ(FindMailRecord(found, newer.Id, newer.From, newer.Subject, newer.ToAddress, newer.Date), 25);
    EXPECT_EQ(found.Account, "newer");
    // The search fills in the count but not the names, and it clears names left over in the
    // caller's record, on a hit as well as on a miss.
    EXPECT_EQ(found.AttachmentCount, 1);
    EXPECT_TRUE(found.Attachments.empty());

    struct Miss {
        const char* member;
        std::string id, from, subject, to;
        double date;
    };
    const TMailFile& w = newer;
    // Each entry spoils one member. Together they show that the comparison ignores neither case
    // nor a space at the end, and that a date one second off is a different mail.
    for (const Miss& c :
         {Miss{"Id", w.Id + "x", w.From, w.Subject, w.ToAddress, w.Date},
          Miss{"From", w.Id, w.From + " ", w.Subject, w.ToAddress, w.Date},
          Miss{"Subject", w.Id, w.From, "subject 5 \xC3\xA4\xE2\x82\xAC", w.ToAddress, w.Date},
          Miss{"ToAddress", w.Id, w.From, w.Subject, "TO5@example.org", w.Date},
          Miss{"Date", w.Id, w.From, w.Subject, w.ToAddress, w.Date + 1.0 / 86400}}) {
        found.Attachments = {"stale"};
        EXPECT_EQ(FindMailRecord(found, c.id, c.from, c.subject, c.to, c.date), -1) << c.member;
        EXPECT_TRUE(found.Attachments.empty());
    }
}

// Checks both ways to reach a record by its members under a key, where the stored lines differ
// from the texts being searched for.
TEST_F(MessageIndexTest, LookupAndMarkAnsweredFindTheSameRecord) {
    UseKey("secret");
    LoadMailHeadList();
    TMailFile target = SampleRecord(4, 3);
    target.Answered = false;
    AddMailRecord(target, false);
    TMailFile top = SampleRecord(7, 0);
    AddMailRecord(top, false);

    TMailFile read;
    // The date is passed as text here. Unlike FindMailRecord, this call returns a complete record
    // including the names.
    ASSERT_TRUE(LookupMailRecord(target.Id, FormatDayCount(target.Date), target.From, target.Subject,
                                 target.ToAddress, read));
    EXPECT_EQ(Describe(read), Describe(AsStored(target)));

    TMailFile untouched = SampleRecord(9, 1);
    EXPECT_FALSE(LookupMailRecord(target.Id, FormatDayCount(target.Date), target.From, "other",
                                  target.ToAddress, untouched));
    // A miss must leave the caller's record alone, whereas FindMailRecord clears the names even
    // then.
    EXPECT_EQ(Describe(untouched), Describe(SampleRecord(9, 1)));
    // A date text that does not parse is an error and not a miss, so callers have to expect an
    // exception as well as false.
    EXPECT_THROW(LookupMailRecord(target.Id, "4.4.2009", target.From, target.Subject, target.ToAddress, read),
                 StoreError);

    MarkAnswered(target);
    ReadMailHeadRecord(read, 24);
    EXPECT_TRUE(read.Answered);
    ReadMailHeadRecord(read, 0);
    EXPECT_EQ(Describe(read), Describe(AsStored(top)));
    TMailFile noId = target;
    noId.Id.clear();
    MarkAnswered(noId); // nothing to find, nothing changed
}

// The map beside the lines must give what a walk from the top gives, after
// any mix of edits.
TEST_F(MessageIndexTest, IdLookupsAgreeWithAWalkAfterEveryKindOfEdit) {
    UseKey("k");
    LoadMailHeadList();
    std::mt19937 rng(7);
    // With only five ids for at least 60 mails, most lookups have several hits; the empty id takes
    // part like the others.
    const std::vector<std::string> ids{"a", "b", "c", "d", ""};
    auto randomId = [&] { return ids[rng() % ids.size()]; };
    auto addRecord = [&] {
        TMailFile m = SampleRecord(static_cast<int>(rng() % 100), static_cast<int>(rng() % 3));
        m.Id = randomId();
        AddMailRecord(m, false);
    };
    // The kept walk and maps against a walk of the same lines from scratch.
    auto expectAgreement = [&](int step) {
        std::string text;
        MailHeadList.WriteText([&text](std::string_view piece) { text += piece; });
        // A new list that gets only the text has no kept state, so any difference comes from what
        // MailHeadList failed to update after an edit.
        MailIndexList fresh;
        fresh.SetText(text);
        ASSERT_EQ(Walk(), fresh.Records()) << "step " << step;
        ASSERT_EQ(MailHeadList.DamagedRanges(), fresh.DamagedRanges()) << "step " << step;
        // The notes the walk keeps tell what the lines do.
        std::vector<std::size_t> noted;
        MailHeadList.ForEachRecordNote([&](const MailIndexList::RecordNote& note) {
            noted.push_back(note.first);
            // A note holds a number into FolderLines() instead of the folder's text; FolderNumber
            // must lead from the stored line back to the same number.
            ASSERT_EQ(MailHeadList.FolderLines().at(note.folder), fresh[note.first + L::Folder])
                << "step " << step;
            ASSERT_EQ(MailHeadList.FolderNumber(fresh[note.first + L::Folder]), note.folder)
                << "step " << step;
            ASSERT_EQ(note.tombstone, fresh[note.first + L::Deleted] == EncodeStoreLine("1"))
                << "step " << step;
            // The hash is taken over the stored, scrambled line and cut to 32 bits. Different ids
            // can share a value, so it can rule a record out but cannot prove a match.
            ASSERT_EQ(note.idHash, static_cast<std::uint32_t>(TextHash{}(fresh[note.first + L::Id])))
                << "step " << step;
        });
        ASSERT_EQ(noted, fresh.Records()) << "step " << step;
        for (const std::string& id : ids) {
            std::vector<std::size_t> walked;
            for (std::size_t r : fresh.Records())
                if (DecodeStoreLine(fresh[r + L::Id]) == id) walked.push_back(r);
            // The lookup wants the id in its stored form, and the hits must come in order from the
            // top.
            ASSERT_EQ(MailHeadList.RecordsWithId(EncodeKeyed(LoginPassword, id)), walked)
                << "step " << step << " id '" << id << "'";
        }
    };
    for (int i = 0; i < 60; ++i)
        addRecord();
    expectAgreement(-1);
    for (int step = 0; step < 300; ++step) {
        const std::vector<std::size_t> starts = Walk();
        // The remainder is always defined: 60 records were added and no edit removes a line, so
        // the count is never zero.
        const std::size_t any = rng() % MailHeadList.Count();
        switch (rng() % 9) {
        case 0:
            addRecord();
            break;
        case 1:
            if (!starts.empty())
                MailHeadList.SetLine(starts[rng() % starts.size()] + L::Id, EncodeStoreLine(randomId()));
            break;
        case 2: // a different attachment count moves every later record boundary
            if (!starts.empty())
                MailHeadList.SetLine(starts[rng() % starts.size()] + L::AttachmentCount,
                                     EncodeStoreLine(std::to_string(rng() % 4)));
            break;
        case 3:
            // May hit any line, including a name, a number or a count, so records can vanish,
            // appear or shift. That is why the other cases first check that a record is left.
            MailHeadList.SetLine(any, EncodeStoreLine(randomId()));
            break;
        case 4:
            MailHeadList.SetLine(any, EncodeStoreLine(std::to_string(rng() % 3)));
            break;
        case 5: // a garbled count is bounded by the next record that reads
            if (!starts.empty())
                MailHeadList.SetLine(starts.back() + L::AttachmentCount, EncodeStoreLine("x"));
            break;
        case 6: // a number line that no longer reads makes its record damage
            if (!starts.empty())
                MailHeadList.SetLine(starts[rng() % starts.size()] + L::SyncState,
                                     EncodeStoreLine(rng() % 2 ? "x" : "1"));
            break;
        case 7: // a mail moved to another folder
            if (!starts.empty())
                MailHeadList.SetLine(starts[rng() % starts.size()] + L::Folder,
                                     EncodeStoreLine(rng() % 2 ? "Moved\\" : "New " + randomId() + "\\"));
            break;
        case 8: // a mail deleted, or one put back
            if (!starts.empty())
                MailHeadList.SetLine(starts[rng() % starts.size()] + L::Deleted,
                                     EncodeStoreLine(rng() % 2 ? "1" : "0"));
            break;
        }
        expectAgreement(step);
    }
    // Garbling the count of the second record keeps every record and its
    // names; a number line that does not read hides the record, and
    // repairing it brings it back.
    for (int i = 0; i < 5; ++i)
        addRecord();
    // The five new records on top are intact, so the second one is a sound record whatever the
    // random edits did further down.
    const std::vector<std::size_t> before = Walk();
    const std::size_t second = before.at(1);
    MailHeadList.SetLine(second + L::AttachmentCount, EncodeStoreLine("x"));
    ASSERT_EQ(Walk(), before);
    expectAgreement(1000);
    // Keeps the stored text so that the repair puts back exactly the same line.
    const std::string spare(MailHeadList[second + L::Spare]);
    MailHeadList.SetLine(second + L::Spare, EncodeStoreLine("x"));
    ASSERT_EQ(Walk().size(), before.size() - 1);
    expectAgreement(1001);
    MailHeadList.SetLine(second + L::Spare, spare);
    ASSERT_EQ(Walk(), before);
    expectAgreement(1002);
}

// Stands in for the user at login and keeps the messages in order, so a test can check how many
// there were and what they said.
class RecordingUi : public LoadDatabaseUi {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Terminate() override {}
    std::vector<std::string> messages;
};

// A good profile of three live mails with their texts in "Mail.dat", plain:
// records at lines 0, 24 and 50 with 0, 2 and 1 attachment names, their
// texts stored in the order 50, 24, 0.
struct GoodProfile {
    // All 75 lines of the index: 24 + 0, 24 + 2 and 24 + 1.
    std::vector<std::string> lines;
    std::string body;
    std::vector<std::string> texts; // by record: 0, 24, 50
};

// Builds the profile through the normal store calls, then closes and clears everything, so a case
// can damage the two files and load them anew.
GoodProfile MakeGoodProfile() {
    std::filesystem::remove(UserFolder + "MailHead.dat");
    std::filesystem::remove(UserFolder + "Mail.dat");
    LoadMailHeadList();
    OpenMailFileStream();
    GoodProfile good;
    for (int n : {1, 2, 0}) {
        TMailFile m = SampleRecord(n, n);
        m.Deleted = false;
        // Each text goes to the front like its record, so texts[i] belongs to the i-th record. The
        // lengths of 300, 1000 and 1700 filler bytes and the different letters make mixed-up texts
        // visible.
        good.texts.insert(good.texts.begin(), "Subject: mail " + std::to_string(n) + "\r\n\r\n" +
                                                  std::string(700 * n + 300, static_cast<char>('a' + n)));
        // Has to come before the add: it sets the record's position and block numbers, which the
        // index lines then take over.
        AppendToMailStore(m, good.texts.front());
        AddMailRecord(m, false);
    }
    for (std::size_t i = 0; i < MailHeadList.Count(); ++i)
        good.lines.emplace_back(MailHeadList[i]);
    MailFileStream.Close();
    ClearMailHeadList();
    good.body = ReadFileToString(UserFolder + "Mail.dat");
    return good;
}

// Each damaged profile loads at login as far as it reads, says once which
// files and records are damaged, keeps the damaged lines, and stores new
// mail behind every byte that the index names.
TEST_F(MessageIndexTest, DamagedIndexFilesLoadWhatIsReadableAndReportTheRest) {
    using Lines = std::vector<std::string>;
    using Body = std::optional<std::string>; // none: "Mail.dat" is missing
    // One kind of damage and what must remain visible after it. The damage function may change the
    // index lines, the body file or both.
    struct Case {
        const char* name;
        std::function<void(Lines&, Body&)> damage;
        std::vector<std::size_t> walk;       // records the walk reaches
        std::vector<std::size_t> unreadable; // of those, records whose lines do not read
        std::vector<std::string> reported;   // what the message at login says; none: no message
    };
    // Adapts a function that changes only the index lines to the common signature.
    const auto index = [](std::function<void(Lines&)> f) { return [f](Lines& l, Body&) { f(l); }; };
    const std::vector<Case> cases{
        {"Undamaged", index([](auto&) {}), {0, 24, 50}, {}, {}},
        {"TruncatedInsideLastRecord",
         index([](auto& l) { l.resize(60); }),
         {0, 24},
         {},
         {"\"MailHead.dat\"", "lines 51 to 60 form no readable mail"}},
        {"TruncatedInsideAttachmentNames",
         index([](auto& l) { l.resize(74); }),
         {0, 24, 50},
         {},
         {"line 51 (\"Subject 1", "attachment count '1' does not match the 0"}},
        {"GarbledAttachmentCount",
         index([](auto& l) { l[24 + L::AttachmentCount] = "two"; }),
         {0, 24, 50},
         {},
         {"line 25 (\"Subject 2", "attachment count 'two' does not match the 2"}},
        {"NegativeAttachmentCount",
         index([](auto& l) { l[24 + L::AttachmentCount] = "-3"; }),
         {0, 24, 50},
         {},
         {"line 25 (", "'-3'"}},
        {"HugeAttachmentCount",
         index([](auto& l) { l[24 + L::AttachmentCount] = "999999999"; }),
         {0, 24, 50},
         {},
         {"\"MailHead.dat\"", "line 25 (\"Subject 2", "from \"Sender 2\" <from2@example.org>)",
          "attachment count '999999999'"}},
        {"HugeAttachmentCountInTheLastRecord",
         index([](auto& l) { l[50 + L::AttachmentCount] = "999999999999"; }),
         {0, 24, 50},
         {},
         {"line 51 (", "'999999999999' does not match the 1"}},
        {"CutIndex", // eleven lines of the middle record lost
         index([](auto& l) { l.erase(l.begin() + 30, l.begin() + 41); }),
         {0, 39},
         {},
         {"\"MailHead.dat\"", "lines 25 to 39 form no readable mail"}},
        {"LettersInAPosition",
         index([](auto& l) { l[24 + L::StartPos] = "12a"; }),
         {0, 50},
         {},
         {"lines 25 to 50 form no readable mail"}},
        {"PositionBeyond64Bits",
         index([](auto& l) { l[24 + L::EndPos] = "99999999999999999999"; }),
         {0, 50},
         {},
         {"lines 25 to 50"}},
        {"BadDate",
         index([](auto& l) { l[24 + L::Date] = "40210.5q"; }),
         {0, 24, 50},
         {24},
         {"\"MailHead.dat\"", "line 25 (\"Subject 2", "'40210.5q' is not a valid date"}},
        {"GarbledDateInTheLastRecord",
         index([](auto& l) { l[50 + L::Date] = "4.4.2009"; }),
         {0, 24, 50},
         {50},
         {"line 51 (", "'4.4.2009' is not a valid date"}},
        {"DateAfterTheYear9999",
         index([](auto& l) { l[50 + L::Date] = "1e300"; }),
         {0, 24, 50},
         {50},
         {"line 51 (", "'1e300'"}},
        {"DateBeforeTheYear1",
         index([](auto& l) { l[24 + L::Date] = "-693594"; }),
         {0, 24, 50},
         {24},
         {"line 25 (", "'-693594'"}},
        {"PriorityBeyond32Bits",
         index([](auto& l) { l[0 + L::Priority] = "4294967296"; }),
         {0, 24, 50},
         {0},
         {"line 1 (", "out of range for the priority"}},
        {"SpareNumberAbove255",
         index([](auto& l) { l[24 + L::Spare] = "256"; }),
         {0, 24, 50},
         {24},
         {"line 25 (", "spare number of the record at line 24 is out of range"}},
        {"SyncStateBelow32Bits",
         index([](auto& l) { l[50 + L::SyncState] = "-2147483649"; }),
         {0, 24, 50},
         {50},
         {"line 51 (", "'-2147483649' is out of range for the sync state"}},
        {"HugeBlockCount",
         index([](auto& l) { l[24 + L::FullBlocks] = "999999999999999999"; }),
         {0, 24, 50},
         {},
         {"\"Mail.dat\"", "line 25 (", "positions that no text"}},
        {"FewerLinesThanARecord",
         index([](auto& l) { l.resize(10); }),
         {},
         {},
         {"lines 1 to 10 form no readable mail"}},
        {"CutBodyFile", // inside the text of the mail stored last
         [](Lines&, Body& b) { b->resize(b->size() - 600); },
         {0, 24, 50},
         {},
         {"\"Mail.dat\"", "line 1 (\"Subject 0", "lies beyond the end of the file"}},
        {"EmptiedBodyFile",
         [](Lines&, Body& b) { b->clear(); },
         {0, 24, 50},
         {},
         {"\"Mail.dat\"", "has 0 bytes", "line 1 (", "line 25 (", "line 51 ("}},
        {"MissingBodyFile",
         [](Lines&, Body& b) { b.reset(); },
         {0, 24, 50},
         {},
         {"\"Mail.dat\"", "was missing", "line 1 (", "line 25 (", "line 51 ("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new files, since the login, the save and the added mail below
        // change them.
        const GoodProfile good = MakeGoodProfile();
        Lines lines = good.lines;
        Body body = good.body;
        c.damage(lines, body);
        profile_.write("MailHead.dat", StringList(lines).Text());
        std::filesystem::remove(profile_.file("Mail.dat"));
        // When the body is none nothing is written, so the login finds no "Mail.dat" at all.
        if (body) profile_.write("Mail.dat", *body);

        RecordingUi ui;
        LoadDatabase(ProfileLoaders{}, ui);
        ASSERT_TRUE(MailHeadLoaded);
        EXPECT_EQ(Walk(), c.walk);
        for (std::size_t r : c.walk) {
            TMailFile read;
            const bool bad = std::find(c.unreadable.begin(), c.unreadable.end(), r) != c.unreadable.end();
            if (bad)
                EXPECT_THROW(ReadMailHeadRecord(read, r), StoreError) << r;
            else
                EXPECT_NO_THROW(ReadMailHeadRecord(read, r)) << r;
            // The check without an exception must agree with what reading does, as callers may use
            // it to decide whether to read.
            EXPECT_EQ(MailHeadRecordReads(r), !bad) << r;
        }
        TMailFile read;
        // Count() is one past the last line, so it can never be the start of a record.
        EXPECT_THROW(ReadMailHeadBrief(read, MailHeadList.Count()), StoreError);
        if (c.reported.empty()) {
            EXPECT_THAT(ui.messages, ::testing::IsEmpty());
        } else {
            ASSERT_THAT(ui.messages, ::testing::SizeIs(1)); // once, whatever the number of records
            for (const std::string& part : c.reported)
                EXPECT_THAT(ui.messages[0], ::testing::HasSubstr(part));
        }

        // Saving keeps even the damaged lines: nothing is dropped behind the user's back.
        SafeSaveMailHead();
        EXPECT_EQ(FileLines(), lines);

        // The texts that are there read as stored.
        for (std::size_t r : Walk()) {
            TMailFile stored;
            try {
                ReadMailHeadRecord(stored, r);
            } catch (const StoreError&) {
                continue;
            }
            const std::int64_t end = StoredCopyEnd(stored.StartPos, stored.FullBlocks, stored.LastBlockLen);
            // Skips records whose text is not fully in the damaged file or whose position numbers
            // give no valid end; for the rest the text must be complete.
            if (end < 0 || end > static_cast<std::int64_t>(body.value_or("").size())) continue;
            const char n = stored.Subject.at(8); // "Subject <n> ..."; texts are kept by record
            // Texts are kept in the order 0, 2, 1, so the digit in the subject has to be mapped:
            // '2' gives entry 1 and '1' gives entry 2. The index of the walk would be wrong where
            // a damaged record drops out.
            const std::size_t k = n == '0' ? 0 : n == '2' ? 1 : 2;
            EXPECT_EQ(ReadFromMailStore(stored), good.texts[k]) << r;
        }

        // A new mail goes behind every text the index names, and no stored byte changes.
        const std::string before = profile_.read("Mail.dat");
        TMailFile m = SampleRecord(7, 0);
        AppendToMailStore(m, "Subject: new\r\n\r\nnew");
        AddMailRecord(m, true);
        // Holds even if the body file was cut, emptied or missing: the index still names the old
        // ranges, and a new mail placed there would be read as the text of an old one.
        EXPECT_GE(m.StartPos, static_cast<std::int64_t>(good.body.size()));
        const std::string after = profile_.read("Mail.dat");
        EXPECT_TRUE(after.compare(0, before.size(), before) == 0);
        EXPECT_EQ(ReadFromMailStore(m), "Subject: new\r\n\r\nnew");
        // Drops the list and closes the stream, so the next case can remove the files and build
        // its own.
        ClearMailHeadList();
        MailFileStream.Close();
    }
}

// A wrong key must never cost data: after the refused load the list is empty, and a save in that
// state would replace the index with nothing.
TEST_F(MessageIndexTest, AnIndexUnderAnotherKeyIsRefusedAndNeverOverwritten) {
    struct Case {
        const char* name;
        std::string writtenWith, openedWith;
    };
    for (const Case& c : {Case{"PasswordButNoneGiven", "pw", ""}, Case{"PlainButPasswordGiven", "", "pw"},
                          Case{"OtherPassword", "pw", "px"}}) {
        SCOPED_TRACE(c.name);
        UseKey(c.writtenWith);
        LoadMailHeadList();
        TMailFile m = SampleRecord(3, 1);
        AddMailRecord(m, true);
        const std::string before = profile_.read("MailHead.dat");

        UseKey(c.openedWith);
        EXPECT_THROW(LoadMailHeadList(), StoreKeyError);
        // The add and both save calls below throw while this flag is false, which is what keeps
        // the file as it is.
        EXPECT_FALSE(MailHeadLoaded);
        EXPECT_EQ(MailHeadList.Count(), 0u);
        EXPECT_THROW(AddMailRecord(m, true), StoreError);
        EXPECT_THROW(SafeSaveMailHead(), StoreError);
        EXPECT_THROW(SaveMailHeadList(), StoreError);
        EXPECT_EQ(profile_.read("MailHead.dat"), before);

        UseKey(c.writtenWith);
        // The right key still opens the index after the refusals, with all 24 + 1 lines.
        LoadMailHeadList();
        EXPECT_EQ(MailHeadList.Count(), 25u);
        // The next case writes under a different key and would be refused if this file were still
        // there.
        std::filesystem::remove(profile_.file("MailHead.dat"));
    }
    // A new profile, or an empty index, opens under any key.
    UseKey("pw");
    EXPECT_NO_THROW(LoadMailHeadList());
    profile_.write("MailHead.dat", "");
    EXPECT_NO_THROW(LoadMailHeadList());
    EXPECT_TRUE(MailHeadLoaded);
}

TEST_F(MessageIndexTest, AFailedLoadLeavesTheFilesAsTheyAre) {
    // A directory under the file's name makes reading fail for a reason other than the key or the
    // content.
    std::filesystem::create_directory(profile_.file("MailHead.dat"));
    EXPECT_THROW(LoadMailHeadList(), FileError);
    TMailFile m = SampleRecord(1, 0);
    EXPECT_THROW(AddMailRecord(m, true), StoreError);
    EXPECT_TRUE(std::filesystem::is_directory(profile_.file("MailHead.dat")));
    // The refused add must not leave a change marked as pending, or a later save would try to
    // write an index that was never loaded.
    EXPECT_TRUE(MailHeadSaved);
}

TEST_F(MessageIndexTest, SavesOnlyWhenAskedAndForgetsTheServerIdsOfTombstones) {
    LoadMailHeadList();
    TMailFile kept = SampleRecord(2, 1); // Deleted false
    AddMailRecord(kept, true);
    const std::string once = profile_.read("MailHead.dat");
    TMailFile tomb = SampleRecord(1, 0); // Deleted true
    AddMailRecord(tomb, false);
    // The record is in the list by now, but the file stays the same until a save is asked for.
    EXPECT_EQ(profile_.read("MailHead.dat"), once);

    // A damaged tail ends the walk but is saved as it stands.
    std::string text;
    MailHeadList.WriteText([&text](std::string_view piece) { text += piece; });
    // The two extra lines are too few for a record, so they stay behind the last mail as a damaged
    // tail.
    MailHeadList.SetText(text + "cut\r\nshort\r\n");
    SaveMailHeadList();
    LoadMailHeadList();
    // The tombstone without names, the mail with one name and the two damaged lines make 51.
    EXPECT_EQ(MailHeadList.Count(), 24u + 25u + 2u);
    TMailFile read;
    ReadMailHeadRecord(read, 0);
    EXPECT_TRUE(read.Deleted);
    // Only the tombstone loses its server id, and the mail below keeps "UID2". The tombstone was
    // added without a save, so its id goes when SaveMailHeadList writes the index.
    EXPECT_EQ(read.ServerUid, "");
    ReadMailHeadRecord(read, 24);
    EXPECT_EQ(read.ServerUid, "UID2");
    // The profile folder holds one entry, the index itself, so whatever a save creates beside it
    // has to be gone afterwards.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(profile_.path()),
                            std::filesystem::directory_iterator{}),
              1); // no temporary left
}

// Checks that a copy replaces old lists instead of adding to them, and that changing the copy
// later does not reach the source.
TEST(MailRecords, CopiesShareNothingWithTheirSource) {
    TMailFile source = SampleRecord(1, 0);
    TMailFile dest = SampleRecord(2, 2);
    // The source comes first here, while CopyMailAccount below takes the destination first;
    // swapped arguments would still compile.
    CopyMailFile(source, dest);
    EXPECT_TRUE(dest.Attachments.empty());
    EXPECT_EQ(Describe(dest), Describe(source));

    TMailAccount a;
    a.Name = "acc";
    a.Signature = {"--", "me"};
    a.ImapFolders = {"INBOX"};
    TMailAccount b;
    b.Signature = {"old"};
    CopyMailAccount(b, a);
    b.Signature.push_back("more");
    b.ImapFolders.clear();
    EXPECT_EQ(a.Signature, (std::vector<std::string>{"--", "me"}));
    EXPECT_EQ(a.ImapFolders, std::vector<std::string>{"INBOX"});
    EXPECT_EQ(b.Name, "acc");
}

} // namespace
} // namespace zora
