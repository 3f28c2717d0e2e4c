/*
 * Runs LoadDatabase on profile folders written to disk and checks which steps ran, what the user
 * was told and what state the stores were left in. A test writes "Setup.ini" and mails as needed,
 * sets TypedPassword where a password matters, then calls LoadDatabase with loaders that only log
 * their names and a UI that only records. Results are read partly from the fixture and partly from
 * globals such as LoginPassword, MailHeadList and MailFileStream, which LoadDatabase itself must
 * set. The expected order is four early loaders, the password, the optional store check, the
 * address and template loaders, the mail store, then the last two loaders.
 */
#include "core/core_globals.h"
#include "core/password_verifier.h"
#include "core/string_list.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/profile_loading.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Stands in for the user interface: it keeps messages in the order shown and turns a request to
// end the program into a flag, so the test carries on and can look at both.
class RecordingUi : public LoadDatabaseUi {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Terminate() override { terminated = true; }
    std::vector<std::string> messages;
    bool terminated = false;
};

class ProfileLoadingTest : public test::StoreTest {
protected:
    // Every loader notes its name when it runs; `failing` throws instead.
    ProfileLoaders Loaders(const std::string& failing = "") {
        ProfileLoaders l;
        // The hooks run after Loaders() has returned, so `failing` and `name` are captured by
        // copy; a reference would dangle.
        auto note = [this, failing](std::string name) {
            return [this, failing, name] {
                // Noted before the throw, so a failing step still counts as run: with
                // "MailAccounts" failing, `ran` holds one name.
                ran.push_back(name);
                if (name == failing) throw std::runtime_error("damaged " + name);
                if (name == "CheckMailFile") {
                    // Sampled while the check runs, because afterwards the index and stream are
                    // open whether or not the check could use them.
                    checkSawIndex = MailHeadLoaded && MailHeadList.Count() > 0 && MailFileStream.IsOpen();
                }
            };
        };
        using Member = std::function<void()> ProfileLoaders::*;
        const std::vector<std::pair<const char*, Member>> members{
            {"MailAccounts", &ProfileLoaders::MailAccounts},
            {"Actions", &ProfileLoaders::Actions},
            {"Calendar", &ProfileLoaders::Calendar},
            {"ReceiptAddresses", &ProfileLoaders::ReceiptAddresses},
            {"CheckMailFile", &ProfileLoaders::CheckMailFile},
            {"Contacts", &ProfileLoaders::Contacts},
            {"Addresses", &ProfileLoaders::Addresses},
            {"Templates", &ProfileLoaders::Templates},
            {"Bayes", &ProfileLoaders::Bayes},
            {"CountProgramStart", &ProfileLoaders::CountProgramStart}};
        for (const auto& [name, member] : members)
            l.*member = note(name);
        return l;
    }

    // A "Setup.ini" of `count` lines with the given password verifier and store-check line.
    void WriteSetup(std::size_t count, const std::string& verifier, const std::string& scan = "False") {
        std::vector<std::string> lines(count, "x");
        // Each value is written only if its line exists: 25 lines end at index 24 and so hold no
        // verifier, while 26 are just enough.
        if (count > 19) lines[19] = scan;
        if (count > 25) lines[25] = verifier;
        profile_.write("Setup.ini", StringList(lines).Text());
    }

    // Files mails under `key` and leaves the store closed, as at logout.
    std::vector<std::string> FileMails(const std::string& key, int count) {
        UseKey(key);
        LoadMailHeadList();
        OpenMailFileStream();
        std::vector<std::string> texts;
        for (int n = 0; n < count; ++n) {
            // Each text has its own length, from no body for mail 0 to 1200 bytes for mail 4, so a
            // wrong offset or size would show up in the text read back.
            texts.push_back("Subject: mail " + std::to_string(n) + "\r\n\r\n" + std::string(300 * n, 'b'));
            TMailFile m;
            m.Id = "id" + std::to_string(n);
            AppendToMailStore(m, texts.back());
            AddMailRecord(m, true);
        }
        // Index, stream and password are all dropped, so whatever a test finds open later was
        // opened by LoadDatabase and not left over from here.
        ClearMailHeadList();
        MailFileStream.Close();
        LoginPassword.clear();
        return texts;
    }

    // Maps each path to its content, with a fixed mark for folders, so comparing two snapshots
    // reveals files added, removed or altered.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(profile_.path()))
            files[e.path().string()] = e.is_regular_file()
                                           ? profile_.read(e.path().lexically_relative(profile_.path()))
                                           : std::string("<folder>");
        return files;
    }

    std::vector<std::string> ran;
    bool checkSawIndex = false;
};

