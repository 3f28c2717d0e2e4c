/*
 * Loads, edits and saves Setup.ini in temporary folders and compares the result with what the
 * file's lines say; a line's index decides its meaning. A Profile supplies the user folder, the
 * program folder and a FakeWindows that answers what loading asks and records the calls. Load()
 * leaves its result in the process-wide settings store, which the tests read with CurrentSettings
 * and which SaveSettings writes out. A check on the store therefore sees the latest load or
 * change, whichever profile made it.
 */
#include "core/errors.h"
#include "core/keyed_scrambler.h"
#include "core/password_verifier.h"
#include "core/scrambler_keys.h"
#include "core/setup_ini.h"
#include "core/string_list.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Answers for the window side of loading, and a record of what was asked.
class FakeWindows : public SettingsWindows {
public:
    // Tahoma, the first-start font, is left out on purpose: a test that needs it has to insert it.
    std::set<std::string> fonts = {"DejaVu Sans"};
    // An empty optional stands for a chooser the user cancelled.
    std::optional<std::string> backgroundChoice = "back.jpg";
    std::optional<std::string> vcardChoice = "me.vcf";
    bool soundThrows = false;
    std::vector<std::string> calls;
    std::vector<std::string> soundsOpened;
    // Runs inside the first-start dialog call, so a test can change the settings at the moment a
    // user would.
    std::function<void()> duringFirstStartOptions;

    bool FontInstalled(const std::string& name) override { return fonts.count(name) > 0; }
    bool OpenSound(const std::string& path) override {
        // Throws before anything is recorded. Loading has to catch this and carry on without a
        // sound.
        if (soundThrows) throw std::runtime_error("no audio device");
        // Keeps the bare file name, because the folder in front of it is a temporary one that
        // differs from run to run.
        soundsOpened.push_back(std::filesystem::path(path).filename().string());
        return true;
    }
    std::optional<std::string> ChooseSettingFile(SettingFile file) override {
        calls.push_back(file == SettingFile::BackgroundImage ? "choose picture" : "choose vcard");
        return file == SettingFile::BackgroundImage ? backgroundChoice : vcardChoice;
    }
    void ShowTips() override { calls.push_back("tips"); }
    void ShowFirstStartOptions() override {
        calls.push_back("options");
        if (duringFirstStartOptions) duringFirstStartOptions();
    }
    void ShowAccountWizardIfNoAccounts() override { calls.push_back("wizard"); }
    void ApplySettings(const Settings&) override { calls.push_back("apply"); }
};

// Ends each line with CRLF, the last one included, so the result can be compared with a saved file
// byte for byte.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

// Every line away from its first-start value, in the file's own encodings.
std::vector<std::string> AllLinesChanged() {
    // clang-format off
    std::vector<std::string> l = {
        "False", "True", "False", "7", "False", "False", "False", "False", "True", "DejaVu Sans",  // 0-9
        "255", "11", "True", "True", "Deutsch", "False", "True", "True",                           // 10-17
        "J\xC3\xBCrgen's account",                                                               // 18, UTF-8
        "False", "True", "True", "Dial-up Caf\xE9", "False", "True",                             // 19-24, 22 ANSI
        "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$" + std::string(64, 'a'),           // 25
        "True", "False", "True", "", "Liberation Serif", "True", "ding.wav", "", "5", "False",   // 26-35
        "/usr/bin/xdg-open", "True", "False", "False", "True", "True", "55", "True", "3", "False", // 36-45
        "False", "True", "False", "False", "False", "2", "False", "True", "True", "5",           // 46-55
        "False", "10", "False", "True", "True", "True", "True", "False", "True", "True",         // 56-65
        "True", "True", "True", "True", "2", "1", "back.jpg", "me.vcf", "False", "35", "1",      // 66-76
        // 77-96: colours, a system colour among them
        "255", "65280", "128", "-2147483643", "8421504", "12632256", "32768", "8388736", "4210752", "16711680",
        "33023", "65535", "16776960", "8388608", "255", "32896", "10526880", "15780518", "42495", "8454143",
        "F", // 97: new messages bold is the one toggle on at a first start
    };
    for (int line = 98; line <= 136; ++line) l.push_back("T");
    const std::vector<std::string> tail = {
        "False", EncodeKeyed(ScramblerKeys().OptionsPasswordKey, "sesame \xC3\xA9"), "True", "True", "True", // 137-141
        "255", "65280", "-2147483633", "0", "80", "True", "True", "60", "400", "12",          // 142-151
        "True", "True", "True", "15", "True", "72", "True", "/opt/browser/bin/browser",        // 152-159
        "--new-window [%URL%]", "True",                                                        // 160-161
    };
    // clang-format on
    l.insert(l.end(), tail.begin(), tail.end());
    return l;
}

