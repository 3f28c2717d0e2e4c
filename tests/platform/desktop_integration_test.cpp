// The desktop entries under a temporary HOME: quoted as the rules require
// (desktop-file-validate), made the user's defaults (xdg-mime), and run by
// xdg-open with a mailto link arriving whole.

#include "compose/mailto.h"
#include "platform/desktop_integration.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

// An expected value is the text as it stands in the entry file, where two layers of escaping meet.
// Inside double quotes a backslash goes before a quote, dollar, backtick or backslash, and then
// each backslash is doubled again as in any string value of a desktop entry. So /a"b gains two
// backslashes before the quote, and the single backslash of /a\b becomes four.
TEST(DesktopExecArgument, QuotesAndEscapesAsTheRulesRequire) {
    // A percent sign is doubled because it starts a field code in Exec, and that alone asks for no
    // quotes. An empty argument gives a pair of quotes, while a tab or line break gives an empty
    // result, so the two outcomes can be told apart.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/usr/bin/zora-mail", "/usr/bin/zora-mail"},
        {"/opt/Zora Mail/zora-mail", "\"/opt/Zora Mail/zora-mail\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/50%/x", "/50%%/x"},
        {"/a b%", "\"/a b%%\""},
        {"", "\"\""},
        {"/tab\there", ""},
        {"/line\nbreak", ""},
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(DesktopExecArgument(argument), expected) << argument;
}

// Output and exit code of a program run by argument list.
std::pair<int, std::string> RunCommand(const std::vector<std::string>& arguments) {
    // The arguments become one shell command line with stderr merged into stdout, so a tool's
    // complaints end up in the returned text.
    std::string command;
    for (const std::string& a : arguments) {
        // Inside single quotes the shell leaves everything alone but the single quote itself, so
        // that one closes the quotes, is escaped and opens them again: it's becomes 'it'\''s'.
        std::string quoted = "'";
        for (const char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += quoted + "' ";
    }
    // Test-only: the arguments are the test's own, quoted for the shell.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + "2>&1").c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 512> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    // The exit status comes from pclose alone, so it is called here by hand. release() gives up
    // the pointer first, otherwise the deleter would close the same stream a second time.
    const int status = ::pclose(pipe.release());
    // A program that did not exit normally, for instance one ended by a signal, has no exit code
    // and is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Points the desktop tools at folders below a temporary home and puts a recording script in the
// place of the mail program.
class DesktopTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below build their paths from it, and members
    // are initialised in the order of declaration.
    test::TempDir home_;
    test::ScopedEnv home{"HOME", home_.path().c_str()};
    test::ScopedEnv config{"XDG_CONFIG_HOME", (home_.path() + "/config").c_str()};
    test::ScopedEnv data{"XDG_DATA_HOME", (home_.path() + "/data").c_str()};
    // The system-wide search paths also lead below the temporary home, so entries installed on the
    // machine cannot decide a result.
    test::ScopedEnv dataDirs{"XDG_DATA_DIRS", (home_.path() + "/system").c_str()};
    test::ScopedEnv configDirs{"XDG_CONFIG_DIRS", (home_.path() + "/system-config").c_str()};
    // A folder name other than Desktop shows that the location is taken from the setting and not
    // assumed.
    test::ScopedEnv desktopDir{"XDG_DESKTOP_DIR", (home_.path() + "/Schreibtisch").c_str()};
    // The xdg tools recognise a desktop environment by variables such as this one and the three
    // after it, and would then hand the work to that desktop's own tools.
    test::ScopedEnv session{"XDG_CURRENT_DESKTOP", nullptr};
    test::ScopedEnv desktopSession{"DESKTOP_SESSION", nullptr};
    test::ScopedEnv kde{"KDE_FULL_SESSION", nullptr};
    test::ScopedEnv gnome{"GNOME_DESKTOP_SESSION_ID", nullptr};
    test::ScopedEnv display{"DISPLAY", nullptr};
    test::ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
    test::ScopedEnv browser{"BROWSER", nullptr};
    // A program whose path needs quoting; it records its arguments, one a line.
    std::string program_ = home_.path() + "/Zora Mail $HOME/zora-mail";
    // The script writes its arguments here. The file's existence is the sign that the program has
    // run.
    std::string record_ = home_.path() + "/arguments.txt";

    void SetUp() override { WriteRecorder(program_); }

    // The script writes to a .part file and renames it at the end, so a test that waits for the
    // record never reads half a list.
    void WriteRecorder(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary and is closed at the end of this statement, so the script is
        // complete before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_
                            << ".part'\nmv '" << record_ << ".part' '" << record_ << "'\n";
        ::chmod(path.c_str(), 0755);
    }

    static std::string DefaultFor(const std::string& type) {
        const auto [code, out] = RunCommand({"xdg-mime", "query", "default", type});
        // Only the first line counts. A failed query returns marked text that equals no entry
        // name, so the comparison fails and shows the tool's output.
        return code == 0 ? out.substr(0, out.find('\n')) : "<failed: " + out + ">";
    }
};

TEST_F(DesktopTest, EntriesAreValidAndTheUsersDefaults) {
    ASSERT_TRUE(RegisterMailtoHandler(program_));
    ASSERT_TRUE(RegisterFileType("eml", program_));
    // The extension may come with or without its dot and in either case. An empty or unsupported
    // one is refused below.
    ASSERT_TRUE(RegisterFileType(".VCF", program_));
    EXPECT_FALSE(RegisterFileType("", program_));
    EXPECT_FALSE(RegisterFileType(".txt", program_));
    const std::string desktop = GetSpecialFolderPath(SpecialFolder::Desktop);
    // Folder paths end in a slash, which lets the entry names be appended directly.
    EXPECT_EQ(desktop, home_.path() + "/Schreibtisch/");
    ASSERT_TRUE(CreateShellLink(program_, desktop + kDesktopEntryName, "Zora-Mail"));
    ASSERT_TRUE(SetAutostart(true, program_));

    const std::string applications = GetSpecialFolderPath(SpecialFolder::Applications);
    EXPECT_EQ(applications, home_.path() + "/data/applications/");
    const std::string autostart = GetSpecialFolderPath(SpecialFolder::Autostart);
    EXPECT_EQ(autostart, home_.path() + "/config/autostart/");
    for (const std::string& entry : {applications + kDesktopEntryName, applications + kMailtoEntryName,
                                     desktop + kDesktopEntryName, autostart + kDesktopEntryName}) {
        const auto [code, out] = RunCommand({"desktop-file-validate", entry});
        EXPECT_EQ(code, 0) << entry << ":\n" << out;
        // The validator can print warnings and still exit with 0, so the output has to be empty as
        // well.
        EXPECT_EQ(out, "") << entry;
    }
    struct stat link {};
    ASSERT_EQ(::stat((desktop + kDesktopEntryName).c_str(), &link), 0);
    EXPECT_TRUE(link.st_mode & S_IXUSR) << "the desktop runs only launchers it may execute";

    // Mail links have an entry of their own, while both file types share the main one.
    EXPECT_EQ(DefaultFor("x-scheme-handler/mailto"), kMailtoEntryName);
    EXPECT_EQ(DefaultFor("message/rfc822"), kDesktopEntryName);
    EXPECT_EQ(DefaultFor("text/vcard"), kDesktopEntryName);
    // Registering again gives the same files.
    std::ifstream first(applications + kDesktopEntryName);
    // The content is read before the second registration, as that may rewrite the file. The extra
    // parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(RegisterFileType("eml", program_));
    std::ifstream again(applications + kDesktopEntryName);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), text);
}

