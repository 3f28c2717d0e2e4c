// A writer that files mails and saves the index in a loop is killed at
// random moments; after each kill the profile must load, and every mail whose
// record is in the loaded index must read back byte for byte.

#include "core/core_globals.h"
#include "store/body_store.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/store_rewrite.h"
#include "tests/store/crash_mail.h"
#include "tests/store/spawned_writer.h"
#include "tests/store/store_fixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Starts the writer and returns once it has opened the store.
pid_t StartWriter(const std::string& folder, long firstMail, const std::string& key,
                  const std::string& mode = "file") {
    return test::StartSpawnedWriter(STORE_CRASH_WRITER, {folder, std::to_string(firstMail), key, mode});
}

class CrashTest : public test::StoreTest {};

TEST_F(CrashTest, EveryMailTheIndexHoldsSurvivesAKill) {
    constexpr int Kills = 200, KillsPerProfile = 25;
    std::mt19937 rng(20240607);
    std::size_t committed = 0, filed = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        const std::string key = (kill / KillsPerProfile) % 2 == 0 ? "" : "crash k\xC3\xA9y";
        if (kill % KillsPerProfile == 0) {
            for (const char* name : {"MailHead.dat", "Mail.dat"})
                std::filesystem::remove(profile_.file(name));
            committed = 0;
        }
        const pid_t pid = StartWriter(profile_.path(), 1000L * kill, key);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own at kill " << kill;

        SCOPED_TRACE("kill " + std::to_string(kill));
        UseKey(key);
        ASSERT_NO_THROW(LoadMailHeadList());
        OpenMailFileStream();
        std::size_t records = 0;
        for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos; r = MailHeadList.NextRecord(r)) {
            TMailFile m;
            ASSERT_NO_THROW(ReadMailHeadRecord(m, r));
            const long n = std::stol(m.Id);
            ASSERT_EQ(ReadFromMailStore(m), test::CrashMailText(n)) << "mail " << n;
            ASSERT_EQ(ReadDisplayCopy(m),
                      test::CrashMailHasDisplayCopy(n) ? test::CrashDisplayText(n) : test::CrashMailText(n))
                << "mail " << n;
            ++records;
        }
        EXPECT_EQ(MailHeadList.Count(), records * 24) << "a record was cut or half written";
        EXPECT_GE(records, committed) << "a saved mail was lost";
        filed += records - committed;
        committed = records;
        ClearMailHeadList();
        MailFileStream.Close();
    }
    // The kills did land while mail was being filed (about one mail a kill on
    // this machine; far fewer would mean the writer hardly ran).
    EXPECT_GT(filed, static_cast<std::size_t>(Kills / 4));
}

// The records of the index in `folder` read back whole; their mail numbers.
std::set<long> ReadBackWhole(const std::string& folder) {
    UserFolder = folder + "/";
    FinishStoreRewrite();
    LoadMailHeadList();
    OpenMailFileStream();
    std::set<long> found;
    for (const std::size_t r : MailHeadList.Records()) {
        TMailFile m;
        ReadMailHeadRecord(m, r);
        if (m.Deleted) continue;
        const long n = std::stol(m.Id);
        EXPECT_EQ(ReadFromMailStore(m), test::CrashMailText(n)) << "mail " << n;
        EXPECT_EQ(ReadDisplayCopy(m),
                  test::CrashMailHasDisplayCopy(n) ? test::CrashDisplayText(n) : test::CrashMailText(n))
            << "mail " << n;
        found.insert(n);
    }
    EXPECT_TRUE(MailHeadList.DamagedRanges().empty());
    ClearMailHeadList();
    MailFileStream.Close();
    return found;
}

// A rewrite or a backup killed at random moments: the store opens with every
// live mail, and so does a backup that holds an index.
TEST_F(CrashTest, RewritesAndBackupsSurviveAKill) {
    constexpr int Kills = 200, Mails = 80;
    std::set<long> live;
    for (long n = 1; n <= Mails; ++n) {
        TMailFile m;
        m.Id = std::to_string(n);
        m.Subject = "mail " + m.Id;
        m.Date = 40000 + static_cast<double>(n) / 7;
        m.ServerUid = n % 5 == 0 ? "" : "uid" + m.Id;
        test::CrashMessage message(n);
        LoadMailHeadList();
        OpenMailFileStream();
        StoreMessage(m, message, test::CrashMailText(n));
        AddMailRecord(m, true);
        if (n % 4 == 0)
            DeleteStoredMail(m); // tombstones with and without a UID
        else
            live.insert(n);
        ClearMailHeadList();
        MailFileStream.Close();
    }
    std::mt19937 rng(20261227);
    for (const char* mode : {"optimise", "compact", "backup"}) {
        int landed = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            SCOPED_TRACE(std::string(mode) + " kill " + std::to_string(kill));
            const pid_t pid = StartWriter(profile_.path(), 0, "", mode);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
            ASSERT_EQ(::kill(pid, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
            landed += std::filesystem::exists(profile_.file("Rewrite.ok")) ||
                      std::filesystem::exists(profile_.file("Mail.new"));
            ASSERT_EQ(ReadBackWhole(profile_.path()), live);
            if (std::string(mode) == "backup" &&
                std::filesystem::exists(profile_.file("Backup/MailHead.dat"))) {
                ASSERT_EQ(ReadBackWhole(profile_.file("Backup")), live);
            }
            UserFolder = profile_.path() + "/";
        }
        if (std::string(mode) != "backup") {
            EXPECT_GT(landed, 0) << "no kill landed inside a " << mode;
        }
    }
}

} // namespace
} // namespace zora