// The steps of an undisturbed load, in running order. CheckMailFile is left out because it runs
// only when "Setup.ini" asks for it.
const std::vector<std::string> AllSteps{"MailAccounts",     "Actions",  "Calendar",
                                        "ReceiptAddresses", "Contacts", "Addresses",
                                        "Templates",        "Bayes",    "CountProgramStart"};

TEST_F(ProfileLoadingTest, ANewProfileLoadsEverythingWithoutPasswordOrStoreCheck) {
    TypedPassword = "typed but unused";
    RecordingUi ui;
    LoadDatabase(Loaders(), ui);
    EXPECT_EQ(ran, AllSteps);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.terminated);
    EXPECT_EQ(LoginPassword, "");
    EXPECT_TRUE(std::filesystem::is_directory(profile_.file("temp")));
    EXPECT_EQ(profile_.read("Mail.dat"), "");
    EXPECT_TRUE(MailHeadLoaded);
    EXPECT_TRUE(MailFileStream.IsOpen());

    // Unhooked loaders do nothing.
    LoadDatabase(ProfileLoaders{}, ui);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProfileLoadingTest, AWrongPasswordEndsTheStartAndWritesNothing) {
    FileMails("right", 3);
    WriteSetup(40, MakePasswordVerifier("right"), "True");
    // Made beforehand so that a "temp" folder created by the loading cannot make the two snapshots
    // differ.
    std::filesystem::create_directory(profile_.file("temp"));
    const auto before = Snapshot();

    TypedPassword = "wrong";
    RecordingUi ui;
    LoadDatabase(Loaders(), ui);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Wrong password"});
    EXPECT_TRUE(ui.terminated);
    EXPECT_EQ(LoginPassword, ExitMarker);
    // The store check is switched on here, yet missing from this list: nothing past the password
    // may touch the store.
    EXPECT_EQ(ran, (std::vector<std::string>{"MailAccounts", "Actions", "Calendar", "ReceiptAddresses"}));
    EXPECT_FALSE(MailHeadLoaded);
    EXPECT_FALSE(MailFileStream.IsOpen());
    TMailFile m;
    EXPECT_THROW(AddMailRecord(m, true), StoreError);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProfileLoadingTest, TheRightPasswordOpensAScrambledStoreWithEveryMail) {
    const std::vector<std::string> texts = FileMails("p\xC3\xA4ss", 5);
    WriteSetup(162, MakePasswordVerifier("p\xC3\xA4ss"));
    TypedPassword = "p\xC3\xA4ss";
    RecordingUi ui;
    LoadDatabase(Loaders(), ui);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(LoginPassword, "p\xC3\xA4ss");
    std::vector<std::string> read;
    for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos; r = MailHeadList.NextRecord(r)) {
        TMailFile m;
        ReadMailHeadRecord(m, r);
        // The index gives the mail filed last first, so inserting at the front restores the filing
        // order of `texts`.
        read.insert(read.begin(), ReadFromMailStore(m));
    }
    EXPECT_EQ(read, texts);
}

TEST_F(ProfileLoadingTest, OnlyALongEnoughSetupWithAVerifierHasAPassword) {
    struct Case {
        const char* name;
        std::size_t lines;
        std::string verifier;
        bool hasPassword;
    };
    for (const Case& c :
         {Case{"TwentyFiveLines", 25, MakePasswordVerifier("pw"), false},
          Case{"EmptyVerifier", 30, "", false}, Case{"Verifier", 26, MakePasswordVerifier("pw"), true}}) {
        SCOPED_TRACE(c.name);
        WriteSetup(c.lines, c.verifier);
        TypedPassword = "pw";
        RecordingUi ui;
        LoadDatabase(Loaders(), ui);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(LoginPassword, c.hasPassword ? "pw" : "");
    }
}

TEST_F(ProfileLoadingTest, TheStoreCheckRunsOnlyForExactlyTrue) {
    FileMails("", 2);
    for (const char* scan : {"True", "true", "False"}) {
        SCOPED_TRACE(scan);
        WriteSetup(30, "", scan);
        // The fixture lives through the whole loop, so notes from the previous round must go or
        // "True" would make the later rounds look checked too.
        ran.clear();
        checkSawIndex = false;
        RecordingUi ui;
        LoadDatabase(Loaders(), ui);
        const bool checked = std::find(ran.begin(), ran.end(), "CheckMailFile") != ran.end();
        EXPECT_EQ(checked, std::string(scan) == "True");
        EXPECT_EQ(checkSawIndex, checked);
        EXPECT_TRUE(ui.messages.empty());
        // The two mails take 48 entries together, so Count() is not a number of mails. A reload
        // that appended instead of replacing would give 96.
        EXPECT_EQ(MailHeadList.Count(), 48u); // loaded again after the check
    }
}

