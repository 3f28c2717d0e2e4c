/*
 * Checks how one account is turned into lines and back, and how a file of several accounts is
 * split into blocks. The tests work on line vectors in memory: AccountBlockAt or WalkAccountBlocks
 * finds where a block lies, ReadAccountBlock fills a record from it and AccountBlockLines writes
 * the record out again. A block has no end mark; its length follows from two counts inside it, so
 * a wrong count affects where the next block is looked for. Damage has to surface as an
 * AccountFileError that names the line, counted from one over the whole file.
 */
#include "tests/transfer/account_fixture.h"
#include "transfer/account_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Joined;
using test::Members;
using test::WorkAccount;
using test::WorkBlock;
using ::testing::HasSubstr;

// The start is an index from zero into all the lines, not a block number. With two joined
// WorkBlocks, 43 reads the second.
TMailAccount Read(const std::vector<std::string>& lines, std::size_t start = 0) {
    TMailAccount account;
    ReadAccountBlock(lines, AccountBlockAt(lines, start), account);
    return account;
}

// Reading is compared with a record built by hand and writing with lines typed by hand. A mistake
// made the same way in both directions would pass a mere round trip, but not this.
TEST(AccountFile, ABlockReadsIntoItsMembersAndIsWrittenBackLineForLine) {
    const TMailAccount read = Read(WorkBlock());
    EXPECT_TRUE(Members(read) == Members(WorkAccount()));
    // The credentials are written scrambled under the account key, as the
    // hand-written block holds them.
    EXPECT_EQ(AccountBlockLines(read), WorkBlock());
}

TEST(AccountFile, EachFlagLineSetsOnlyItsOwnMember) {
    // The line is the index inside the block, as numbered in WorkBlock.
    const struct {
        std::size_t line;
        bool TMailAccount::*member;
    } kFlags[] = {
        {12, &TMailAccount::SavePassword},     {15, &TMailAccount::SmtpAuth},
        {16, &TMailAccount::LeaveOnServer},    {18, &TMailAccount::SpareFlag},
        {20, &TMailAccount::AutoCheck},        {21, &TMailAccount::SpareFlag2},
        {23, &TMailAccount::PreviewHeaders},   {24, &TMailAccount::AuthPop},
        {25, &TMailAccount::DeleteFromServer}, {33, &TMailAccount::NoSpamCheck},
        {35, &TMailAccount::PopBeforeSmtp},
    };
    // Starting from all flags false means that a member which turns true can only have got it from
    // the one line set in that round.
    std::vector<std::string> allFalse = WorkBlock();
    for (const auto& f : kFlags)
        allFalse[f.line] = "False";
    for (const auto& on : kFlags) {
        SCOPED_TRACE("line " + std::to_string(on.line));
        std::vector<std::string> lines = allFalse;
        lines[on.line] = "True";
        const TMailAccount account = Read(lines);
        // Comparing addresses asks whether both loops stand on the same table entry. Both must
        // therefore iterate by reference, since copies would never have equal addresses.
        for (const auto& f : kFlags)
            EXPECT_EQ(account.*f.member, &f == &on) << "member of line " << f.line;
        EXPECT_EQ(AccountBlockLines(account), lines);
    }
}

TEST(AccountFile, OnlyExactlyTrueIsTrue) {
    const struct {
        const char* text;
        bool expected;
    } kCases[] = {{"True", true},   {"true", false}, {"TRUE", false},
                  {"True ", false}, {"1", false},    {"", false}};
    for (const auto& c : kCases) {
        std::vector<std::string> lines = WorkBlock();
        lines[12] = c.text;
        EXPECT_EQ(Read(lines).SavePassword, c.expected) << '"' << c.text << '"';
    }
}

TEST(AccountFile, AnEmptyIntervalLineIsNoIntervalButAnEmptyPortIsDamage) {
    std::vector<std::string> lines = WorkBlock();
    // An empty interval and "-1" both give -1, the value for no interval of its own.
    lines[34] = "";
    EXPECT_EQ(Read(lines).CheckInterval, -1);
    lines[34] = "-1";
    EXPECT_EQ(Read(lines).CheckInterval, -1);

    lines = WorkBlock();
    lines[9] = "";
    TMailAccount account = WorkAccount();
    account.Name = "untouched";
    EXPECT_THROW(ReadAccountBlock(lines, AccountBlockAt(lines, 0), account), AccountFileError);
    EXPECT_EQ(account.Name, "untouched");
}

