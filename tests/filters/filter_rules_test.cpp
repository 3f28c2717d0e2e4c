// The rule engine: every condition and action code, the gates, the
// and-chain, the word matchers and damaged rule files.
#include "core/string_list.h"
#include "filters/filter_lists.h"
#include "filters/filter_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Rule = std::array<std::string, 6>;

// Flattens the rules into one run of lines, six to a rule in the order kind, account, condition,
// value, action, parameter, which is the form ParseFilterRules reads. The two addresses are fixed
// here because the table for conditions 6 to 9 relies on them.
FilterLists ListsOf(const std::vector<Rule>& rules) {
    StringList lines;
    for (const Rule& rule : rules)
        for (const std::string& line : rule)
            lines.Add(line);
    FilterLists lists;
    // No damage list is passed, so a mistyped rule in a test is dropped without a word and shows
    // up just as a rule that had no effect.
    lists.Rules = ParseFilterRules(lines);
    lists.TrustedAddresses.Add("friend@example.org");
    lists.BlackList.Add("spammer@example.net");
    return lists;
}

// The name equals the Account field of Mail(), and the folders all differ, so a move action can be
// told by the folder in which the mail ends.
TMailAccount Account() {
    TMailAccount a;
    a.Name = "Work";
    a.IncomingFolder = "Work\\Inbox\\";
    a.SpamFolder = "Work\\Spam\\";
    a.SentFolder = "Work\\Sent\\";
    a.DraftsFolder = "Work\\Drafts\\";
    a.ToSendFolder = "Work\\To send\\";
    return a;
}

// The baseline mail: unread, in the account's incoming folder, priority 3. Upper and lower case
// are mixed in subject, addresses and attachment names so that a comparison that ignores case can
// be told from an exact one.
TMailFile Mail() {
    TMailFile m;
    m.Subject = "Quarterly Report ÄRGER";
    m.ToAddress = "Team@Example.org";
    m.From = "\"Ann Smith\" <Ann@Example.com>";
    m.Account = "Work";
    m.Folder = "Work\\Inbox\\";
    m.Date = 46382.5; // 26 December 2026, noon
    m.Priority = 3;
    // The second name is in encoded form: =C3=BC are the UTF-8 bytes of ü, so it reads
    // "Prüfung.pdf" once decoded. Condition 3 searches the raw form, while condition 4 and
    // MatchRuleWords find the decoded one.
    m.Attachments = {"Budget.XLSX", "=_utf-8_q_Pr=C3=BCfung.pdf_="};
    return m;
}

struct Outcome {
    TMailFile mail;
    bool read = false;
    FilterRunFlags flags;
    std::vector<std::string> replies;
};

// The mail is taken by value, so the engine changes a private copy and a caller can pass the same
// mail to several runs. The read mark is not part of the mail; it goes in and comes back through
// o.read.
Outcome RunRules(const FilterLists& lists, TMailFile mail, bool read = false, bool incoming = true,
                 bool manual = false, bool allowReply = true, const StringList& body = StringList()) {
    Outcome o;
    o.read = read;
    o.flags = ApplyFilterRules(lists, body, mail, Account(), allowReply, false, o.read, incoming, manual,
                               [&o](const TMailFile&, const FilterRule& rule, const TMailAccount&, bool) {
                                   // Nothing is sent. The reply's parameter is noted, so a test
                                   // can see both that the action fired and with which text.
                                   o.replies.push_back(rule.Parameter);
                               });
    // Copied after the run, since the engine writes folder, priority and the other changes into
    // its mail argument.
    o.mail = mail;
    return o;
}

// A condition's rule that marks the mail read when it holds.
bool Holds(const std::string& condition, const std::string& value, const TMailFile& mail = Mail(),
           bool read = false, const StringList& body = StringList()) {
    // Kind 0 and account "0" let the rule through both gates, so the read mark depends on the
    // condition alone. That holds just for a mail that starts unread: with read = true the answer
    // is true whether or not the condition matched.
    return RunRules(ListsOf({{"0", "0", condition, value, "2", "-"}}), mail, read, true, false, true, body)
        .read;
}