// A profile folder and a program folder with the files the changed lines name.
struct Profile {
    test::TempDir user;
    test::TempDir program;
    FakeWindows windows;

    Profile() {
        program.write("ding.wav", "RIFF");
        program.write("sound.wav", "RIFF");
        program.write("Languages/Deutsch.txt", "");
    }
    void WriteSetup(const std::vector<std::string>& lines) const { user.write("Setup.ini", Join(lines)); }
    SettingsLoad Load() { return LoadSettings(user.path(), program.path(), windows); }
    std::string Saved() const { return user.read("Setup.ini"); }
};

TEST(SetupIni, EveryLineSurvivesARoundTrip) {
    Profile p;
    const auto lines = AllLinesChanged();
    // Positions carry the meaning, so one entry too many or too few above would shift the lines
    // after it and make later checks misleading.
    ASSERT_EQ(lines.size(), 162u);
    p.WriteSetup(lines);
    // -1 means that loading reached the end; any other value is the index of the line where it
    // stopped.
    EXPECT_EQ(p.Load().stoppedAtLine, -1);

    const auto s = CurrentSettings();
    EXPECT_FALSE(s->OnlineMode);
    EXPECT_EQ(s->AutoCheckInterval, "7");
    EXPECT_EQ(s->AutoCheckSeconds, 420);
    EXPECT_EQ(s->UiFontName, "DejaVu Sans");
    EXPECT_EQ(s->DefaultAccountName, "J\xC3\xBCrgen's account");
    EXPECT_EQ(s->DialConnectionName, "Dial-up Caf\xC3\xA9"); // ANSI in the file, UTF-8 in the store
    EXPECT_EQ(s->SoundFileName, "ding.wav");
    EXPECT_TRUE(s->SoundLoaded);
    EXPECT_EQ(s->CurrentLayout, 3);
    EXPECT_EQ(s->ListColorReadMessageBack, -2147483643); // line 80
    EXPECT_FALSE(s->ListStyleNewMessage1);
    EXPECT_TRUE(s->ListStyleReadMessage1);       // line 99
    EXPECT_TRUE(s->ListStyleHighestPriority3);   // line 123
    EXPECT_TRUE(s->ListStyleLowestPriority4);    // line 136
    EXPECT_EQ(s->TickerBackColor2, -2147483633); // line 144 comes before line 145
    EXPECT_EQ(s->TickerBackColor, 0);
    EXPECT_TRUE(s->OptionsPasswordEnabled);
    EXPECT_EQ(s->OptionsPassword, "sesame \xC3\xA9");
    EXPECT_EQ(s->BackgroundImageFile, "back.jpg");
    EXPECT_EQ(p.windows.soundsOpened, std::vector<std::string>{"ding.wav"});

    // Saving takes its values from the store, not from the file, so equal bytes show that each
    // line was both understood and written back. The second load and save show that the result is
    // stable.
    SaveSettings(p.user.path());
    const std::string first = p.Saved();
    EXPECT_EQ(first, Join(lines));
    p.Load();
    SaveSettings(p.user.path());
    EXPECT_EQ(p.Saved(), first);
}

TEST(SetupIni, LoadingStoresFirstAndThenAppliesOnce) {
    Profile p;
    auto lines = AllLinesChanged();
    lines[39] = "True";
    p.WriteSetup(lines);
    p.Load();
    // The choosers come before "apply" because their answers are part of the settings being
    // applied; the tips wait until that is done.
    EXPECT_EQ(p.windows.calls, (std::vector<std::string>{"choose picture", "choose vcard", "apply", "tips"}));
}

