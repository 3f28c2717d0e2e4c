// Saving, renaming and copying accounts as the accounts dialog does, and a
// rename that keeps the account's mail known to the store.
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_editing.h"
#include "transfer/account_list.h"
#include "transfer/transfer_globals.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Runs on the store fixture because accounts, mail heads and pending server deletions have to
// change together. The base is set up first and torn down last, so the lists below are filled and
// emptied while the store's profile is in place.
class AccountEditingTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        CreateGlobalLists();
        LoadMailHeadList();
        // CheckRunning is a global that one test switches on. It is cleared before and after each
        // test, as a leftover true would make later renames be refused.
        CheckRunning = false;
    }
    void TearDown() override {
        CheckRunning = false;
        CreateGlobalLists();
        StoreTest::TearDown();
    }

    // Gives the names in the order ReadAllAccounts returns them, so comparing the result checks
    // the position of the accounts as well as their presence.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TMailAccount& a : ReadAllAccounts())
            names.push_back(a.Name);
        return names;
    }
    static TMailAccount Account(const std::string& name) {
        TMailAccount a;
        GetAccountByName(name, a);
        return a;
    }
};

TEST_F(AccountEditingTest, ANewAccountIsStoredUnlessItsNameIsTakenOrHasABackslash) {
    // No old name means a new account. An empty result means it was stored, any other result is
    // the text to show.
    EXPECT_EQ(SaveDialogAccount(test::SampleAccount("Work"), std::nullopt), "");
    TMailAccount other = test::SampleAccount("Work");
    // The second "Work" differs in its address, so the last expectation can tell which of the two
    // was kept.
    other.Address = "someone@else.example";
    EXPECT_EQ(SaveDialogAccount(other, std::nullopt), "Work already exists");
    EXPECT_NE(SaveDialogAccount(test::SampleAccount("Work\\Old"), std::nullopt), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"Work"});
    EXPECT_EQ(Account("Work").Address, "Work@example.org");
}