// The steps build on each other: off without an entry, on, then off again, with the state queried
// after each change.
TEST_F(DesktopTest, AutostartComesAndGoesWithoutComplaint) {
    EXPECT_FALSE(AutostartEnabled());
    EXPECT_TRUE(SetAutostart(false, program_)); // no entry yet: nothing to do, no error
    EXPECT_TRUE(SetAutostart(true, program_));
    EXPECT_TRUE(AutostartEnabled());
    EXPECT_TRUE(SetAutostart(false, program_));
    EXPECT_FALSE(AutostartEnabled());
}

TEST_F(DesktopTest, XdgOpenHandsAMailtoLinkOverWhole) {
    // xdg-open without a desktop reads Exec lines word by word and knows no
    // quotes: the program's path is a plain one here.
    const std::string plain = home_.path() + "/bin/zora-mail";
    WriteRecorder(plain);
    ASSERT_TRUE(RegisterMailtoHandler(plain));
    const test::ScopedEnv someDisplay("DISPLAY", ":99"); // it looks for handlers only "with a display"
    // The encoded %26 has to reach the program undecoded. Decoded on the way, it would be a bare &
    // that splits the subject "x&y" into "x" and a further field.
    const std::string link = "mailto:a@example.org?subject=x%26y&body=z";
    const auto [code, out] = RunCommand({"xdg-open", link});
    ASSERT_EQ(code, 0) << out;
    // The program may still be at work when xdg-open returns, so the record is awaited for up to
    // 100 times 50 ms, about 5 seconds.
    for (int i = 0; i < 100 && !fs::exists(record_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream recorded(record_);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(recorded, line);)
        arguments.push_back(line);
    // This must be an ASSERT, since arguments[1] is read next. The /m switch comes from the
    // registered command, and the link follows as one argument.
    ASSERT_EQ(arguments, (std::vector<std::string>{"/m", link}));

    TMailHead head;
    ParseMailtoArgument(arguments[1], head);
    EXPECT_EQ(head.Address, "a@example.org");
    EXPECT_EQ(head.Subject, "x&y");
    EXPECT_EQ(head.Body, "z");
}

} // namespace
} // namespace zora