TEST(SetupIni, FirstStartWritesTheFirstStartValues) {
    // clang-format off
    std::vector<std::string> expected = {
        "False", "False", "False", "3", "True", "True", "True", "True", "False", "Tahoma", "0", "8",   // 0-11
        "False", "False", "English", "True", "False", "False", "", "True", "False", "False", "",       // 12-22
        "True", "False", "", "False", "False", "False", "", "", "False", "sound.wav", "", "0", "False", // 23-35
        "", "False", "True", "True", "False", "False", "70", "False", "10", "True", "True", "False",  // 36-47
        "True", "True", "True", "0", "True", "False", "False", "2", "True", "8", "True", "False",      // 48-59
        "False", "False", "False", "True", "False", "False", "False", "False", "False", "False", "0", // 60-70
        "0", "", "", "True", "20", "0",                                                                // 71-76
    };
    for (int c = 0; c < 10; ++c) {
        expected.push_back("0");        // text: black
        expected.push_back("16777215"); // background: white
    }
    expected.push_back("T");
    for (int line = 98; line <= 136; ++line) expected.push_back("F");
    const std::vector<std::string> tail = {
        "True", "", "False", "False", "False", "16777215", "16777215", "8388608", "8388608", "45", // 137-146
        "False", "False", "50", "300", "8", "False", "False", "False", "10", "False", "76",        // 147-157
        "False", "", "", "False",                                                                  // 158-161
    };
    // clang-format on
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_EQ(expected.size(), 162u);

    for (const bool tahoma : {true, false}) {
        Profile p;
        if (tahoma) p.windows.fonts.insert("Tahoma");
        auto want = expected;
        // A first-start font that is not installed is saved as an empty name, not as Tahoma.
        if (!tahoma) want[9] = "";
        const SettingsLoad result = p.Load();
        EXPECT_TRUE(result.firstStart);
        // Nothing in this test calls SaveSettings: a first start writes the file by itself.
        EXPECT_EQ(p.Saved(), Join(want)) << "Tahoma installed: " << tahoma;
        // The options dialog comes before "apply", so choices made there take effect at once. The
        // account wizard comes last.
        EXPECT_EQ(p.windows.calls, (std::vector<std::string>{"options", "apply", "tips", "wizard"}));
        EXPECT_TRUE(CurrentSettings()->SoundLoaded);
    }
}

TEST(SetupIni, FirstStartSavesTheLanguageChosenInTheDialog) {
    Profile p;
    p.windows.duringFirstStartOptions = [] {
        ChangeSettings([](Settings& s) { s.LanguageName = "Deutsch"; });
    };
    p.Load();
    // Holds only if loading saves after the dialog has closed. The line breaks on both sides make
    // the search match a whole line.
    EXPECT_NE(p.Saved().find("\r\nDeutsch\r\n"), std::string::npos);
}

TEST(SetupIni, OnlyTheExactTextIsTrue) {
    struct Case {
        const char* text;
        bool flag;   // line 4, first-start true
        bool toggle; // line 97, first-start on
    };
    const Case cases[] = {
        {"True", true, false}, {"true", false, false}, {"TRUE", false, false}, {"True ", false, false},
        {"1", false, false},   {"", false, false},     {"T", false, true},     {"t", false, false},
    };
    for (const auto& c : cases) {
        Profile p;
        auto lines = AllLinesChanged();
        lines[4] = c.text;
        lines[97] = c.text;
        p.WriteSetup(lines);
        p.Load();
        EXPECT_EQ(CurrentSettings()->NotifyShowIcon, c.flag) << '"' << c.text << '"';
        EXPECT_EQ(CurrentSettings()->ListStyleNewMessage1, c.toggle) << '"' << c.text << '"';
    }
}

