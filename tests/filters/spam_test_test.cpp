// The spam-word density test and the order in which a mail is judged.
#include "core/list_settings.h"
#include "filters/filter_lists.h"
#include "filters/spam_test.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Checks a word-density spam test and the full verdict that moves a mail. Account(), Mail() and
// Lists() build a small fixed world: one spam word, one trusted and one black-listed address, and
// an account with an inbox and a spam folder. The cases first pin the block count, then the hits
// per block against the level, then the order of the verdict's sources and the fields it writes
// into the mail.
TMailAccount Account() {
    TMailAccount a;
    a.Name = "Work";
    a.IncomingFolder = "Inbox\\";
    a.SpamFolder = "Spam\\";
    return a;
}

TMailFile Mail(const std::string& from = "someone@example.com") {
    TMailFile m;
    m.From = from;
    m.Subject = "Hello";
    m.Folder = "Inbox\\";
    m.Account = "Work";
    return m;
}

// Words pass through SpamWordForm before they are stored, so a caller gives them as plain text; an
// empty vector yields lists without spam words.
FilterLists Lists(std::vector<std::string> words = {"viagra"}) {
    FilterLists lists;
    lists.UseSmartScan = true;
    lists.SpamLevel = 70;
    for (const std::string& word : words)
        lists.SpamWords.Add(SpamWordForm(word));
    lists.TrustedAddresses.Add("friend@example.org");
    lists.BlackList.Add("spammer@example.net");
    return lists;
}

// The expected values fit length / 600, rounded half to even, plus one. 900 / 600 = 1.5 rounds to
// 2 and gives 3; 1500 / 600 = 2.5 also rounds to 2 and gives 3. An empty text still has one block,
// so hits per block never divides by zero.
TEST(SpamBlocks, RoundHalvesToEven) {
    EXPECT_EQ(SpamBlocks(0), 1);
    EXPECT_EQ(SpamBlocks(299), 1);
    EXPECT_EQ(SpamBlocks(300), 1) << "0.5 rounds to 0";
    EXPECT_EQ(SpamBlocks(600), 2);
    EXPECT_EQ(SpamBlocks(900), 3) << "1.5 rounds to 2";
    EXPECT_EQ(SpamBlocks(1500), 3) << "2.5 rounds to 2";
}

