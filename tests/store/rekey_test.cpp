// The profile password's re-keying: every mail, index line and contact
// reads back under the new password; a busy profile, a full disk and a
// damaged index change nothing; and a re-keying killed at any moment leaves
// the profile readable under the old password or the new one.

#include "addressbook/contact_record.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/password_verifier.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "core/string_list.h"
#include "core/user_profiles.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/profile_loading.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/store_password.h"
#include "store/store_rekeying.h"
#include "tests/store/crash_mail.h"
#include "tests/store/spawned_writer.h"
#include "tests/store/store_fixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Mails are numbered 0 to 39, and the two rules below pick their special cases from that number.
// 13 mails get a display copy (1, 4, ... 37), five become tombstones (5, 12, 19, 26, 33), and mail
// 19 is both.
constexpr int kMails = 40;
// Ten characters in 13 bytes: one takes two bytes and one takes three, so a key handled by
// characters instead of bytes would show up here.
constexpr const char* kUtf8Password = "p\xC3\xA4sswort \xE2\x82\xAC";

bool HasDisplayCopy(int n) {
    return n % 3 == 1;
}
bool IsTombstone(int n) {
    return n % 7 == 5;
}

// The contact depends on n alone, so the reading side can build it again and compare instead of
// keeping a copy. The note is 100 times one letter, 'a' for contact 0 up to 'e' for contact 4.
ContactRecord SampleContact(int n) {
    ContactRecord c;
    SetContactField(c, ContactField::Name, "Contact " + std::to_string(n));
    SetContactField(c, ContactField::Mail, "c" + std::to_string(n) + "@example.org");
    SetContactField(c, ContactField::Note, std::string(100, static_cast<char>('a' + n % 26)));
    SetContactField(c, ContactField::City, "K\xC3\xB6ln ~{}");
    // A byte outside the named fields, different for each contact, so the raw part of a record is
    // filled as well.
    c.Reserved[3] = static_cast<char>(n);
    return c;
}

// The record as the index keeps it, positions left out (a re-keying moves them).
std::string WithoutPositions(TMailFile m) {
    // The record comes in by value: the caller's copy keeps its positions, which
    // ExpectProfileReadsUnder still needs to read the texts after this call.
    m.StartPos = m.EndPos = m.FullBlocks = m.LastBlockLen = m.ViewStartPos = m.ViewFullBlocks = 0;
    m.ViewLastBlockLen = 0;
    return test::Describe(m);
}

// BuildProfile leaves a finished profile on disk with nothing open, and LogIn opens it as the
// running session. ExpectProfileReadsUnder loads the index and opens the body file itself, so a
// test that holds a session must clear the index and close the stream before calling it.
class RekeyTest : public test::StoreTest {
protected:
    // A profile under the key: mails with and without display copies,
    // attachment names, tombstones, contacts and a "Setup.ini" whose line 25
    // is the verifier.
    void BuildProfile(const std::string& key, const std::string& verifier) {
        UseKey(key);
        LoadMailHeadList();
        OpenMailFileStream();
        for (int n = 0; n < kMails; ++n) {
            TMailFile m = test::FolderMail("\\Inbox\\", n);
            AppendToMailStore(m, test::CrashMailText(n));
            if (HasDisplayCopy(n)) {
                // The display copy is stored as a text of its own through a scratch record. Only
                // its position goes into the View fields, so m's own position still points at the
                // full text.
                TMailFile d;
                AppendToMailStore(d, test::CrashDisplayText(n));
                m.ViewStartPos = d.StartPos;
                m.ViewFullBlocks = d.FullBlocks;
                m.ViewLastBlockLen = d.LastBlockLen;
                m.Attachments = {"a" + std::to_string(n) + ".pdf", "\xC3\xA9t\xC3\xA9.txt"};
            }
            // The text was appended above already, so a tombstone here keeps a position in the
            // body file although its mail is gone.
            if (IsTombstone(n)) {
                m.Deleted = true;
                m.Folder.clear();
            }
            AddMailRecord(m, false);
        }
        SafeSaveMailHead();
        // Taken from the index in record order, so the later comparison also notices a lost,
        // doubled or reordered record.
        expected_.clear();
        for (const TMailFile& m : test::IndexRecords())
            expected_.push_back(WithoutPositions(m));
        ClearMailHeadList();
        MailFileStream.Close();

        // The file is five records of kContactRecordSize bytes end to end, without a header;
        // contact n starts at n * kContactRecordSize.
        std::string contacts;
        for (int n = 0; n < 5; ++n)
            contacts += EncodeContactRecord(SampleContact(n), ContactKeyFor(key));
        WriteStringToFile(contacts, profile_.file("Contact.dat"));
        Settings settings;
        settings.UserPasswordLine = verifier;
        PublishSettings(settings);
        SaveSettings(UserFolder);
    }