TEST(SetupIni, ABadOrMissingLineStopsTheLoadingThere) {
    // Untouched first-start values, against which the cases check fields that loading never
    // reached.
    const Settings first;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        // For a file that is too short this is the first missing index, so 100 lines (0 to 99)
        // give 100.
        int stoppedAt;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"100 lines", [](auto& l) { l.resize(100); }, 100,
         [&](const Settings& s) {
             EXPECT_EQ(s.ListColorLowestPriorityBack, 8454143); // line 96
             EXPECT_TRUE(s.ListStyleReadMessage1);              // line 99
             EXPECT_FALSE(s.ListStyleOlder5Days2);              // line 104, past the end
         }},
        {"line 3 not a number", [](auto& l) { l[3] = "abc"; }, 3,
         [&](const Settings& s) {
             EXPECT_EQ(s.AutoCheckInterval, "abc"); // the field shows the text
             EXPECT_EQ(s.NotifyShowIcon, first.NotifyShowIcon);
             EXPECT_EQ(s.EditorMoreStylingDefault, true); // line 1 came before
         }},
        {"line 3 a fraction", [](auto& l) { l[3] = "1.5"; }, -1,
         [](const Settings& s) { EXPECT_EQ(s.AutoCheckSeconds, 90); }},
        {"line 10 not a colour", [](auto& l) { l[10] = "clRed"; }, -1,
         [&](const Settings& s) {
             EXPECT_EQ(s.EditorBackgroundColor, first.EditorBackgroundColor);
             EXPECT_EQ(s.UiFontSize, 11);
         }},
        {"line 34 with blanks", [](auto& l) { l[34] = " 5"; }, 34,
         [](const Settings& s) { EXPECT_EQ(s.MarkUnreadDelay, " 5"); }},
        {"line 42 not a number", [](auto& l) { l[42] = "high"; }, 42,
         [&](const Settings& s) {
             // The failed line changes nothing itself, and the fields after it keep their
             // first-start values.
             EXPECT_EQ(s.SpamLevel, first.SpamLevel);
             EXPECT_TRUE(s.AutoUnzipAttachments); // line 41
             EXPECT_EQ(s.UseProxy, first.UseProxy);
         }},
        {"line 157 not a number", [](auto& l) { l[157] = "wide"; }, 157,
         [&](const Settings& s) { EXPECT_EQ(s.UseCustomBrowser, first.UseCustomBrowser); }},
        {"out of range",
         [](auto& l) {
             l[70] = "9";
             l[44] = "0";
         },
         -1,
         [](const Settings& s) {
             EXPECT_EQ(s.ReceiptMode, 2);
             EXPECT_EQ(s.CurrentLayout, 1);
         }},
        {"line 18 comes after line 20", [](auto& l) { l.resize(20); }, 20,
         [&](const Settings& s) {
             EXPECT_EQ(s.DefaultAccountName, "");
             EXPECT_TRUE(s.ShowAllAsHtml); // line 12
         }},
    };
    for (const auto& c : cases) {
        Profile p;
        auto lines = AllLinesChanged();
        c.edit(lines);
        p.WriteSetup(lines);
        const std::string before = p.Saved();
        EXPECT_EQ(p.Load().stoppedAtLine, c.stoppedAt) << c.name;
        c.check(*CurrentSettings());
        EXPECT_EQ(p.Saved(), before) << c.name << ": loading never rewrites the file";
        // What was read before the stop is still applied.
        EXPECT_EQ(p.windows.calls.back(), "apply") << c.name;
    }
}