TEST_F(ProfileLoadingTest, AFailingStepIsNamedAndEndsTheLoadingExceptForSetup) {
    struct Case {
        const char* name;
        std::string failing;
        std::size_t setupLines;
        std::vector<std::string> messages;
        std::size_t stepsRun;
        std::string lastRun;
    };
    // A failing loader ends the load, but a short "Setup.ini" or a failed store check is only
    // reported. Both late cases reach 7 steps differently: "LateStep" has 30 setup lines, so the
    // check runs and Addresses is seventh; "LateStepAndShortSetup" has 5, so there is no check and
    // Templates is seventh. Its messages also show that the "Setup.ini" failure is reported last.
    const std::vector<Case> cases{
        {"EarlyStep", "MailAccounts", 30, {"Failure at MailAccount.dat"}, 1, "MailAccounts"},
        {"ShortSetup", "", 10, {"Failure at Setup.ini"}, AllSteps.size(), "CountProgramStart"},
        {"FailingStoreCheck",
         "CheckMailFile",
         30,
         {"Failure at checking the database"},
         AllSteps.size() + 1,
         "CountProgramStart"},
        {"LateStep", "Addresses", 30, {"Failure at Address.dat"}, 7, "Addresses"},
        {"LateStepAndShortSetup",
         "Templates",
         5,
         {"Failure at Template.dat", "Failure at Setup.ini"},
         7,
         "Templates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetup(c.setupLines, "", "True");
        ran.clear();
        RecordingUi ui;
        LoadDatabase(Loaders(c.failing), ui);
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_FALSE(ui.terminated);
        EXPECT_EQ(ran.size(), c.stepsRun);
        EXPECT_EQ(ran.back(), c.lastRun);
    }
}

TEST_F(ProfileLoadingTest, TheStoresOwnListsComeFromItsFilesNeverFromTheLastProfile) {
    profile_.write("FolderSettings.dat", "Inbox\\\r\n-1\r\n-1\r\n\r\nFalse\r\nFalse\r\nTrue\r\nTrue\r\n");
    profile_.write("ServerDel.dat", "Acc\r\nU1\r\nAcc\r\n");
    profile_.write("UnRead.dat", "S\r\nF\r\n45000\r\nI\r\n");
    RecordingUi ui;
    LoadDatabase(Loaders(), ui);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(FolderSettingsList.Count(), 8u);
    EXPECT_TRUE(ServerDelList.Empty()) << "an odd list is damaged";
    EXPECT_EQ(UnreadList.Lines(), (std::vector<std::string>{"S", "F", "45000", "I"}));

    // The next profile's folder settings cannot be read: its loading stops,
    // and none of the lists still holds the last profile's lines.
    ServerDelList.Add("Acc");
    // Completes a pair, so the list is not odd and can only end up empty by being cleared.
    ServerDelList.Add("U1");
    std::filesystem::remove(profile_.file("FolderSettings.dat"));
    // A folder holding an entry takes the file's name, which makes reading it fail instead of
    // finding it missing.
    std::filesystem::create_directories(profile_.file("FolderSettings.dat/x"));
    LoadDatabase(Loaders(), ui);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Failure at FolderSettings.dat"});
    EXPECT_TRUE(FolderSettingsList.Empty());
    EXPECT_TRUE(ServerDelList.Empty());
    // "UnRead.dat" still has its four lines on disk, so an empty list means it was cleared and not
    // read again.
    EXPECT_TRUE(UnreadList.Empty());
}

// A profile with a password whose "Setup.ini" went missing would open the
// scrambled store with no key: it is refused, and nothing is changed.
TEST_F(ProfileLoadingTest, AScrambledStoreWithoutItsPasswordIsNotOpened) {
    FileMails("secret", 2);
    const auto before = Snapshot();
    RecordingUi ui;
    LoadDatabase(Loaders(), ui);
    // An ASSERT, since the next line indexes the first message and must not run without one.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("cannot be read with this password"), std::string::npos);
    // The refusal comes when the mail store is opened, after Templates and before Bayes.
    EXPECT_EQ(ran.back(), "Templates");
    EXPECT_FALSE(MailFileStream.IsOpen());
    TMailFile m;
    EXPECT_THROW(AppendToMailStore(m, "x"), StoreError);
    EXPECT_THROW(AddMailRecord(m, true), StoreError);
    auto after = Snapshot();
    // "temp" may be created before the refusal and is the one difference allowed. The key has to
    // be spelled as Snapshot() builds it, or nothing is erased.
    after.erase(profile_.path() + "/temp");
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace zora