TEST_F(AccountEditingTest, AnEditedAccountReplacesItsBlockAndMovesToTheEnd) {
    // "Work" starts in the middle. Replacing it in place would keep Home, Work, Club, while
    // removing and appending gives Home, Club, Work.
    for (const char* name : {"Home", "Work", "Club"})
        StoreAccount(test::SampleAccount(name));
    TMailAccount edited = test::SampleAccount("Work");
    edited.SmtpHost = "smtp.new.example";
    // The second argument is the name the account had when the dialog opened it. It equals the new
    // name here, so the account does not collide with itself.
    EXPECT_EQ(SaveDialogAccount(edited, std::string("Work")), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Home", "Club", "Work"}));
    EXPECT_EQ(Account("Work").SmtpHost, "smtp.new.example");
}

TEST_F(AccountEditingTest, ARenameOntoAnotherAccountIsRefusedAndChangesNeither) {
    StoreAccount(test::SampleAccount("Home"));
    StoreAccount(test::SampleAccount("Work"));
    // The whole file is kept, so a block that was removed, moved or rewritten before the refusal
    // would show.
    const std::string before = profile_.read("MailAccount.dat");
    TMailAccount renamed = test::SampleAccount("Home");
    renamed.DisplayName = "changed";
    EXPECT_EQ(SaveDialogAccount(renamed, std::string("Work")), "Home already exists");
    EXPECT_EQ(profile_.read("MailAccount.dat"), before);
    EXPECT_EQ(Account("Home").DisplayName, "Home Sender");
    EXPECT_EQ(Account("Work").DisplayName, "Work Sender");
}

TEST_F(AccountEditingTest, ARenameCarriesTheKnownMailAndThePendingServerDeletionsOver) {
    StoreAccount(test::SampleAccount("Old"));
    StoreAccount(test::SampleAccount("Kept"));
    TMailFile kept = test::FolderMail("Inbox\\", 1), left = test::FolderMail("Inbox\\", 2),
              removed = test::FolderMail("Deleted\\", 3), other = test::FolderMail("Inbox\\", 4);
    kept.Account = left.Account = removed.Account = "Old";
    removed.Deleted = true;
    other.Account = "Kept";
    test::FileMails({kept, left, removed, other});
    // The list is flat: an account name, then the id of a mail waiting for deletion on the server.
    // "U9" belongs to none of the four mails, so its entry must be renamed without help from the
    // index.
    for (const char* line : {"Old", "U2", "Kept", "U4", "Old", "U9"})
        ServerDelList.Add(line);

    TMailAccount renamed = test::SampleAccount("Old");
    // Only the name changes. The folder texts still start with "Old\", so the rename is not mixed
    // up with a move of folders.
    renamed.Name = "New";
    ASSERT_EQ(SaveDialogAccount(renamed, std::string("Old")), "");

    EXPECT_EQ(Names(), (std::vector<std::string>{"Kept", "New"}));
    // What reaches the disk is what a restart finds.
    ClearMailHeadList();
    LoadMailHeadList();
    LoadServerDelList();
    for (const TMailFile& m : test::IndexRecords())
        EXPECT_EQ(m.Account, m.Id.starts_with("4-") ? "Kept" : "New") << m.Id;
    // Names are replaced in place: order and ids stay, and the "Kept" pair between the two renamed
    // ones is untouched.
    EXPECT_EQ(ServerDelList.Lines(), (std::vector<std::string>{"New", "U2", "Kept", "U4", "New", "U9"}));

    // The new name's mail counts as known: nothing to download again.
    StringList deletions;
    EXPECT_FALSE(CollectServerDeletions2("U1", renamed, 1, deletions, -1));
    EXPECT_FALSE(CollectServerDeletions2("U2", renamed, 2, deletions, -1));
    EXPECT_TRUE(CollectServerDeletions2("U4", renamed, 4, deletions, -1)); // the other account's
}

TEST_F(AccountEditingTest, ARenameWaitsWhileACheckRuns) {
    StoreAccount(test::SampleAccount("Old"));
    // All 46 entries hold the same text, so the expectation does not depend on which of the
    // entries 0 to 45 the refusal uses.
    MessageTexts.Assign(std::vector<std::string>(46, "busy"));
    CheckRunning = true;
    TMailAccount renamed = test::SampleAccount("New");
    EXPECT_EQ(SaveDialogAccount(renamed, std::string("Old")), "busy");
    EXPECT_EQ(Names(), std::vector<std::string>{"Old"});
    // An edit that keeps the name goes on: the check took its own copy.
    TMailAccount edited = test::SampleAccount("Old");
    edited.SmtpPort = 2525;
    EXPECT_EQ(SaveDialogAccount(edited, std::string("Old")), "");
    EXPECT_EQ(Account("Old").SmtpPort, 2525);
    MessageTexts.Assign({});
}

TEST_F(AccountEditingTest, ACopyTakesTheNameWithOneAppendedUnlessThatIsTaken) {
    StoreAccount(test::SampleAccount("Mail"));
    EXPECT_TRUE(CopyAccount("Mail"));
    TMailAccount copy = Account("Mail1");
    // The copy differs from its source in the name alone. Its folders still lie below "Mail\", not
    // "Mail1\".
    TMailAccount expected = test::SampleAccount("Mail");
    expected.Name = "Mail1";
    EXPECT_EQ(test::Members(copy), test::Members(expected));

    // "Mail1" exists now: a second copy stores nothing.
    const std::string before = profile_.read("MailAccount.dat");
    EXPECT_FALSE(CopyAccount("Mail"));
    EXPECT_EQ(profile_.read("MailAccount.dat"), before);
    EXPECT_FALSE(CopyAccount("Nobody"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mail", "Mail1"}));
}

} // namespace
} // namespace zora
