/*
 * Takes the account list through loading, look-up, storing, deleting and renaming, and checks both
 * the list in memory and the bytes of "MailAccount.dat" under UserFolder. The tests write a file
 * of account blocks, load it into the global AccountList and then call functions that work on that
 * list. A change is saved as well, so tests compare the list with the file or load again to see
 * what was written. Blocks differ in length, so one is found by walking over those before it, and
 * a damaged block stops the walk.
 */
#include "core/core_globals.h"
#include "core/errors.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_list.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Joined;
using test::Members;
using test::SampleAccount;
using test::WorkAccount;
using test::WorkBlock;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The helpers read through the look-up functions and so show AccountList in memory. A test that
// wants to know what reached the file has to call LoadAccountList first.
class AccountListTest : public test::AccountTest {
protected:
    // The accounts as "MailAccount.dat", loaded.
    void Load(const std::vector<TMailAccount>& accounts) {
        std::vector<std::vector<std::string>> blocks;
        for (const auto& a : accounts)
            blocks.push_back(AccountBlockLines(a));
        WriteAccountFile(Joined(blocks));
        // The helper returns nothing because ASSERT_EQ can only leave a void function. An empty
        // string from LoadAccountList means that no damage was found.
        ASSERT_EQ(LoadAccountList(), "");
    }

    // Gives NoAccountName for an index without an account, since a failed look-up writes that into
    // the name.
    static std::string NameAt(int index) {
        TMailAccount a;
        GetAccountByIndex(index, a);
        return a.Name;
    }

    static std::string DisplayNameOf(const std::string& name) {
        TMailAccount a;
        GetAccountByName(name, a);
        return a.DisplayName;
    }

    // Lists the names in file order, duplicates included. With no accounts the high index is -1
    // and the loop never starts.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i <= AccountHighIndex(); ++i)
            names.push_back(NameAt(i));
        return names;
    }
};

using Lookup = std::function<void(TMailAccount&)>;

TEST_F(AccountListTest, AProfileWithoutAccountsHasNone) {
    // The pass without a file has to come first, because the second pass creates one.
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "empty file" : "no file");
        if (withFile) WriteAccountFile({});
        ASSERT_EQ(LoadAccountList(), "");
        EXPECT_EQ(AccountHighIndex(), -1);
        StringList names;
        FillAccountNames(names);
        EXPECT_EQ(names.Count(), 0u);
        EXPECT_EQ(FindAccountBlock("Work"), -1);
        const Lookup kLookups[] = {
            [](TMailAccount& a) { GetAccountByName("Work", a); },
            [](TMailAccount& a) { GetAccountByIndex(0, a); },
            [](TMailAccount& a) { GetAccountByAddress("jane@example.org", a); },
        };
        for (const auto& lookup : kLookups) {
            TMailAccount a;
            lookup(a);
            EXPECT_EQ(a.Name, NoAccountName);
        }
        EXPECT_FALSE(IsAccountInboxFolder(""));
    }
}

