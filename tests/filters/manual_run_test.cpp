// The commands on stored mails: "Filter" and ApplyFiltersToFolder, "Spam"
// and "Ham", and the spam button, on a profile of real corpus mails.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "filters/bayes_model.h"
#include "filters/filter_hooks.h"
#include "filters/spam_commands.h"
#include "filters/template_reply.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/incoming_filters.h"
#include "transfer/outgoing_filters.h"

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

// The message list as far as the commands need it.
class FakeList final : public MailListWindow {
public:
    void ClearPreview() override {}
    void ShowRowCount() override { ++rowCountShown; }
    void BlankPreview() override {}
    // Hands out whatever the test put into rows; the double does not change them itself.
    std::vector<MessageRowFields> SelectedRows() override { return rows; }
    long FirstSelectedRow() override { return rows.empty() ? -1 : 0; }
    // Notes how many rows were selected but leaves them in place, so a test that clicks twice must
    // set rows anew.
    void DeleteSelectedRows() override { deleted = rows.size(); }
    void FitListColumn() override {}
    void SelectListItem(long index) override { selected = index; }

    std::vector<MessageRowFields> rows;
    std::size_t deleted = 0;
    // Starts at -2, which differs from both -1 (no row) and a real index, so an untouched value
    // shows that nothing was selected.
    long selected = -2;
    int rowCountShown = 0;
};

// The commands work on globals (AccountList, FilterRules, BayesModel, StoreWindow), so the fixture
// sets them before each test and empties the first three afterwards; otherwise one test's rules or
// training would show in the next.
class ManualRunTest : public test::StoreTest {
protected:
    void SetUp() override {
        CreateGlobalLists();
        StoreTest::SetUp();
        ASSERT_EQ(LoadAccountList(), "");
        LoadMailHeadList();
        OpenMailFileStream();
        BayesClear(BayesModel);
        FilterRules = StringList();
        // Spam and Sent are the folders that the spam decision, the spam button and conditions 10
        // and 12 are measured against below.
        TMailAccount a;
        a.Name = "Acc";
        a.Address = "me@example.org";
        a.IncomingFolder = "Inbox\\";
        a.SpamFolder = "Spam\\";
        a.SentFolder = "Sent\\";
        StoreAccount(a);
        FillAccountDerivedLists();
        // The commands reach the window through this global pointer. A new fixture object is made
        // for each test, so the counters in list_ start afresh.
        StoreWindow = &list_;
    }
    void TearDown() override {
        AccountList = StringList();
        FilterRules = StringList();
        BayesClear(BayesModel);
        StoreTest::TearDown();
    }

    // A corpus mail stored in the folder; unread when asked.
    TMailFile StoreCorpusMail(int n, const std::string& folder, const std::string& file, bool unread) {
        const std::string text = ReadFileToString(test::CorporaDir() + "/" + file);
        TIdMessage message;
        std::istringstream in(text);
        message.LoadFromStream(in);
        // The sender comes from the number, not from the corpus text: n = 2 gives an address that
        // the rule value "from2@x" matches.
        TMailFile m = test::FolderMail(folder, n);
        StoreMessage(m, message, text);
        AddMailRecord(m, false);
        // The unread mark lives in a list of its own, apart from the mail's record, and is added
        // separately.
        if (unread) AppendUnread(m);
        return m;
    }
    // The date goes in as FormatDayCount text, the same form the tests hand to FindUnread.
    static MessageRowFields Row(const TMailFile& m) {
        return {m.From, m.ToAddress, m.Subject, FormatDayCount(m.Date), m.Folder, m.Id};
    }
    // Appends to the flat global list, so a call must pass exactly six lines; one too few or too
    // many would shift the rules that follow.
    void Rule(std::vector<std::string> lines) {
        for (std::string& line : lines)
            FilterRules.Add(std::move(line));
    }

    FakeList list_;
};

const char* const kPlain = "mime/mime4j/basic-plain.msg";
const char* const kOther = "mime/cpython/msg_01.txt";