TEST(AccountFile, ABlockIsFortyLinesAndItsTwoLists) {
    TMailAccount bare = WorkAccount();
    bare.Name = "Bare";
    bare.Signature.clear();
    bare.ImapFolders.clear();
    const std::vector<std::string> bareBlock = AccountBlockLines(bare);
    // 38 fixed lines (0 to 37) and the two counts make 40. WorkBlock adds two signature lines and
    // one folder, which makes 43.
    ASSERT_EQ(bareBlock.size(), 40u);
    EXPECT_EQ(bareBlock[38], "0");
    EXPECT_EQ(bareBlock[39], "0"); // N2 right after N1 when there is no signature

    // A short block between two long ones: the starts are 0, 0 + 43 = 43 and 43 + 40 = 83.
    const std::vector<std::string> lines = Joined({WorkBlock(), bareBlock, WorkBlock()});
    std::vector<std::size_t> starts;
    WalkAccountBlocks(lines, [&](const AccountBlock& block) {
        starts.push_back(block.Start);
        return false;
    });
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 43, 83}));
    const TMailAccount second = Read(lines, 43);
    EXPECT_TRUE(Members(second) == Members(bare));
}

TEST(AccountFile, TheWalkStopsWhereTheVisitorSaysAndEndsAtTrailingEmptyLines) {
    std::vector<std::string> lines = Joined({WorkBlock(), WorkBlock()});
    lines.insert(lines.end(), {"", ""});
    int visited = 0;
    // The visitor returns true to stop. The counter is 1 on the first call, so the second block is
    // never visited.
    WalkAccountBlocks(lines, [&](const AccountBlock&) { return ++visited == 1; });
    EXPECT_EQ(visited, 1);
    visited = 0;
    WalkAccountBlocks(lines, [&](const AccountBlock&) {
        ++visited;
        return false;
    });
    EXPECT_EQ(visited, 2);
}

TEST(AccountFile, DamagedBlocksAreReportedNeverReadOutOfRange) {
    const auto two = [] { return Joined({WorkBlock(), WorkBlock()}); }; // the second block starts at line 44
    // Keeps the first lines only. 43 + 40 leaves the second block its signature count and one of
    // the two signature lines.
    const auto cut = [&](std::size_t keep) {
        auto lines = two();
        lines.resize(keep);
        return lines;
    };
    const auto with = [&](std::size_t index, const char* text) {
        auto lines = two();
        lines[index] = text;
        return lines;
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
    } kCases[] = {
        {"cut before the signature count", cut(43 + 20),
         "the account at line 44 ends at line 63, before its number of signature lines"},
        {"cut in the signature", cut(43 + 40),
         "the account at line 44 ends at line 83, before its number of IMAP folders"},
        {"cut in the IMAP folders", cut(85),
         "the account at line 44 ends at line 85, inside its IMAP folders"},
        {"signature count not a number", with(43 + 38, "two"),
         "line 82 should hold the number of signature lines"},
        {"signature count negative", with(43 + 38, "-1"),
         "line 82 should hold the number of signature lines"},
        {"signature count too large", with(43 + 38, "2147483647"), "before its number of IMAP folders"},
        {"IMAP count not a number", with(43 + 41, "x"), "line 85 should hold the number of IMAP folders"},
        {"IMAP count too large", with(43 + 41, "5"), "inside its IMAP folders"},
        {"a stray line after the last block",
         [&] {
             auto l = two();
             l.push_back("stray");
             return l;
         }(),
         "the account at line 87 ends at line 87, before its number of signature lines"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The exception is caught by hand because its text is checked too. ADD_FAILURE does not
        // end the test, so the remaining cases still run.
        try {
            WalkAccountBlocks(c.lines, [](const AccountBlock&) { return false; });
            ADD_FAILURE() << "no damage reported";
        } catch (const AccountFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"MailAccount.dat\" is damaged: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(AccountFile, ANumberLineWithoutANumberNamesItsLine) {
    std::vector<std::string> lines = Joined({WorkBlock(), WorkBlock()});
    lines[43 + 10] = "25x";
    try {
        Read(lines, 43);
        ADD_FAILURE() << "no damage reported";
    } catch (const AccountFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("line 54 should hold a number"));
    }
}

TEST(AccountFile, LineBreaksInsideValuesCannotShiftTheFile) {
    TMailAccount account = WorkAccount();
    account.DisplayName = "Jane\r\nDoe";
    account.Password = "pass\nword";
    account.Signature = {"a\rb"};
    // The length is given because a string built from a plain literal would end at the NUL byte.
    account.ImapFolders = {"INBOX\r\n.evil", std::string("nul\0byte", 8)};
    const std::vector<std::string> lines = AccountBlockLines(account);
    // 38 fixed lines, two counts, one signature line and two folders make 43; each break left in a
    // value would add to that.
    ASSERT_EQ(lines.size(), 43u);
    const TMailAccount back = Read(lines);
    // CR and LF become one space each, hence two spaces between the names.
    EXPECT_EQ(back.DisplayName, "Jane  Doe");
    EXPECT_EQ(back.Password, "pass word");
    EXPECT_EQ(back.Signature, std::vector<std::string>{"a b"});
    EXPECT_EQ(back.ImapFolders, (std::vector<std::string>{"INBOX  .evil", "nul byte"}));
}

} // namespace
} // namespace zora