    // Every mail, index record and contact of the profile read back from the
    // disk under the key, as a login would.
    void ExpectProfileReadsUnder(const std::string& key) {
        UseKey(key);
        // An index under another key throws StoreKeyError. The ASSERT leaves only this helper, not
        // the test that called it, which is why the kill loop below checks for failures itself.
        ASSERT_NO_THROW(LoadMailHeadList());
        OpenMailFileStream();
        std::vector<std::string> records;
        for (const std::size_t r : MailHeadList.Records()) {
            TMailFile m;
            ASSERT_NO_THROW(ReadMailHeadRecord(m, r));
            records.push_back(WithoutPositions(m));
            const int n = std::stoi(m.Id);
            // A tombstone is checked through its record only; its text is not read back.
            if (m.Deleted) continue;
            EXPECT_EQ(ReadFromMailStore(m), test::CrashMailText(n)) << "mail " << n;
            // A mail without a display copy of its own must give its full text here, not an empty
            // string.
            EXPECT_EQ(ReadDisplayCopy(m),
                      HasDisplayCopy(n) ? test::CrashDisplayText(n) : test::CrashMailText(n))
                << "mail " << n;
        }
        EXPECT_EQ(records, expected_);
        ClearMailHeadList();
        MailFileStream.Close();

        const std::string stored = ReadFileToString(profile_.file("Contact.dat"));
        // Has to hold before the loop: with a shorter file, substr could start beyond the end and
        // throw.
        ASSERT_EQ(stored.size(), 5 * kContactRecordSize);
        // Each view runs on to the end of the file, and the decoder takes the one record at its
        // front.
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(DecodeContactRecord(std::string_view(stored).substr(n * kContactRecordSize),
                                          ContactKeyFor(key)),
                      SampleContact(n))
                << "contact " << n;
        // Searches for ".rekey" anywhere in the name, so leftovers with a further suffix, such as
        // "Contact.dat.rekey.new-Ab12Cd", are found too.
        for (const auto& entry : std::filesystem::directory_iterator(profile_.path()))
            EXPECT_EQ(entry.path().filename().string().find(".rekey"), std::string::npos) << entry.path();
        EXPECT_FALSE(std::filesystem::exists(profile_.file(kRekeyMarkName)));
    }

    std::string PasswordLine() { return ReadPasswordLine(UserFolder).value_or("<none>"); }

    // The running session as the login leaves it.
    void LogIn(const std::string& key) {
        UseKey(key);
        LoadMailHeadList();
        OpenMailFileStream();
    }

    // Set once by BuildProfile and compared after every re-keying, since a change of key may alter
    // positions but nothing else in a record.
    std::vector<std::string> expected_;
};

// The steps build on each other: no password to "k", "k" to the UTF-8 one, then back to none. Each
// starts in the session the step before left open under its key.
TEST_F(RekeyTest, SetChangeAndRemoveKeepEveryMailAndContact) {
    BuildProfile("", "");
    LogIn("");
    struct Step {
        bool box;
        std::string password;
        PasswordOutcome outcome;
        std::string key; // in force afterwards
    };
    const std::vector<Step> steps{{true, "k", PasswordOutcome::Set, "k"},
                                  {true, kUtf8Password, PasswordOutcome::Set, kUtf8Password},
                                  {false, "", PasswordOutcome::Removed, ""}};
    std::string previous;
    for (const Step& step : steps) {
        SCOPED_TRACE("to \"" + step.key + "\"");
        const PasswordChange change = SetStorePassword(step.box, step.password);
        ASSERT_EQ(change.Outcome, step.outcome) << change.Error;
        EXPECT_EQ(LoginPassword, step.key);
        // The published settings and the file must agree; otherwise the next saving of the
        // settings would put the old verifier back beside files under the new key.
        EXPECT_EQ(CurrentSettings()->UserPasswordLine, PasswordLine());
        if (step.key.empty())
            EXPECT_EQ(PasswordLine(), "");
        else
            EXPECT_TRUE(CheckPasswordVerifier(PasswordLine(), step.key));
        // The session goes on under the new key, and a new login finds the same.
        EXPECT_EQ(MailHeadList.Records().size(), static_cast<std::size_t>(kMails));
        ClearMailHeadList();
        MailFileStream.Close();
        ExpectProfileReadsUnder(step.key);
        // The first step tries the empty key on an index now under "k", the second tries "k" on
        // the UTF-8 one. The load has to throw, because an index read under both keys would mean
        // it was never re-encrypted.
        UseKey(previous);
        EXPECT_THROW(LoadMailHeadList(), StoreKeyError) << "the old key still reads the index";
        previous = step.key;
        LogIn(step.key);
    }
}