TEST(IsSpamByWords, CountsHitsPerBlockAgainstTheLevel) {
    // Mail() adds "hello" and the sender (22 characters) to the text.
    const std::string filler(600 - 5 - 19, 'x');
    struct Case {
        const char* name;
        std::string text;
        int level;
        bool spam;
    };
    // The expectations fit hits / blocks > 1 - level / 100. Level 70 needs more than 0.3. Level 0
    // needs more than 1.0, so one hit in one block fails and two pass. Level 100 needs more than
    // 0, so one hit is enough. The disguised case runs at level 0, so both spellings must count.
    const Case cases[] = {
        {"one hit in one block, level 70", "viagra", 70, true},
        {"no hit", "hello there", 70, false},
        {"one hit in two blocks is 0.5 > 0.3", "viagra" + filler + filler, 70, true},
        {"one hit in four blocks is 0.25", "viagra" + filler + filler + filler + filler, 70, false},
        {"level 0 needs more than one hit a block", "viagra", 0, false},
        {"level 0, two hits", "viagra viagra", 0, true},
        {"level 100, one hit anywhere", "viagra" + filler + filler + filler + filler + filler, 100, true},
        {"disguised", "v1@gr@ v.i.a.g.r.a", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterLists lists = Lists();
        lists.SpamLevel = c.level;
        EXPECT_EQ(IsSpamByWords(lists, c.text, Mail()), c.spam);
    }
}

TEST(IsSpamByWords, TheSwitchesDecideAlone) {
    FilterLists lists = Lists();
    lists.UseSmartScan = false;
    EXPECT_FALSE(IsSpamByWords(lists, "viagra", Mail()));
    // UseSmartScan is still off here, so this switch alone gives the verdict, even for a text
    // without a spam word.
    lists.SpamAllExceptTrusted = true;
    EXPECT_TRUE(IsSpamByWords(lists, "harmless", Mail()));
    FilterLists empty = Lists({});
    EXPECT_FALSE(IsSpamByWords(empty, "viagra", Mail()));
}

TEST(IsSpamByWords, AttachmentNamesCountAfterTheBlocksWereTaken) {
    // The text has no spam word, so the hit must come from the attachment, where the word sits
    // inside a longer path and file name.
    TMailFile mail = Mail();
    mail.Attachments = {"C:\\temp\\cheap-viagra.exe"};
    EXPECT_TRUE(IsSpamByWords(Lists(), "nothing here", mail));
}

TEST(IsSpamByWords, BuiltInWordsWithCapitalsAndBlanksMatchTheText) {
    FilterLists lists = Lists(BuiltInList(ListSetting::SpamWords).Lines());
    // At level 100 a single hit is enough; the short sender and the cleared subject below leave
    // the text as the source of that hit.
    lists.SpamLevel = 100;
    for (const char* text : {"our lowprice offer", "billiges öl hier", "just cents on the dollar",
                             "it is so hot you'll tell", "LOWPRICE"}) {
        SCOPED_TRACE(text);
        TMailFile mail = Mail("a@b");
        mail.Subject.clear();
        EXPECT_TRUE(IsSpamByWords(lists, text, mail));
    }
}

TEST(JudgeSpam, TheOrderIsBlackListTrustedWordsModel) {
    FilterLists lists = Lists();
    lists.UseBayesFilter = true;
    TrainSpam(lists.Bayes, "casino jackpot winner");
    TrainSpam(lists.Bayes, "casino jackpot winner");
    TrainHam(lists.Bayes, "meeting agenda notes");
    struct Case {
        const char* name;
        std::string from;
        std::string text;
        SpamJudge judge;
        bool spam;
    };
    // The trusted sender is written with capitals while the list holds lower case, so the match
    // must ignore case. Both black-list rows use a ham-trained text without a spam word, so only
    // the list can make the manual run say spam.
    const Case cases[] = {
        {"words", "x@example.com", "viagra", SpamJudge::SaveThread, true},
        {"trusted beats words", "Friend@Example.org", "viagra", SpamJudge::SaveThread, false},
        {"model", "x@example.com", "casino jackpot", SpamJudge::SaveThread, true},
        {"model says ham", "x@example.com", "meeting agenda", SpamJudge::SaveThread, false},
        {"black list in a manual run", "spammer@example.net", "meeting agenda", SpamJudge::ManualRun, true},
        {"black list is the save thread's folder choice", "spammer@example.net", "meeting agenda",
         SpamJudge::SaveThread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // JudgeSpam writes into the mail, so each case needs a new one. Spam moves it to the
        // account's SpamFolder, keeps the old folder in OrigFolder and sets SyncState to 3;
        // otherwise the three fields stay as they were.
        TMailFile mail = Mail(c.from);
        EXPECT_EQ(JudgeSpam(lists, mail, Account(), c.text, FilingBayesText(mail, c.text), c.judge), c.spam);
        EXPECT_EQ(mail.Folder, c.spam ? "Spam\\" : "Inbox\\");
        EXPECT_EQ(mail.OrigFolder, c.spam ? "Inbox\\" : "");
        EXPECT_EQ(mail.SyncState, c.spam ? 3 : 0);
    }
}

TEST(JudgeSpam, TheSaveThreadSkipsTheSpamFolderAndAccountsWithoutSpamCheck) {
    TMailAccount account = Account();
    TMailFile inSpam = Mail();
    inSpam.Folder = "Spam\\";
    EXPECT_FALSE(JudgeSpam(Lists(), inSpam, account, "viagra", "", SpamJudge::SaveThread));
    account.NoSpamCheck = true;
    // One mail serves both calls: NoSpamCheck stops the save thread, but a manual run judges the
    // mail all the same.
    TMailFile mail = Mail();
    EXPECT_FALSE(JudgeSpam(Lists(), mail, account, "viagra", "", SpamJudge::SaveThread));
    EXPECT_TRUE(JudgeSpam(Lists(), mail, account, "viagra", "", SpamJudge::ManualRun));
}

TEST(JudgeSpam, AManualRunMovesASpamFolderMailAgainAndKeepsItsFirstFolder) {
    TMailFile mail = Mail();
    mail.Folder = "Spam\\";
    // OrigFolder is filled beforehand because a second move that recorded the current folder would
    // put "Spam\\" here and lose the way back to the inbox.
    mail.OrigFolder = "Inbox\\";
    EXPECT_TRUE(JudgeSpam(Lists(), mail, Account(), "viagra", "", SpamJudge::ManualRun));
    EXPECT_EQ(mail.OrigFolder, "Inbox\\");
    EXPECT_EQ(mail.Folder, "Spam\\");
}

} // namespace
} // namespace zora
