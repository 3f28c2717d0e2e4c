// What the per-account menus list, and the account summary of a failure report.
#include "tests/transfer/account_fixture.h"
#include "transfer/account_list.h"
#include "transfer/account_menu_lists.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using AccountMenuListsTest = test::AccountTest;

// Both lists are sorted ignoring case, but apart from each other, so the same position can mean
// different accounts: "Alpha" is first among the names, while the first address belongs to "Zoo".
TEST_F(AccountMenuListsTest, NamesAndAddressesAreSortedEachOnItsOwn) {
    struct Given {
        const char* name;
        const char* address;
        int protocol;
        std::vector<std::string> folders;
    };
    // The stored order is sorted neither by name nor by address, so file order in ImapAccounts can
    // be told from sorting. Protocol 1 is what brings an account into that list.
    const Given given[] = {
        {"work", "Zed@example.org", 1, {"INBOX", "Lists/Qt"}},
        {"Zoo", "amy@example.org", 0, {}},
        {"Alpha", "bob@example.org", 1, {}},
    };
    for (const Given& g : given) {
        TMailAccount a = test::SampleAccount(g.name);
        a.Address = g.address;
        a.Protocol = g.protocol;
        a.ImapFolders = g.folders;
        StoreAccount(a);
    }
    const AccountMenuLists lists = CollectAccountMenuLists();
    EXPECT_EQ(lists.Names, (std::vector<std::string>{"Alpha", "work", "Zoo"}));
    EXPECT_EQ(lists.Addresses,
              (std::vector<std::string>{"amy@example.org", "bob@example.org", "Zed@example.org"}));
    ASSERT_EQ(lists.ImapAccounts.size(), 2u); // in file order, also one without mailboxes
    EXPECT_EQ(lists.ImapAccounts[0].Account, "work");
    EXPECT_EQ(lists.ImapAccounts[0].Folders, (std::vector<std::string>{"INBOX", "Lists/Qt"}));
    EXPECT_EQ(lists.ImapAccounts[1].Account, "Alpha");
    EXPECT_TRUE(lists.ImapAccounts[1].Folders.empty());
}

TEST_F(AccountMenuListsTest, TheSummaryCountsAndNamesWhatTheAccountsAre) {
    EXPECT_TRUE(CollectAccountMenuLists().Names.empty());
    EXPECT_EQ(AccountSummary(), "0");

    TMailAccount pop = test::SampleAccount("Pop");
    pop.Protocol = 0;
    pop.AutoCheck = true;
    pop.SavePassword = false;
    StoreAccount(pop);
    EXPECT_EQ(AccountSummary(), "1 Pop3 Auto-Checkmail without pwd");

    struct Step {
        const char* name;
        int protocol;
        bool autoCheck, savePassword;
        const char* summary;
    };
    // Removed so that the steps count up from an empty list.
    DeleteAccountBlock("Pop");
    // Each step adds to the accounts stored before it. Protocols are named once and in a fixed
    // order, whatever the order of storing. The closing words need one account that both checks by
    // itself and saves no password: "Dav" has only the first and "Imap" only the second, so they
    // appear with "Auto".
    const Step steps[] = {
        {"Dav", 2, true, true, "1 WebDav"},
        {"Imap", 1, false, false, "2 IMAP WebDav"},
        {"Pop", 0, true, true, "3 Pop3 IMAP WebDav"},
        {"Auto", 1, true, false, "4 Pop3 IMAP WebDav Auto-Checkmail without pwd"},
    };
    for (const Step& s : steps) {
        TMailAccount a = test::SampleAccount(s.name);
        a.Protocol = s.protocol;
        a.AutoCheck = s.autoCheck;
        a.SavePassword = s.savePassword;
        StoreAccount(a);
        EXPECT_EQ(AccountSummary(), s.summary);
    }
}

} // namespace
} // namespace zora