TEST(SetupIni, NothingOfThePreviousProfileSurvives) {
    Profile a;
    a.WriteSetup(AllLinesChanged());
    a.Load();
    ASSERT_TRUE(CurrentSettings()->OptionsPasswordEnabled);

    // A short file: everything it lacks is at its first-start value.
    Profile b;
    auto lines = AllLinesChanged();
    lines.resize(26);
    lines[25] = "";
    b.WriteSetup(lines);
    b.Load();
    const Settings first;
    const auto s = CurrentSettings();
    EXPECT_FALSE(s->OptionsPasswordEnabled);
    EXPECT_EQ(s->OptionsPassword, "");
    EXPECT_EQ(s->CustomBrowserPath, "");
    EXPECT_EQ(s->UseBackgroundImage, first.UseBackgroundImage);
    EXPECT_EQ(s->BackgroundImageFile, "");
    EXPECT_EQ(s->UserPasswordLine, "");
    EXPECT_EQ(s->DefaultAccountName, "J\xC3\xBCrgen's account"); // line 18 is in b's file

    // No file at all after another profile: a first start from scratch.
    a.Load();
    // This profile has no Setup.ini, and the store was just filled again from the first one, so
    // there are old values that a first start must clear.
    Profile c;
    c.Load();
    EXPECT_EQ(CurrentSettings()->DefaultAccountName, "");
    EXPECT_EQ(CurrentSettings()->ListColorNewMessageFont, ColorBlack);
    EXPECT_EQ(c.Saved().find("sesame"), std::string::npos);
}

TEST(SetupIni, PasswordVerifierIsKeptAsRead) {
    Profile p;
    auto lines = AllLinesChanged();
    const std::string verifier = MakePasswordVerifier("open sesame");
    // A verifier made anew would carry another salt, so the saved file can only match if the text
    // itself was kept.
    lines[25] = verifier;
    p.WriteSetup(lines);
    p.Load();
    SaveSettings(p.user.path());
    EXPECT_EQ(p.Saved(), Join(lines));
    EXPECT_TRUE(CheckPasswordVerifier(CurrentSettings()->UserPasswordLine, "open sesame"));

    // A file of 25 lines has no password line, and then none is written.
    lines.resize(25);
    p.WriteSetup(lines);
    p.Load();
    SaveSettings(p.user.path());
    StringList saved;
    saved.LoadFromFile(p.user.file("Setup.ini"));
    // The line is still written, but empty, because leaving it out would move the lines that
    // follow.
    EXPECT_EQ(saved[25], "");
}

TEST(SetupIni, WrittenLinesFollowTheirHolders) {
    // EncodeSetupLines works on a plain Settings value, so this part needs neither the store nor a
    // file.
    Settings s;
    s.OptionsPasswordEnabled = false;
    s.OptionsPassword = "typed but not protected";
    s.LanguageName = "";
    s.MainWindowMaximized = true;
    s.CurrentFolder = "\\Inbox\\";
    auto lines = EncodeSetupLines(s);
    // The password text is still in the settings, but with protection switched off it does not go
    // into the file.
    EXPECT_EQ(lines[138], "");
    // An empty language name is written as English, so the line is not left blank.
    EXPECT_EQ(lines[14], "English");
    EXPECT_EQ(lines[35], "True");
    EXPECT_EQ(lines[33], "");

    s.OptionsPasswordEnabled = true;
    lines = EncodeSetupLines(s);
    EXPECT_NE(lines[138], s.OptionsPassword); // never in the clear
    // Decoding with the same key has to give the password back, since loading depends on it.
    EXPECT_EQ(DecodeKeyed(ScramblerKeys().OptionsPasswordKey, lines[138]), s.OptionsPassword);

    // An empty line 138 leaves the options unprotected; line 35 is never read.
    Profile p;
    auto file = AllLinesChanged();
    file[138] = "";
    file[35] = "True";
    p.WriteSetup(file);
    p.Load();
    EXPECT_FALSE(CurrentSettings()->OptionsPasswordEnabled);
    EXPECT_FALSE(CurrentSettings()->MainWindowMaximized);
}