TEST_F(AccountListTest, TheFileIsHeldLineForLineAndStoredBackByteForByte) {
    // Without signature and IMAP folders this block is shorter than the others, so the account
    // after it is found only if the walk takes the length from the block itself.
    TMailAccount bare = SampleAccount("Bare");
    bare.Signature.clear();
    bare.ImapFolders.clear();
    TMailAccount utf8 = SampleAccount("Caf\xC3\xA9");
    // The literal is split because a hex escape takes in all hex digits that follow: the "be" of
    // "ber" would be read as part of the escape.
    utf8.Password = "\xC3\xBC"
                    "ber pass";
    const std::vector<std::string> lines =
        Joined({WorkBlock(), AccountBlockLines(bare), AccountBlockLines(utf8)});
    WriteAccountFile(lines);
    const std::string original = AccountFileBytes();

    ASSERT_EQ(LoadAccountList(), "");
    EXPECT_EQ(AccountList.Text(), original);
    ASSERT_EQ(AccountHighIndex(), 2);
    std::vector<TMailAccount> read(3);
    for (int i = 0; i < 3; ++i)
        GetAccountByIndex(i, read[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(Members(read[0]) == Members(WorkAccount()));
    EXPECT_TRUE(Members(read[1]) == Members(bare));
    EXPECT_TRUE(Members(read[2]) == Members(utf8));

    // Storing the accounts one by one into an empty list and another folder has to rebuild the
    // same file. The list is cleared first, so nothing of the loaded text can be reused.
    test::TempDir other;
    UserFolder = other.path() + "/";
    AccountList.Clear();
    for (const auto& a : read)
        StoreAccount(a);
    EXPECT_EQ(other.read("MailAccount.dat"), original);
}

TEST_F(AccountListTest, LookUpsFindTheFirstMatchingBlock) {
    TMailAccount accented = SampleAccount("Accented");
    accented.Address = "\xC3\xA9lan@example.org"; // "élan"
    Load({SampleAccount("Alpha"), SampleAccount("Beta"), accented});
    // Names match byte for byte, while addresses ignore case for ASCII letters only. The capital
    // "É" is C3 89 and "é" is C3 A9, so the accented capital finds nothing, although "LAN" matches
    // "lan".
    const struct {
        const char* name;
        Lookup lookup;
        const char* found;
    } kCases[] = {
        {"by name", [](TMailAccount& a) { GetAccountByName("Beta", a); }, "Beta"},
        {"by name, case differs", [](TMailAccount& a) { GetAccountByName("beta", a); }, NoAccountName},
        {"by index 0", [](TMailAccount& a) { GetAccountByIndex(0, a); }, "Alpha"},
        {"by index 2", [](TMailAccount& a) { GetAccountByIndex(2, a); }, "Accented"},
        {"by index past the end", [](TMailAccount& a) { GetAccountByIndex(3, a); }, NoAccountName},
        {"by index -1", [](TMailAccount& a) { GetAccountByIndex(-1, a); }, NoAccountName},
        {"by address", [](TMailAccount& a) { GetAccountByAddress("beta@example.org", a); }, "Beta"},
        {"by address, ASCII case differs",
         [](TMailAccount& a) { GetAccountByAddress("BETA@Example.ORG", a); }, "Beta"},
        {"by address, accent and ASCII case",
         [](TMailAccount& a) { GetAccountByAddress("\xC3\xA9LAN@EXAMPLE.org", a); }, "Accented"},
        {"by address, accented capital",
         [](TMailAccount& a) { GetAccountByAddress("\xC3\x89lan@example.org", a); }, NoAccountName},
        {"by address, none", [](TMailAccount& a) { GetAccountByAddress("nobody@example.org", a); },
         NoAccountName},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Filled before the look-up, so that a field left alone by a miss can be told from one
        // that was cleared.
        TMailAccount a = SampleAccount("Before");
        c.lookup(a);
        EXPECT_EQ(a.Name, c.found);
        if (a.Name == NoAccountName)
            EXPECT_EQ(a.DisplayName, "Before Sender") << "a miss changes only the name";
        else
            EXPECT_EQ(a.DisplayName, std::string(c.found) + " Sender");
    }
    EXPECT_EQ(FindAccountBlock("Alpha"), 0);
    EXPECT_EQ(FindAccountBlock("Beta"), 43);
    EXPECT_EQ(FindAccountBlock("beta"), -1);
}

// By byte value "Gamma" would come first, as ASCII capitals sort before small letters.
TEST_F(AccountListTest, NamesComeSortedIgnoringCase) {
    Load({SampleAccount("beta"), SampleAccount("Gamma"), SampleAccount("alpha")});
    StringList names;
    FillAccountNames(names);
    EXPECT_THAT(names.Lines(), ElementsAre("alpha", "beta", "Gamma"));
    EXPECT_TRUE(names.Sorted());
}

TEST_F(AccountListTest, FolderTestsAndFolderLookUps) {
    Load({SampleAccount("Alpha"), SampleAccount("Beta")});
    // The whole path has to match, with its case and its closing backslash, so "beta" for "Beta"
    // fails and so does an outbox path without the last backslash. The inbox is the account's own
    // top folder and has no name of its own below it.
    const struct {
        std::function<bool(const std::string&)> test;
        const char* path;
        bool expected;
    } kCases[] = {
        {IsAccountInboxFolder, "Beta\\", true},           {IsAccountInboxFolder, "Beta\\Sent\\", false},
        {IsAccountSentFolder, "Beta\\Sent\\", true},      {IsAccountSentFolder, "beta\\Sent\\", false},
        {IsAccountOutboxFolder, "Alpha\\Outbox\\", true}, {IsAccountOutboxFolder, "Alpha\\Outbox", false},
        {IsAccountSpamFolder, "Alpha\\Spam\\", true},     {IsAccountSpamFolder, "Alpha\\Deleted\\", false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.test(c.path), c.expected) << c.path;

    // The second argument comes back when no account has the name, and a name that differs only in
    // case counts as unknown.
    EXPECT_EQ(GetAccountSpamFolder("Beta", "Spam\\"), "Beta\\Spam\\");
    EXPECT_EQ(GetAccountSpamFolder("Nobody", "Spam\\"), "Spam\\");
    EXPECT_EQ(GetAccountInboxFolder("Alpha", "Inbox\\"), "Alpha\\");
    EXPECT_EQ(GetAccountInboxFolder("alpha", "Inbox\\"), "Inbox\\");
}

TEST_F(AccountListTest, StoringAppendsAndMovesAnEditedAccountToTheEnd) {
    Load({SampleAccount("Alpha"), SampleAccount("Beta")});
    TMailAccount edited = SampleAccount("Alpha");
    edited.DisplayName = "Edited";
    // The old block is dropped and the new one appended, so Alpha, Beta becomes Beta, Alpha. An
    // account's index is therefore not stable across a store.
    StoreAccount(edited);
    EXPECT_THAT(Names(), ElementsAre("Beta", "Alpha"));
    EXPECT_EQ(DisplayNameOf("Alpha"), "Edited");
    StoreAccount(SampleAccount("Gamma"));
    EXPECT_THAT(Names(), ElementsAre("Beta", "Alpha", "Gamma"));
    EXPECT_EQ(AccountFileBytes(), AccountList.Text());

    DeleteAccountBlock("Alpha");
    EXPECT_THAT(Names(), ElementsAre("Beta", "Gamma"));
    DeleteAccountBlock("Nobody");
    EXPECT_THAT(Names(), ElementsAre("Beta", "Gamma"));
    // Loading again shows that the deletion is in the file and not just in memory.
    ASSERT_EQ(LoadAccountList(), "");
    EXPECT_THAT(Names(), ElementsAre("Beta", "Gamma"));
}

TEST_F(AccountListTest, WithTwoBlocksOfOneNameTheFirstCounts) {
    TMailAccount first = SampleAccount("Dup");
    first.DisplayName = "first";
    TMailAccount second = SampleAccount("Dup");
    second.DisplayName = "second";
    second.Signature = {"x", "y", "z"};
    // Look-up, store and delete all act on the first block of a name. From first, Other, second
    // the store makes Other, second, stored; the delete then takes second away, and only after
    // that does a look-up find the stored version.
    Load({first, SampleAccount("Other"), second});
    EXPECT_EQ(DisplayNameOf("Dup"), "first");
    EXPECT_EQ(FindAccountBlock("Dup"), 0);

    TMailAccount stored = SampleAccount("Dup");
    stored.DisplayName = "stored";
    StoreAccount(stored); // replaces the first, appends at the end
    EXPECT_THAT(Names(), ElementsAre("Other", "Dup", "Dup"));
    EXPECT_EQ(DisplayNameOf("Dup"), "second");
    DeleteAccountBlock("Dup");
    EXPECT_THAT(Names(), ElementsAre("Other", "Dup"));
    EXPECT_EQ(DisplayNameOf("Dup"), "stored");
}

TEST_F(AccountListTest, AFolderRenameReachesEverySpecialFolderOfEveryAccount) {
    // Pointers to members let one loop set and check the six folder fields that a rename has to
    // reach.
    std::string TMailAccount::*const kFolders[] = {&TMailAccount::IncomingFolder, &TMailAccount::DraftsFolder,
                                                   &TMailAccount::SentFolder,     &TMailAccount::ToSendFolder,
                                                   &TMailAccount::DeletedFolder,  &TMailAccount::SpamFolder};
    TMailAccount alpha = SampleAccount("Alpha");
    TMailAccount beta = SampleAccount("Beta");
    for (auto folder : kFolders) {
        alpha.*folder = "Old\\";
        beta.*folder = "Old\\";
    }
    beta.SentFolder = "Old\\Sub\\"; // below the folder, not the folder
    beta.SpamFolder = "old\\";      // another folder
    beta.ImapFolders = {"Old\\"};   // not a folder line
    beta.ReplyToAddress = "Old\\";
    Load({alpha, beta});

    // A field changes only if it equals the old path as a whole, so a subfolder keeps the path
    // with the old parent.
    RenameFolderInAccounts("Old\\", "New\\");
    ASSERT_EQ(LoadAccountList(), ""); // from the saved file
    TMailAccount a, b;
    GetAccountByName("Alpha", a);
    GetAccountByName("Beta", b);
    for (auto folder : kFolders)
        EXPECT_EQ(a.*folder, "New\\");
    // Beta's fields are checked one by one because SentFolder and SpamFolder hold other paths and
    // must stay as they were.
    EXPECT_EQ(b.IncomingFolder, "New\\");
    EXPECT_EQ(b.DraftsFolder, "New\\");
    EXPECT_EQ(b.ToSendFolder, "New\\");
    EXPECT_EQ(b.DeletedFolder, "New\\");
    EXPECT_EQ(b.SentFolder, "Old\\Sub\\");
    EXPECT_EQ(b.SpamFolder, "old\\");
    EXPECT_EQ(b.ImapFolders, std::vector<std::string>{"Old\\"});
    EXPECT_EQ(b.ReplyToAddress, "Old\\");
}

TEST_F(AccountListTest, ADamagedFileGivesTheAccountsBeforeTheDamageAndIsNeverWrittenOver) {
    const std::vector<std::string> sound = WorkBlock();
    std::vector<std::string> lines = Joined({sound, AccountBlockLines(SampleAccount("Cut"))});
    lines.resize(lines.size() - 1); // the last IMAP folder is missing
    WriteAccountFile(lines);
    const std::string original = AccountFileBytes();

    const std::string damage = LoadAccountList();
    EXPECT_THAT(damage, HasSubstr("\"MailAccount.dat\" is damaged: the account at line 44 ends at "
                                  "line 85, inside its IMAP folders (account block 2)."));
    EXPECT_THAT(damage, HasSubstr("goes on with the accounts before it (1)"));
    // Only the whole blocks before the damage enter the list, and no line of the cut one does.
    EXPECT_EQ(AccountList.Lines(), sound);
    EXPECT_EQ(DisplayNameOf("Work"), "Jane Doe");
    EXPECT_EQ(AccountHighIndex(), 0);
    EXPECT_EQ(DisplayNameOf("Nobody"), "") << "a look-up past the accounts finds none";

    // Changes to an account before the damage are refused too, since saving the shortened list
    // would drop the cut block from the file.
    const struct {
        const char* name;
        std::function<void()> action;
    } kChanges[] = {
        {"store", [] { StoreAccount(SampleAccount("New")); }},
        {"store of an account before the damage", [] { StoreAccount(WorkAccount()); }},
        {"delete", [] { DeleteAccountBlock("Work"); }},
        {"rename", [] { RenameFolderInAccounts("Work\\", "Job\\"); }},
    };
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.name);
        // A try block instead of EXPECT_THROW gives access to the message, which must name the
        // damaged block. ADD_FAILURE is reached only when the action throws nothing.
        try {
            c.action();
            ADD_FAILURE() << "saved over the damaged file";
        } catch (const AccountFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("(account block 2)"));
        }
        EXPECT_EQ(AccountList.Lines(), sound);
        EXPECT_EQ(AccountFileBytes(), original);
    }

    WriteAccountFile(sound); // mended by hand
    // No load comes between the mending and this store, so the refusal must not outlast the damage
    // in the file.
    StoreAccount(SampleAccount("New"));
    ASSERT_EQ(LoadAccountList(), "");
    EXPECT_THAT(Names(), ElementsAre("Work", "New"));
}