TEST_F(ManualRunTest, AFolderRunAppliesTheManualRulesAndKeepsUnreadMarks) {
    ASSERT_TRUE(std::filesystem::exists(test::CorporaDir() + "/" + kPlain));
    const TMailFile a = StoreCorpusMail(1, "Inbox\\", kPlain, true);
    const TMailFile b = StoreCorpusMail(2, "Inbox\\", kOther, true);
    const TMailFile c = StoreCorpusMail(3, "Other\\", kOther, true);
    // Moves b alone. The next two rules form a pair: unread and from1@x, then mark read. It
    // succeeds for a and fails for b, whose unread mark therefore has to outlive the move. The
    // last rule would set priority 1, so a's priority 3 shows that kind 0 stayed out.
    Rule({"4", "0", "0", "from2@x", "1", "Lists\\"});
    Rule({"4", "0", "16", "-", "10", "-"});
    Rule({"4", "0", "0", "from1@x", "2", "-"}); // mark read
    Rule({"0", "0", "16", "-", "14", "1"});     // not in manual runs
    bool refreshed = false;
    ApplyFiltersToFolder("Inbox\\", [&] { refreshed = true; });
    EXPECT_TRUE(refreshed);
    // Reads the index back from disk, so the checks below see what the run saved and not what is
    // still in memory.
    LoadMailHeadList(); // as saved
    EXPECT_EQ(test::RecordWithId(b.Id).Folder, "Lists\\");
    EXPECT_EQ(test::RecordWithId(b.Id).OrigFolder, "Inbox\\");
    EXPECT_EQ(test::RecordWithId(b.Id).SyncState, 3);
    EXPECT_EQ(test::RecordWithId(a.Id).Folder, "Inbox\\");
    EXPECT_EQ(test::RecordWithId(a.Id).Priority, 3);
    EXPECT_EQ(test::RecordWithId(c.Id).Folder, "Other\\") << "another folder";
    EXPECT_FALSE(FindUnread(a.Subject, a.From, FormatDayCount(a.Date), a.Id, false)) << "marked read";
    EXPECT_TRUE(FindUnread(b.Subject, b.From, FormatDayCount(b.Date), b.Id, false));
    EXPECT_TRUE(FindUnread(c.Subject, c.From, FormatDayCount(c.Date), c.Id, false));
}

TEST_F(ManualRunTest, TheSpamDecisionRunsBeforeTheRules) {
    const TMailFile a = StoreCorpusMail(1, "Inbox\\", kPlain, false);
    BlackList.Add("from1@x");
    Rule({"4", "0", "10", "-", "14", "5"}); // in the spam folder: highest priority
    ApplyFiltersToRows({Row(a)});
    // The blacklist is global and is not among the lists that the fixture's own TearDown empties,
    // so it is cleared as soon as the run is over.
    BlackList = StringList();
    const TMailFile filed = test::RecordWithId(a.Id);
    EXPECT_EQ(filed.Folder, "Spam\\");
    EXPECT_EQ(filed.OrigFolder, "Inbox\\");
    EXPECT_EQ(filed.Priority, 5);
}

TEST_F(ManualRunTest, ARowWithoutItsRecordIsSkipped) {
    const TMailFile a = StoreCorpusMail(1, "Inbox\\", kPlain, true);
    Rule({"4", "0", "16", "-", "2", "-"});
    // A row whose record is gone is skipped; the other mails are still filtered.
    TMailFile gone = a;
    // Everything but the Id still equals a's fields. The rule must not reach a's unread mark
    // through this row.
    gone.Id = "missing";
    ApplyFiltersToRows({Row(gone)});
    EXPECT_TRUE(FindUnread(a.Subject, a.From, FormatDayCount(a.Date), a.Id, false));
    ApplyFiltersToRows({Row(a)});
    EXPECT_FALSE(FindUnread(a.Subject, a.From, FormatDayCount(a.Date), a.Id, false));
}

TEST_F(ManualRunTest, SpamAndHamTrainTheModelAndSaveIt) {
    const TMailFile a = StoreCorpusMail(1, "Inbox\\", kPlain, false);
    const TMailFile b = StoreCorpusMail(2, "Inbox\\", kOther, false);
    TMailFile gone = a;
    gone.Id = "missing";
    // The second argument is true for spam and false for ham. The only row has no record, so the
    // totals stay at zero, yet the model file is written.
    TrainRows({Row(gone)}, true);
    EXPECT_TRUE(std::filesystem::exists(UserFolder + "Bayes.dat")) << "saved even when no row was found";
    EXPECT_EQ(BayesModel.SpamTotal, 0);
    TrainRows({Row(a)}, true);
    TrainRows({Row(b)}, false);
    EXPECT_GT(BayesModel.SpamTotal, 0);
    EXPECT_GT(BayesModel.HamTotal, 0);
    // Loaded into a separate model, so the comparison proves that the file holds what both
    // training runs left in memory.
    TBayesModel loaded;
    BayesLoad(loaded, UserFolder + "Bayes.dat");
    EXPECT_EQ(loaded.Words, BayesModel.Words);
    EXPECT_EQ(test::RecordWithId(a.Id).Folder, "Inbox\\") << "the mails stay";
}