TEST(SetupIni, ListedValuesAreTakenOnlyWhenTheListHasThem) {
    struct Case {
        const char* name;
        // Receives the profile as well as the lines, so a case can also change files on disk or
        // the answers of the fake windows.
        std::function<void(std::vector<std::string>&, Profile&)> setup;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"font not installed", [](auto& l, auto&) { l[9] = "Comic Sans"; },
         [](const Settings& s) { EXPECT_EQ(s.UiFontName, ""); }},
        {"text size off the list", [](auto& l, auto&) { l[55] = "8"; },
         [](const Settings& s) { EXPECT_EQ(s.ComposeTextSize, "2"); }},
        {"sound with a folder part", [](auto& l, auto&) { l[32] = "C:\\Sounds\\ding.wav"; },
         [](const Settings& s) {
             // A backslash does not separate folders for std::filesystem on POSIX systems, so
             // loading has to cut off the Windows folder part itself.
             EXPECT_EQ(s.SoundFileName, "ding.wav");
             EXPECT_TRUE(s.SoundLoaded);
         }},
        {"sound that is missing", [](auto& l, auto&) { l[32] = "gone.wav"; },
         [](const Settings& s) {
             EXPECT_EQ(s.SoundFileName, "sound.wav");
             EXPECT_TRUE(s.SoundLoaded);
         }},
        {"sound outside the program folder",
         [](auto& l, auto& p) {
             p.user.write("outside.wav", "RIFF");
             // Builds a path that climbs out of the program folder to a file that really exists in
             // the user folder, given that both folders share a parent.
             l[32] = "../" + std::filesystem::path(p.user.path()).filename().string() + "/outside.wav";
             // With the fallback gone too, SoundLoaded can only become true if the outside file is
             // opened, which must not happen.
             std::filesystem::remove(p.program.file("sound.wav"));
         },
         [](const Settings& s) {
             EXPECT_EQ(s.SoundFileName, "sound.wav");
             EXPECT_FALSE(s.SoundLoaded);
         }},
        {"sound that cannot be opened", [](auto&, auto& p) { p.windows.soundThrows = true; },
         [](const Settings& s) { EXPECT_FALSE(s.SoundLoaded); }},
        {"picture chooser cancelled", [](auto&, auto& p) { p.windows.backgroundChoice.reset(); },
         [](const Settings& s) {
             // Cancelling switches off only the setting that asked; the vCard got its own answer
             // and stays on.
             EXPECT_FALSE(s.UseBackgroundImage);
             EXPECT_TRUE(s.AttachVCard);
         }},
    };
    for (const auto& c : cases) {
        Profile p;
        auto lines = AllLinesChanged();
        // Has to run before WriteSetup, which puts the edited lines into the file, and before
        // Load, which looks for the sounds.
        c.setup(lines, p);
        p.WriteSetup(lines);
        EXPECT_EQ(p.Load().stoppedAtLine, -1) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*CurrentSettings());
    }
}

TEST(SetupIni, AFailedSaveReportsAndKeepsTheOldFile) {
    Profile p;
    EXPECT_THROW(SaveSettings(p.user.file("missing")), FileError);
    // A folder of that name can be neither written to nor replaced by a regular file, so the save
    // must fail and leave it there.
    std::filesystem::create_directory(p.user.file("Setup.ini"));
    EXPECT_THROW(SaveSettings(p.user.path()), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(p.user.file("Setup.ini")));
}

TEST(SetupIni, AnInterruptedSaveLeavesTheOldOrTheNewFile) {
    Profile p;
    Settings a, b;
    b.CustomBrowserPath = std::string(20000, 'b'); // a file long enough to be caught half written
    const std::string bytesA = Join(EncodeSetupLines(a)), bytesB = Join(EncodeSetupLines(b));
    p.user.write("Setup.ini", bytesA);
    // The delay before the kill varies by round to hit different moments of a save: 300
    // microseconds in round 0, 697 in round 1, 4270 in round 10, then 667 in round 11 as the
    // remainder wraps.
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        // Must come before the kill below: a failed fork returns -1, and kill with -1 signals
        // every process this user may reach.
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end until it is killed. It starts with b because the file
            // already holds a, so the first save changes it.
            for (bool useB = true;; useB = !useB) {
                // SaveSettings writes what the store holds, hence the publish first. After the
                // fork the child has its own copy of the store, and the parent's stays as it was.
                PublishSettings(useB ? b : a);
                SaveSettings(p.user.path());
            }
        }
        ::usleep(static_cast<useconds_t>(300 + (round * 397) % 4000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read only after waitpid, when the child is gone and nothing can still be writing.
        const std::string now = p.Saved();
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
    }
}

} // namespace
} // namespace zora