TEST_F(AccountListTest, AListWithADamagedBlockInMemoryChangesNothing) {
    Load({SampleAccount("Alpha")});
    const std::string original = AccountFileBytes();
    // The word stands on a line where the block needs a number, so even counting the accounts
    // throws.
    AccountList[38] = "many";
    // Copied after the damage is put in: the failed store must leave the list exactly so, neither
    // mended nor extended.
    const std::vector<std::string> damaged = AccountList.Lines();
    EXPECT_THROW(AccountHighIndex(), AccountFileError);
    EXPECT_THROW(StoreAccount(SampleAccount("New")), AccountFileError);
    EXPECT_EQ(AccountList.Lines(), damaged);
    EXPECT_EQ(AccountFileBytes(), original);
}

TEST_F(AccountListTest, ANumberThatIsNoNumberIsReportedAtLoad) {
    std::vector<std::string> lines = Joined({WorkBlock(), WorkBlock()});
    lines[43 + 22] = "IMAP";
    WriteAccountFile(lines);
    EXPECT_THAT(LoadAccountList(), HasSubstr("line 66 should hold a number"));
}

TEST_F(AccountListTest, EmptyLinesAfterTheLastBlockAreNoAccount) {
    std::vector<std::string> lines = WorkBlock();
    lines.insert(lines.end(), {"", "", ""});
    WriteAccountFile(lines);
    ASSERT_EQ(LoadAccountList(), "");
    EXPECT_EQ(AccountHighIndex(), 0);
    StoreAccount(SampleAccount("Next")); // lands right after the last block, where a walk finds it
    ASSERT_EQ(LoadAccountList(), "");
    EXPECT_THAT(Names(), ElementsAre("Work", "Next"));
    // The count is 86 and not 89, as the three empty lines are kept neither between the blocks nor
    // after them.
    EXPECT_EQ(AccountList.Count(), 43u + 43u);
}

TEST_F(AccountListTest, AFailedSaveLeavesTheListAsItWas) {
    Load({SampleAccount("Alpha")});
    const std::string before = AccountList.Text();
    // Changed only after the list is loaded. The path now leads to a folder that was never made,
    // so writing the file fails.
    UserFolder = profile_.path() + "/missing/";
    const std::function<void()> kChanges[] = {
        [] { StoreAccount(SampleAccount("Beta")); },
        [] { DeleteAccountBlock("Alpha"); },
        [] { RenameFolderInAccounts("Alpha\\", "New\\"); },
    };
    // The changes run one after another on the same list, each expecting the untouched text, so a
    // change may show in memory only if its save succeeds.
    for (const auto& change : kChanges) {
        EXPECT_THROW(change(), FileError);
        EXPECT_EQ(AccountList.Text(), before);
    }
}

} // namespace
} // namespace zora
