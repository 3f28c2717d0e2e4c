/*
 * Tests how FillAccountDerivedLists turns the loaded account list into the global timer and folder
 * lists. The fixture writes three accounts to a file and loads them, and each test then fills the
 * lists from that state. Covered are the exact contents, a damaged account list, and the locks
 * under which two of the lists are replaced.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"

#include <chrono>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Joined;
using test::SampleAccount;
using ::testing::ElementsAre;

class DerivedListsTest : public test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // File order beta, Alpha, gamma. Alpha shares beta's outbox and temp
        // folder; gamma's outbox is Alpha's sent folder, and its temp folder
        // differs from the others only in case.
        TMailAccount beta = Account("beta", "B", 300);
        beta.ToSendFolder = "Outbox\\";
        beta.DraftsFolder = "Drafts\\";
        TMailAccount alpha = Account("Alpha", "A", -1);
        alpha.ToSendFolder = "Outbox\\";
        alpha.DraftsFolder = "Drafts\\";
        TMailAccount gamma = Account("gamma", "G", 45);
        gamma.ToSendFolder = "A\\Sent\\";
        gamma.DraftsFolder = "drafts\\";
        WriteAccountFile(
            Joined({AccountBlockLines(beta), AccountBlockLines(alpha), AccountBlockLines(gamma)}));
        // LoadAccountList returns a description of the damage, so an empty text means that the
        // file was read whole.
        ASSERT_EQ(LoadAccountList(), "");
    }

    // The folder prefix keeps the sent, deleted and spam folders of the accounts apart, so each
    // expected line can be traced to its account.
    static TMailAccount Account(const std::string& name, const std::string& folder, int interval) {
        TMailAccount a = SampleAccount(name);
        a.SentFolder = folder + "\\Sent\\";
        a.DeletedFolder = folder + "\\Deleted\\";
        a.SpamFolder = folder + "\\Spam\\";
        a.CheckInterval = interval;
        return a;
    }
};

TEST_F(DerivedListsTest, ThreeAccountsGiveTheirListsEmptiedFirst) {
    // A stale line in each list shows that the fill empties it, and the second run shows that
    // nothing doubles.
    for (StringList* list : {&AccountCheckTimers, &DeletedFoldersList, &OutgoingFoldersList, &SpamFoldersList,
                             &SendFolderPairs, &TempFoldersList})
        list->Add("left from before");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first fill" : "filled again");
        EXPECT_THAT(FillAccountDerivedLists(), ElementsAre("Alpha", "beta", "gamma"));
        // Alpha, with interval -1, gets no timer. The others take three lines each, the name and
        // the interval twice.
        EXPECT_THAT(AccountCheckTimers.Lines(), ElementsAre("beta", "300", "300", "gamma", "45", "45"));
        EXPECT_THAT(DeletedFoldersList.Lines(),
                    ElementsAre("B\\Deleted\\", "beta", "A\\Deleted\\", "Alpha", "G\\Deleted\\", "gamma"));
        EXPECT_THAT(OutgoingFoldersList.Lines(), ElementsAre("B\\Sent\\", "A\\Sent\\", "G\\Sent\\"));
        EXPECT_THAT(SpamFoldersList.Lines(), ElementsAre("B\\Spam\\", "A\\Spam\\", "G\\Spam\\"));
        EXPECT_THAT(SendFolderPairs.Lines(), ElementsAre("Outbox\\", "B\\Sent\\", "A\\Sent\\", "G\\Sent\\"));
        // Duplicates are compared with case: Alpha's "Drafts\" is dropped, gamma's "drafts\"
        // stays.
        EXPECT_THAT(TempFoldersList.Lines(), ElementsAre("Drafts\\", "drafts\\"));
    }
}

TEST_F(DerivedListsTest, ADamagedAccountListChangesNoList) {
    FillAccountDerivedLists();
    const std::vector<std::string> pairs = SendFolderPairs.Lines();
    // Damages the list in memory after a good load, so the fill itself has to notice it. The lists
    // of the earlier fill must survive whole: the same pairs, and two lines for each of the three
    // accounts in DeletedFoldersList.
    AccountList[43 + 38] = "many";
    EXPECT_THROW(FillAccountDerivedLists(), AccountFileError);
    EXPECT_EQ(SendFolderPairs.Lines(), pairs);
    EXPECT_EQ(DeletedFoldersList.Count(), 6u);
}

// The save, send and check threads read these lists under their locks; the
// lists must not change while one of them holds the lock.
TEST_F(DerivedListsTest, ListsReadByWorkersAreReplacedUnderTheirLocks) {
    const struct {
        const char* name;
        NamedLock* lock;
        StringList* list;
    } kGuarded[] = {
        {"SendFolderPairs", &SendFolderPairsLock, &SendFolderPairs},
        {"DeletedFoldersList", &MailHeadLock, &DeletedFoldersList},
    };
    for (const auto& g : kGuarded) {
        SCOPED_TRACE(g.name);
        // Each round starts from empty lists, so that a count of 0 below proves that the fill has
        // not written yet.
        CreateGlobalLists();
        ASSERT_EQ(LoadAccountList(), "");
        std::promise<void> holding, release;
        std::thread reader([&] {
            LockGuard guard(*g.lock);
            holding.set_value();
            release.get_future().wait();
        });
        // Without this wait the fill could take the lock before the reader does.
        holding.get_future().wait();
        // The async policy forces a thread of its own; a deferred call would report deferred
        // instead of a timeout.
        auto fill = std::async(std::launch::async, FillAccountDerivedLists);
        // Still unfinished after 200 ms means blocked on the lock. The checks up to the join are
        // EXPECT, since leaving the test with a joinable thread would end the process.
        EXPECT_EQ(fill.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        EXPECT_EQ(g.list->Count(), 0u) << "changed while a reader held the lock";
        // Must come before the join, as the reader holds the lock until it is told to let go.
        release.set_value();
        reader.join();
        fill.get();
        EXPECT_GT(g.list->Count(), 0u);
    }
}

} // namespace
} // namespace zora
