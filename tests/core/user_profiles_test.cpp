/*
 * Checks the files behind a login: the folder of a user, the saved list of names, the file that
 * names one user for automatic login, and the password line in a profile's Setup.ini. Tests that
 * touch the disk build their state in a TempDir and look at the result through the loading
 * functions or as raw bytes. The automatic choice is tested without the disk: list, file record
 * and password predicate are handed in, so that one condition can change at a time.
 */
#include "core/password_verifier.h"
#include "core/user_profiles.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Big-endian UTF-16 behind the mark FE FF, high byte first: U+00FC becomes the bytes 00 FC.
std::string Utf16Be(std::u16string_view text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// A Setup.ini of `lines` lines whose line 25 (when it exists) is `line25`.
std::string SetupText(std::size_t lines, const std::string& line25) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += (i == 25 ? line25 : std::string("False")) + "\r\n";
    return text;
}

TEST(UserNames, OnlyNamesThatStayOneFolderAreUsable) {
    struct Case {
        const char* name;
        bool usable;
    };
    // Three dots are an ordinary name, since only `.` and `..` stand for folders. C2 85 is the
    // UTF-8 form of U+0085, so control characters beyond ASCII are refused as well.
    const Case cases[] = {
        {"alice", true},        {"Anna Maria", true}, {"J\xC3\xBCrgen", true},
        {"a.b", true},          {"...", true},        {"", false},
        {".", false},           {"..", false},        {"../evil", false},
        {"a/b", false},         {"/abs", false},      {"a\\b", false},
        {"tab\there", false},   {"nl\n", false},      {"del\x7F", false},
        {"c1\xC2\x85x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableUserName(c.name), c.usable) << "'" << c.name << "'";
    // The length is passed because a plain literal would end at the zero byte and test the usable
    // name `a` instead.
    EXPECT_FALSE(IsUsableUserName(std::string("a\0b", 3)));
}

TEST(UserNames, CreateUserFolderMakesOneLevelAndRefusesWhatWouldLeaveTheProgramFolder) {
    TempDir dir;
    const std::string program = dir.path() + "/prog/";
    fs::create_directory(program);
    EXPECT_TRUE(CreateUserFolder(program, "alice"));
    EXPECT_TRUE(fs::is_directory(program + "alice"));
    // Again: the folder and what is in it stay.
    dir.write("prog/alice/Setup.ini", "x");
    EXPECT_TRUE(CreateUserFolder(program, "alice"));
    EXPECT_EQ(dir.read("prog/alice/Setup.ini"), "x");

    EXPECT_FALSE(CreateUserFolder(program, ""));
    EXPECT_FALSE(CreateUserFolder(program, ".."));
    EXPECT_FALSE(CreateUserFolder(program, "../outside"));
    // The false result alone would not show that nothing was made on the way, so the disk is
    // looked at too.
    EXPECT_FALSE(fs::exists(dir.path() + "/outside"));
    EXPECT_FALSE(CreateUserFolder(program, "x/y")); // no parents either
    EXPECT_FALSE(fs::exists(program + "x"));
}

TEST(UserList, WrittenAsUtf16WithMarkAndReadBackSortedIgnoringCase) {
    TempDir dir;
    StringList users = NewUserList();
    for (const char* name : {"bob", "Alice", "J\xC3\xBCrgen", "carl"})
        users.Add(name);
    SaveUserList(dir.path(), users);
    const std::string bytes = dir.read(kUserListFileName);
    // The explicit length keeps the zero bytes in the literal. It is two bytes for the mark plus
    // two for each character, line ends included: 7 for Alice, 5 for bob, 6 for carl and 8 for the
    // last name, 54 in all.
    const std::string expected("\xFF\xFE"
                               "A\0l\0i\0c\0e\0\r\0\n\0b\0o\0b\0\r\0\n\0c\0a\0r\0l\0\r\0\n\0"
                               "J\0\xFC\0r\0g\0e\0n\0\r\0\n\0",
                               2 + 2 * (7 + 5 + 6 + 8));
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(LoadUserList(dir.path()).Lines(),
              (std::vector<std::string>{"Alice", "bob", "carl", "J\xC3\xBCrgen"}));
}

TEST(UserList, ReadsEveryEncodingAndLeavesOutUnusableNames) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Without a mark the byte FC is read as ANSI and comes back as C3 BC. The rows also vary the
    // line ends and leave blank lines and a last line without a break, yet all must load as the
    // same three names.
    const Case cases[] = {
        {"ANSI without a mark", "zed\r\n..\r\nJ\xFCrgen\r\n\r\n../x\r\nAmy"},
        {"UTF-8 with a mark", "\xEF\xBB\xBFzed\n..\nJ\xC3\xBCrgen\n\n../x\nAmy\n"},
        {"UTF-16 BE", Utf16Be(u"zed\n..\nJ\u00FCrgen\n/\nAmy")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write(kUserListFileName, c.bytes);
        EXPECT_EQ(LoadUserList(dir.path()).Lines(), (std::vector<std::string>{"Amy", "J\xC3\xBCrgen", "zed"}))
            << c.what;
    }
    // A missing list file gives an empty list, not an error.
    TempDir empty;
    EXPECT_TRUE(LoadUserList(empty.path()).Empty());
}

TEST(AutoLogin, FileHoldsOneAnsiName) {
    TempDir dir;
    EXPECT_FALSE(ReadAutoLoginFile(dir.path()).exists);
    dir.write(kAutoLoginFileName, "J\xFCrgen\r\nrest");
    const AutoLoginFile file = ReadAutoLoginFile(dir.path());
    EXPECT_TRUE(file.exists);
    EXPECT_EQ(file.name, "J\xC3\xBCrgen");
    // An empty file still counts as existing. The difference matters to AutoLoginChoice, where an
    // empty name keeps even a single user from being picked.
    dir.write(kAutoLoginFileName, "");
    EXPECT_TRUE(ReadAutoLoginFile(dir.path()).exists);
    EXPECT_EQ(ReadAutoLoginFile(dir.path()).name, "");
}

TEST(AutoLogin, ChoiceFollowsTheFirstStartTheListTheFileAndThePasswords) {
    const auto list = [](std::initializer_list<const char*> names) {
        StringList users = NewUserList();
        for (const char* n : names)
            users.Add(n);
        return users;
    };
    const auto none = [](const std::string&) { return false; };
    const auto bobHasOne = [](const std::string& name) { return name == "bob"; };
    // A default record stands for a missing file, the one state in which a lone user may be chosen
    // without being named.
    const AutoLoginFile noFile;
    const auto file = [](const char* name) { return AutoLoginFile{true, name}; };
    struct Case {
        const char* what;
        bool firstStart;
        StringList users;
        AutoLoginFile file;
        std::function<bool(const std::string&)> hasPassword;
        // An index into the sorted list, so bob beside ann is 1; no value means that nobody is
        // logged in automatically.
        std::optional<std::size_t> choice;
    };
    // A choice needs the first start and a user without a password. If the file exists, its name
    // decides and there is no falling back to the only user: with ann alone, `zed` gives no
    // choice, though no file at all gives 0.
    const Case cases[] = {
        {"one user, no password", true, list({"ann"}), noFile, none, 0},
        {"after a logout", false, list({"ann"}), noFile, none, std::nullopt},
        {"one user with a password", true, list({"bob"}), noFile, bobHasOne, std::nullopt},
        {"two users, no file", true, list({"ann", "bob"}), noFile, none, std::nullopt},
        {"file names the second", true, list({"ann", "bob"}), file("bob"), none, 1},
        {"file in other letter case", true, list({"ann", "bob"}), file("BOB"), none, 1},
        {"file names one with a password", true, list({"ann", "bob"}), file("bob"), bobHasOne, std::nullopt},
        {"file names nobody listed", true, list({"ann"}), file("zed"), none, std::nullopt},
        {"empty file, one user", true, list({"ann"}), file(""), none, std::nullopt},
        {"file names a path", true, list({"ann"}), file("../ann"), none, std::nullopt},
        {"no users", true, list({}), file("ann"), none, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoLoginChoice(c.firstStart, c.users, c.file, c.hasPassword), c.choice) << c.what;
}

TEST(ProfilePassword, Line25OfALongEnoughSetupIni) {
    // Made once and used for both the file and the expected line, so the comparison is of the
    // exact stored text.
    const std::string verifier = MakePasswordVerifier("secret");
    struct Case {
        const char* what;
        std::optional<std::string> setup; // nothing: no file
        std::optional<std::string> line;
        bool hasPassword;
    };
    const Case cases[] = {
        {"no Setup.ini", std::nullopt, std::nullopt, false},
        {"exactly 25 lines", SetupText(25, ""), std::nullopt, false},
        {"line 25 empty", SetupText(162, ""), "", false},
        {"line 25 a verifier", SetupText(162, verifier), verifier, true},
        {"26 lines, the last a verifier", SetupText(26, verifier), verifier, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.setup) dir.write("Setup.ini", *c.setup);
        const std::string folder = dir.path() + "/";
        EXPECT_EQ(ReadPasswordLine(folder), c.line) << c.what;
        EXPECT_EQ(ProfileHasPassword(folder), c.hasPassword) << c.what;
    }
}

// Only a missing file means no password. One that is there but fails to read must count as
// protected, or a read error would open the profile.
TEST(ProfilePassword, UnreadableSetupIniCountsAsAPassword) {
    TempDir dir;
    fs::create_directory(dir.path() + "/Setup.ini"); // a folder cannot be read as a file
    EXPECT_TRUE(ProfileHasPassword(dir.path() + "/"));
}

} // namespace
} // namespace zora