TEST_F(ManualRunTest, TheSpamButtonMovesAndTrainsInBothModes) {
    const TMailFile a = StoreCorpusMail(1, "Inbox\\", kPlain, false);
    list_.rows = {Row(a)};
    // With false the button treats the selection as spam: it files the mail into the spam folder
    // and trains it. With true it does the reverse.
    SpamButtonClick(false);
    TMailFile moved = test::RecordWithId(a.Id);
    EXPECT_EQ(moved.Folder, "Spam\\");
    EXPECT_EQ(moved.OrigFolder, "Inbox\\");
    EXPECT_EQ(moved.SyncState, 3);
    EXPECT_GT(BayesModel.SpamTotal, 0);
    EXPECT_EQ(list_.deleted, 1u);
    // FirstSelectedRow returned 0 before the deletion, and the selection goes back to that
    // position.
    EXPECT_EQ(list_.selected, 0);
    EXPECT_EQ(list_.rowCountShown, 1);

    // The row is built again from the moved record, because it carries the folder and that is now
    // Spam\.
    list_.rows = {Row(moved)};
    SpamButtonClick(true);
    moved = test::RecordWithId(a.Id);
    EXPECT_EQ(moved.Folder, "Inbox\\");
    EXPECT_EQ(moved.OrigFolder, "Inbox\\");
    // Equal totals mean that ham training added its own count and did not take back the spam count
    // of the first click.
    EXPECT_EQ(BayesModel.HamTotal, BayesModel.SpamTotal) << "the same mail, trained as ham";
    LoadMailHeadList();
    EXPECT_EQ(test::RecordWithId(a.Id).Folder, "Inbox\\") << "saved";
}

// What the send paths file goes through the rules for sent mail.
TEST_F(ManualRunTest, SentMailGoesThroughTheSentMailRules) {
    InstallFilterHooks();
    Rule({"2", "0", "12", "-", "1", "Sent\\Filtered\\"}); // in the sent folder
    Rule({"1", "0", "12", "-", "14", "1"});               // received mail only
    Rule({"0", "0", "1", "invoice", "11", "-"});          // words: check afterwards
    // Published after the three rules are added, so that the lists taken contain them.
    PublishFilterLists(TakeFilterLists());
    TMailAccount account;
    GetAccountByName("Acc", account);
    TMailFile sent = test::FolderMail("Sent\\", 1);
    // The result tells whether to check mail afterwards, action 11. The body has "INVOICE" and the
    // rule "invoice", so it is true; "hello" below gives false, though the mail lies in the sent
    // folder too.
    EXPECT_TRUE(ApplyFilterRules([] { return std::string("The INVOICE you asked for"); }, sent, account));
    EXPECT_EQ(sent.Folder, "Sent\\Filtered\\");
    EXPECT_EQ(sent.Priority, 3);
    TMailFile other = test::FolderMail("Sent\\", 2);
    EXPECT_FALSE(ApplyFilterRules([] { return std::string("hello"); }, other, account));
    // The hooks are global. Empty ones are put back so that later tests do not run through the
    // filter engine.
    SetOutgoingFilterRules({});
    SetIncomingFilterRules({}, {});
}

// A reply that cannot go is neither sent nor filed as sent: the template is
// missing, or the server cannot be reached.
TEST_F(ManualRunTest, AReplyThatWasNotSentIsNotFiled) {
    StringList templates;
    // A template is a marker line, its name, then its text; "Away" is the name looked up below.
    for (const char* line : {"$$$&New Template$$$$&", "Away", "I am away."})
        templates.Add(line);
    TMailFile received = test::FolderMail("Inbox\\", 1);
    TMailAccount account;
    GetAccountByName("Acc", account);
    EXPECT_NE(SendTemplateReply(received, "Nothing like it", account, templates).find("no template"),
              std::string::npos);
    account.SmtpHost = "127.0.0.1";
    account.SmtpPort = 1; // nothing listens there
    account.Timeout = 2000;
    // An empty result would mean success, so any text counts as failure here.
    EXPECT_NE(SendTemplateReply(received, "Away", account, templates), "");
    // The received mail was not added to the index either, so a single record would have to be a
    // reply filed by mistake.
    EXPECT_TRUE(test::IndexRecords().empty());
}

} // namespace
} // namespace zora