TEST(FilterConditions, EachCodeTestsWhatItNames) {
    TMailFile answered = Mail();
    answered.Answered = true;
    TMailFile trusted = Mail();
    // Upper case with a display name in front: conditions 6 and 7 must still find the lower-case
    // address in the trusted list.
    trusted.From = "Friend <FRIEND@example.org>";
    TMailFile blackListed = Mail();
    blackListed.From = "spammer@example.net";
    TMailFile inSpam = Mail();
    inSpam.Folder = "Work\\Spam\\";
    StringList body;
    // Both words of "friday budget" occur here in the opposite order, so condition 1 looks for
    // them one by one and not as a phrase. Condition 4 with "friday" fails on the same text
    // because it does not search the body.
    body.Add("the budget meeting is on friday");
    struct Case {
        const char* condition;
        const char* value;
        TMailFile mail;
        bool read;
        bool holds;
    };
    // Conditions 6 and 7, 8 and 9, and 10 and 11 are opposites: the same two mails give swapped
    // results. Addresses (0, 2, 19) ignore case, but folder names (5) do not. Condition 2 wants
    // the whole address, so "team" alone fails, while 18 accepts a part of the subject but not an
    // empty value. Code 20 matches nothing here.
    const Case cases[] = {
        {"0", "ANN@example.com", Mail(), false, true},
        {"0", "other@example.com", Mail(), false, false},
        {"1", "friday budget", Mail(), false, true},
        {"1", "friday absent", Mail(), false, false},
        {"2", "team@example.org", Mail(), false, true},
        {"2", "team", Mail(), false, false},
        {"3", "budget", Mail(), false, true},
        {"3", "prüfung", Mail(), false, false}, // the encoded name is not decoded here
        {"4", "prüfung report", Mail(), false, true},
        {"4", "friday", Mail(), false, false},
        {"4", "12/26/2026", Mail(), false, true},
        {"5", "Work\\Inbox\\", Mail(), false, true},
        {"5", "work\\inbox\\", Mail(), false, false},
        {"6", "-", trusted, false, true},
        {"6", "-", Mail(), false, false},
        {"7", "-", Mail(), false, true},
        {"7", "-", trusted, false, false},
        {"8", "-", blackListed, false, true},
        {"8", "-", Mail(), false, false},
        {"9", "-", Mail(), false, true},
        {"9", "-", blackListed, false, false},
        {"10", "-", inSpam, false, true},
        {"10", "-", Mail(), false, false},
        {"11", "-", Mail(), false, true},
        {"11", "-", inSpam, false, false},
        {"15", "3", Mail(), false, true},
        {"15", "5", Mail(), false, false},
        {"16", "-", Mail(), false, true},
        {"16", "-", Mail(), true, false},
        {"17", "-", answered, false, true},
        {"17", "-", Mail(), false, false},
        {"18", "report ärger", Mail(), false, true},
        {"18", "", Mail(), false, false},
        {"19", "TEAM@example.org", Mail(), false, true},
        {"20", "-", Mail(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("condition ") + c.condition + " value \"" + c.value + "\"");
        // Marking read shows the condition; for 16 the mark goes the other way round.
        if (std::string(c.condition) == "16" && c.read) {
            // Action 2 could prove nothing on a mail that is already read. Action 13 marks unread
            // instead: condition 16 does not hold for a read mail, so the mark stays true, which
            // is !c.holds with holds = false.
            EXPECT_EQ(RunRules(ListsOf({{"0", "0", "16", "-", "13", "-"}}), c.mail, true).read, !c.holds);
            continue;
        }
        EXPECT_EQ(Holds(c.condition, c.value, c.mail, c.read, body), c.holds);
    }
}

TEST(FilterConditions, TheAccountFoldersAreTheMailAccountsOwn) {
    // Each folder text equals the one in Account(). The mail is first tried in the inbox, where
    // the condition must fail, and then in the named folder.
    for (const auto& [condition, folder] : std::vector<std::pair<std::string, std::string>>{
             {"12", "Work\\Sent\\"}, {"13", "Work\\Drafts\\"}, {"14", "Work\\To send\\"}}) {
        SCOPED_TRACE(condition);
        TMailFile mail = Mail();
        EXPECT_FALSE(Holds(condition, "-", mail));
        mail.Folder = folder;
        EXPECT_TRUE(Holds(condition, "-", mail));
    }
}

// Condition 16 holds for the unread Mail(), so the action under test is certain to run and a
// difference in the outcome comes from it.
TEST(FilterActions, EachCodeDoesWhatItNames) {
    struct Case {
        const char* action;
        const char* parameter;
        std::string folder; // expected; empty: unchanged
        bool read;
        bool deleteOnServer;
        bool checkAfter;
        bool answered;
        int priority;
        std::vector<std::string> replies;
    };
    const std::string inbox = "Work\\Inbox\\";
    // Rows for 4, 10, 13 and 15 expect no change: 4 and 10 steer the rules that follow, 13 marks
    // unread a mail that is unread already, and 15 has no effect.
    const Case cases[] = {
        {"0", "Thanks", inbox, false, false, false, false, 3, {"Thanks"}},
        {"1", "Archive\\2026\\", "Archive\\2026\\", false, false, false, false, 3, {}},
        {"2", "-", inbox, true, false, false, false, 3, {}},
        {"3", "-", inbox, false, true, false, false, 3, {}},
        {"4", "-", inbox, false, false, false, false, 3, {}},
        {"5", "-", "Work\\Spam\\", false, false, false, false, 3, {}},
        {"6", "-", inbox, false, false, false, false, 3, {}},
        {"7", "-", "Work\\Sent\\", false, false, false, false, 3, {}},
        {"8", "-", "Work\\Drafts\\", false, false, false, false, 3, {}},
        {"9", "-", "Work\\To send\\", false, false, false, false, 3, {}},
        {"10", "-", inbox, false, false, false, false, 3, {}},
        {"11", "-", inbox, false, false, true, false, 3, {}},
        {"12", "-", inbox, false, false, false, true, 3, {}},
        {"13", "-", inbox, false, false, false, false, 3, {}},
        {"14", "5", inbox, false, false, false, false, 5, {}},
        {"15", "-", inbox, false, false, false, false, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("action ") + c.action);
        const Outcome o = RunRules(ListsOf({{"0", "0", "16", "-", c.action, c.parameter}}), Mail());
        EXPECT_EQ(o.mail.Folder, c.folder);
        EXPECT_EQ(o.read, c.read);
        EXPECT_EQ(o.flags.DeleteOnServer, c.deleteOnServer);
        EXPECT_EQ(o.flags.CheckMailAfter, c.checkAfter);
        EXPECT_EQ(o.mail.Answered, c.answered);
        EXPECT_EQ(o.mail.Priority, c.priority);
        EXPECT_EQ(o.replies, c.replies);
        const bool moved = o.mail.Folder != inbox;
        EXPECT_EQ(o.mail.SyncState, moved ? 3 : 0);
        // Action 6 files the mail into the incoming folder, where it already lies. The original
        // folder is noted all the same, but SyncState stays 0 because the folder did not change.
        EXPECT_EQ(o.mail.OrigFolder, moved || std::string(c.action) == "6" ? inbox : "");
    }
    // Needs a mail that starts out read, so the rule uses condition 11 (not in the spam folder);
    // condition 16 would not hold for it.
    EXPECT_FALSE(RunRules(ListsOf({{"0", "0", "11", "-", "13", "-"}}), Mail(), true).read)
        << "13 marks unread";
}

// The first case goes Inbox, A, B: OrigFolder must stay at the inbox and not become A. The second
// goes Inbox, Spam, Inbox: the SyncState 3 set by the first move is kept when action 6 brings the
// mail back.
TEST(FilterActions, TwoMovesKeepTheFirstFolderAndSyncOnlyWhenTheMailEndsElsewhere) {
    const Outcome there =
        RunRules(ListsOf({{"0", "0", "16", "-", "1", "A\\"}, {"0", "0", "16", "-", "1", "B\\"}}), Mail());
    EXPECT_EQ(there.mail.Folder, "B\\");
    EXPECT_EQ(there.mail.OrigFolder, "Work\\Inbox\\");
    EXPECT_EQ(there.mail.SyncState, 3);
    const Outcome back =
        RunRules(ListsOf({{"0", "0", "16", "-", "5", "-"}, {"0", "0", "16", "-", "6", "-"}}), Mail());
    EXPECT_EQ(back.mail.Folder, "Work\\Inbox\\");
    EXPECT_EQ(back.mail.SyncState, 3) << "moved away once";
}

TEST(FilterGates, KindsTakePartInTheirRunsOnly) {
    struct Case {
        const char* kind;
        bool received, sent, manual;
    };
    // Kind 0 takes part for received and sent mail, 1 for received, 2 for sent, 4 in manual runs;
    // 3 and 7 take part in none of them.
    const Case cases[] = {{"0", true, true, false},   {"1", true, false, false}, {"2", false, true, false},
                          {"3", false, false, false}, {"4", false, false, true}, {"7", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind);
        const FilterLists lists = ListsOf({{c.kind, "0", "16", "-", "2", "-"}});
        EXPECT_EQ(RunRules(lists, Mail(), false, true, false).read, c.received);
        EXPECT_EQ(RunRules(lists, Mail(), false, false, false).read, c.sent);
        // A manual run is passed with incoming also true, so this shows that manual takes
        // precedence: kinds 0 and 1 must stay out of it.
        EXPECT_EQ(RunRules(lists, Mail(), false, true, true).read, c.manual);
    }
}

TEST(FilterGates, AnAccountRuleActsOnItsAccountsMailOnly) {
    TMailFile other = Mail();
    other.Account = "Home";
    EXPECT_TRUE(RunRules(ListsOf({{"0", "Work", "16", "-", "2", "-"}}), Mail()).read);
    EXPECT_FALSE(RunRules(ListsOf({{"0", "work", "16", "-", "2", "-"}}), Mail()).read) << "case-sensitive";
    EXPECT_FALSE(RunRules(ListsOf({{"0", "Work", "16", "-", "2", "-"}}), other).read);
}

// The condition holds in both runs. Just the caller's allowReply differs, and without it the
// callback is not reached.
TEST(FilterGates, AReplyNeedsLeaveToReply) {
    const FilterLists lists = ListsOf({{"0", "0", "16", "-", "0", "Thanks"}});
    EXPECT_THAT(RunRules(lists, Mail(), false, true, false, true).replies, ElementsAre("Thanks"));
    EXPECT_THAT(RunRules(lists, Mail(), false, true, false, false).replies, IsEmpty());
}

// Action 10 joins its rule to the next one that passes the kind and account gates. If its
// condition fails, that one rule is passed over and the chain ends there.
TEST(FilterAndChain, TheNextApplicableRuleActsOnlyWhenTheAndRuleMatched) {
    const Rule andHolds = {"0", "0", "16", "-", "10", "-"};
    const Rule andFails = {"0", "0", "17", "-", "10", "-"};
    const Rule markRead = {"0", "0", "16", "-", "2", "-"};
    const Rule failsMarkRead = {"0", "0", "17", "-", "2", "-"};
    const Rule priority5 = {"0", "0", "16", "-", "14", "5"};
    // This rule and manualOnly would set priority 1, so an expected 3 proves that they did not
    // act.
    const Rule otherAccount = {"0", "Home", "16", "-", "14", "1"};
    const Rule manualOnly = {"4", "0", "16", "-", "14", "1"};
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        bool read;
        int priority;
    };
    // The gated cases show that a skipped rule does not use up the pending result: after andFails,
    // otherAccount is stepped over and markRead is still the one held back. In the chained case
    // the first rule lets andFails be tested, and its failure then blocks markRead.
    const Case cases[] = {
        {"and holds, next acts", {andHolds, markRead}, true, 3},
        {"and fails, next does nothing", {andFails, markRead}, false, 3},
        {"second condition fails: it does nothing, the third acts again",
         {andHolds, failsMarkRead, priority5},
         false,
         5},
        {"and fails, the rule after the next acts again", {andFails, markRead, priority5}, false, 5},
        {"a rule skipped by its account does not break the chain",
         {andFails, otherAccount, markRead},
         false,
         3},
        {"a rule skipped by its kind does not break the chain", {andHolds, manualOnly, markRead}, true, 3},
        {"chained ands", {andHolds, andFails, markRead}, false, 3},
        {"stop ends the run", {{"0", "0", "16", "-", "4", "-"}, markRead}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunRules(ListsOf(c.rules), Mail());
        EXPECT_EQ(o.read, c.read);
        EXPECT_EQ(o.mail.Priority, c.priority);
    }
}

TEST(RuleWords, SplitAtBlanksWithoutEmptyWords) {
    EXPECT_THAT(SplitRuleWords("  two   words "), ElementsAre("two", "words"));
    EXPECT_THAT(SplitRuleWords("last"), ElementsAre("last"));
    EXPECT_THAT(SplitRuleWords("   "), IsEmpty());
}

// With the last argument true the headers alone count; with false a word missing there may be
// found in the body, and "quarterly invoice" needs both places.
TEST(RuleWords, MatchHeadersFirstThenTheBody) {
    StringList body;
    body.Add("please find the invoice attached");
    const TMailFile mail = Mail();
    EXPECT_TRUE(MatchRuleWords(body, "", mail, true)) << "no words match every mail";
    EXPECT_TRUE(MatchRuleWords(body, "   ", mail, false));
    EXPECT_TRUE(MatchRuleWords(body, "quarterly invoice", mail, false))
        << "one in the headers, one in the body";
    EXPECT_FALSE(MatchRuleWords(body, "quarterly invoice", mail, true));
    EXPECT_TRUE(MatchRuleWords(body, "work ann@example.com", mail, true)) << "account and sender";
    EXPECT_TRUE(MatchRuleWords(body, "prüfung.pdf budget.xlsx", mail, true)) << "decoded attachment names";
    // The texts are folded to lower case but the words are not, so callers must pass lower-case
    // words. RuleLines sees to that when it stores conditions 1, 3 and 4.
    EXPECT_FALSE(MatchRuleWords(body, "QUARTERLY", mail, false)) << "words are compared as stored";
}

// The empty word list matches, as in MatchRuleWords, while a mail without attachments fails as
// soon as one word is asked for.
TEST(RuleWords, AttachmentNamesNeedEveryWord) {
    const TMailFile mail = Mail();
    EXPECT_TRUE(MatchAttachmentNames("budget xlsx", mail));
    EXPECT_FALSE(MatchAttachmentNames("budget docx", mail));
    EXPECT_TRUE(MatchAttachmentNames("", mail));
    TMailFile none = Mail();
    none.Attachments.clear();
    EXPECT_FALSE(MatchAttachmentNames("budget", none));
}

TEST(RuleFile, DamagedRulesAreSkippedAndNamedOnce) {
    StringList lines;
    // Four full rules and three loose lines, 27 in all. The first and fourth are sound, so
    // rules[1] is the fourth rule of the file.
    for (const char* line : {"0", "0", "16", "-",  "2",  "-", // sound
                             "x", "0", "16", "-",  "2",  "-", // kind no number
                             "0", "0", "15", "hi", "2",  "-", // priority no number
                             "0", "0", "11", "-",  "14", "5", // sound
                             "1", "0", "3"})                  // cut short
        lines.Add(line);
    std::vector<std::string> damage;
    const std::vector<FilterRule> rules = ParseFilterRules(lines, &damage);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].Priority, 5);
    EXPECT_EQ(damage.size(), 3u);
    FilterLists lists;
    lists.Rules = rules;
    // Both sound rules act: the first marks read, the fourth sets priority 5. The damaged ones
    // between them do not end the run.
    const Outcome o = RunRules(lists, Mail());
    EXPECT_TRUE(o.read);
    EXPECT_EQ(o.mail.Priority, 5);

    // Leaves 25 lines, so a single one remains after the four full rules. It no longer counts as
    // damage, and the count drops from 3 to 2.
    lines.Delete(lines.Count() - 1);
    lines.Delete(lines.Count() - 1);
    damage.clear();
    EXPECT_EQ(ParseFilterRules(lines, &damage).size(), 2u);
    EXPECT_EQ(damage.size(), 2u) << "one line left over is no rule";
}

TEST(UsDateTime, IsTheUsForm) {
    EXPECT_EQ(UsDateTimeText(46382.5), "12/26/2026 12:00:00 PM");
    // One hour and two minutes as fractions of a day. Such a sum is not exact in binary, so
    // cutting off instead of rounding could show 1:01:59. Month and day have two digits, the hour
    // is not padded.
    EXPECT_EQ(UsDateTimeText(46382.0 + 1.0 / 24 + 2.0 / 1440), "12/26/2026 1:02:00 AM");
}

} // namespace
} // namespace zora