TEST_F(RekeyTest, NothingToRekeyOnlySavesTheSettings) {
    BuildProfile("", "");
    LogIn("");
    std::filesystem::remove(profile_.file("Setup.ini"));
    EXPECT_EQ(SetStorePassword(true, "").Outcome, PasswordOutcome::Unchanged);
    EXPECT_EQ(SetStorePassword(false, "ignored").Outcome, PasswordOutcome::Unchanged);
    EXPECT_EQ(PasswordLine(), "");
    ClearMailHeadList();
    MailFileStream.Close();
    ExpectProfileReadsUnder("");
}

TEST_F(RekeyTest, RefusedWhileAWorkerRuns) {
    BuildProfile("", "");
    LogIn("");
    {
        // The token counts as a running worker for as long as it lives. The inner block ends it
        // right after the refused call.
        const WorkerToken check;
        EXPECT_EQ(SetStorePassword(true, "k").Outcome, PasswordOutcome::Busy);
    }
    EXPECT_EQ(LoginPassword, "");
    ClearMailHeadList();
    MailFileStream.Close();
    ExpectProfileReadsUnder("");
}

// A lowered file size limit stands in for the full disk. The session must survive the failure too:
// same key, same index, and a body file that can still be read.
TEST_F(RekeyTest, AFullDiskChangesNothing) {
    const std::string verifier = MakePasswordVerifier("old");
    BuildProfile("old", verifier);
    LogIn("old");
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the re-keying can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered below; the hard limit stays, so the old value can be put back
    // without special rights.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Every file but the body file still fits: the re-keying stops at its new copy.
    const rlimit tight{static_cast<rlim_t>(MailFileStream.Size() / 2), old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const PasswordChange change = SetStorePassword(true, "new");
    // Put back before any check, as a failed ASSERT would otherwise leave the limit on the whole
    // test process.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

    EXPECT_EQ(change.Outcome, PasswordOutcome::Failed);
    EXPECT_NE(change.Error.find("Mail.dat"), std::string::npos) << change.Error;
    EXPECT_EQ(LoginPassword, "old");
    EXPECT_EQ(PasswordLine(), verifier);
    EXPECT_EQ(MailHeadList.Records().size(), static_cast<std::size_t>(kMails))
        << "the session lost its index";
    TMailFile first;
    ReadMailHeadRecord(first, MailHeadList.FirstRecord());
    EXPECT_EQ(ReadFromMailStore(first), test::CrashMailText(std::stoi(first.Id)))
        << "the session lost its body file";
    ClearMailHeadList();
    MailFileStream.Close();
    ExpectProfileReadsUnder("old");
}

TEST_F(RekeyTest, ADamagedIndexIsRefusedWhole) {
    BuildProfile("", "");
    StringList index;
    index.LoadFromFile(profile_.file("MailHead.dat"));
    index[24 + 9] = "not a position"; // the second record's start
    index.SaveToFile(profile_.file("MailHead.dat"));
    const std::string before = ReadFileToString(profile_.file("MailHead.dat"));
    try {
        // Called directly and without a session, so the StoreError itself arrives here and not a
        // PasswordOutcome.
        RekeyStoreFiles(UserFolder, "", "k", "v", {});
        FAIL() << "a damaged index was re-keyed";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("line 34"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileToString(profile_.file("MailHead.dat")), before);
    for (const auto& entry : std::filesystem::directory_iterator(profile_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".rekey"), std::string::npos) << entry.path();
}

// Collects what the login would show. Terminate does nothing, so a refused login ends in a failed
// check with its messages instead of ending the test program.
class SilentLoadUi : public LoadDatabaseUi {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Terminate() override {}
    std::vector<std::string> messages;
};

TEST_F(RekeyTest, TheLoginFinishesACommittedChangeAndDropsAnUncommittedOne) {
    BuildProfile("", "");
    const std::string verifier = MakePasswordVerifier("k");
    // Everything written beside and the mark saved, no file renamed yet: the
    // state a crash right after the commit leaves.
    WriteRekeyedStore(UserFolder, "", "k", profile_.file("MailHead.dat.rekey"),
                      profile_.file("Mail.dat.rekey"));
    // The contacts, like the settings below, are converted here by hand, since WriteRekeyedStore
    // is given only the index and the body file to write.
    WriteStringToFile(RekeyContactRecords(ReadFileToString(profile_.file("Contact.dat")), ContactKeyFor(""),
                                          ContactKeyFor("k")),
                      profile_.file("Contact.dat.rekey"));
    StringList setup;
    setup.LoadFromFile(profile_.file("Setup.ini"));
    setup[25] = verifier;
    setup.SaveToFile(profile_.file("Setup.ini.rekey"));
    // The mark holds a heading, the new verifier and the final names of the files to swap, one per
    // line. It is written last because it is the commit: with it the new files count, without it
    // the old ones.
    WriteStringToFile("zora-rekey 1\r\n" + verifier +
                          "\r\nMailHead.dat\r\nMail.dat\r\nContact.dat\r\nSetup.ini\r\n",
                      profile_.file(kRekeyMarkName));
    // Only the login finishes it: a new change now would take the wrong old key.
    EXPECT_THROW(RekeyStoreFiles(UserFolder, "", "x", "v", {}), StoreError);
    // The refused call must leave the waiting files alone, as the login still needs them to finish
    // the first change.
    EXPECT_TRUE(std::filesystem::exists(profile_.file("Mail.dat.rekey")));
    // The new password is typed while the files under their final names are still the old ones, so
    // the login must finish the swap for "k" to fit.
    TypedPassword = "k";
    SilentLoadUi ui;
    LoadDatabase({}, ui);
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
    EXPECT_EQ(LoginPassword, "k");
    EXPECT_EQ(MailHeadList.Records().size(), static_cast<std::size_t>(kMails));
    ClearMailHeadList();
    MailFileStream.Close();
    ExpectProfileReadsUnder("k");

    // Without the mark the new files are half made: they go, the old ones stay.
    WriteStringToFile("half", profile_.file("Mail.dat.rekey"));
    // A file still under a temporary name, so the clean-up has to catch more than names that end
    // in ".rekey".
    WriteStringToFile("half", profile_.file("Contact.dat.rekey.new-Ab12Cd"));
    TypedPassword = "k";
    LoadDatabase({}, ui);
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
    ClearMailHeadList();
    MailFileStream.Close();
    ExpectProfileReadsUnder("k");
}

// Starts the writer and returns once it is about to re-key.
pid_t StartWriter(const std::string& folder, const std::string& oldKey, const std::string& newKey,
                  const std::string& verifier) {
    // The writer reports ready after it has converted the contacts and just before
    // RekeyStoreFiles, so the delay before a kill runs over the re-keying and not over the
    // program's start.
    return test::StartSpawnedWriter(REKEY_CRASH_WRITER, {folder, oldKey, newKey, verifier});
}

TEST_F(RekeyTest, AKillAtAnyMomentLeavesTheOldOrTheNewKeyEverywhere) {
    // Used in a ring, so the kills also hit the changes from and to the empty key.
    const std::vector<std::string> keys{"", "k", kUtf8Password};
    std::vector<std::string> verifiers;
    for (const std::string& key : keys)
        verifiers.push_back(MakePasswordVerifier(key));
    BuildProfile(keys[0], verifiers[0]);
    std::size_t current = 0;

    // One undisturbed run tells how long a re-keying takes here.
    const auto started = std::chrono::steady_clock::now();
    {
        const pid_t pid = StartWriter(UserFolder, keys[0], keys[1], verifiers[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto whole = std::chrono::steady_clock::now() - started;
    current = 1;
    ExpectProfileReadsUnder(keys[current]);

    constexpr int Kills = 200;
    int underOld = 0, underNew = 0;
    // The counter hides the system call of the same name, which is why the loop writes ::kill.
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const std::size_t next = (current + 1) % keys.size();
        const pid_t pid = StartWriter(UserFolder, keys[current], keys[next], verifiers[next]);
        // The delays grow evenly from 0 to just under 1.3 times the undisturbed run. If that took
        // 20 ms, kill 100 comes after 13 ms, and from kill 154 on the delay is longer than the
        // whole run.
        std::this_thread::sleep_for(whole * 13 / 10 * kill / Kills);
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waits until the writer is really gone, so nothing writes to the folder during the
        // clean-up. A writer that had already ended is still unreaped here, so its pid cannot
        // belong to another process.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Does the login's part: it completes a change whose mark was saved and drops one without.
        ASSERT_NO_THROW(FinishStoreRekeying(UserFolder));
        const std::string line = PasswordLine();
        ASSERT_TRUE(line == verifiers[current] || line == verifiers[next]) << "line 25 is neither verifier";
        if (line == verifiers[next]) {
            current = next;
            ++underNew;
        } else {
            ++underOld;
        }
        ExpectProfileReadsUnder(keys[current]);
        // Ends the loop at the first failure, since the next round would build on a profile that
        // is already broken.
        if (HasFatalFailure() || HasFailure()) return;
    }
    // The kills landed before, during and after the change.
    EXPECT_GT(underOld, Kills / 20);
    // More than 10 of the 200 kills must fall on each side; otherwise the delays missed the change
    // and the test proved little.
    EXPECT_GT(underNew, Kills / 20);
}

} // namespace
} // namespace zora
