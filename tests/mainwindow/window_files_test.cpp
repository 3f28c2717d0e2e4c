/*
 * Checks how window properties, proxy settings and folder state are written to a profile directory
 * and read back. Several tests fill an object, save it, look at single lines of the file, then
 * load it into a fresh object and compare. Others hand made-up lines straight to the readers to
 * show what a short or damaged file still applies. The window and proxy files hold one value per
 * line and tell values apart by position, so a dropped or split line would shift what follows.
 * Savers and loaders share the global UserFolder, which the fixture sets before they run.
 */
#include "core/core_globals.h"
#include "core/keyed_scrambler.h"
#include "core/string_list.h"
#include "mainwindow/window_files.h"
#include "store/folder_tree.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

class WindowFilesTest : public ::testing::Test {
protected:
    // UserFolder is global, so each test aims it at its own temporary directory, where profile_
    // finds the saved files by bare name.
    void SetUp() override { UserFolder = profile_.path() + "/"; }
    test::TempDir profile_;
};

TEST_F(WindowFilesTest, WindowPropertiesRoundTrip) {
    WindowProperties p;
    // Each place gets its own value, 100 for place 0 and 101 for place 1, so two swapped lines
    // would show in the comparison.
    for (std::size_t i = 0; i < p.Sizes.size(); ++i)
        p.Sizes[i] = static_cast<int>(100 + i);
    p.CurrentFolder = "\\Inbox\\Sub\\";
    p.SortToggle = false;
    p.SortColumn = 4;
    p.ListPanelWidth = 640;
    p.ListPanelHeight = 320;
    p.Maximized = true;
    SaveWindowProperties(p);
    const auto lines = SplitLines(profile_.read("WindowProperties.dat"));
    ASSERT_EQ(lines.size(), WindowPropertyLineCount);
    // Place 10 was given 110, yet its line says 30: the saver does not write this one from Sizes.
    EXPECT_EQ(lines[10], "30");
    // The two flags are spelled differently in the same file: the sort flag as a word, the
    // maximized flag as a single letter.
    EXPECT_EQ(lines[68], "False");
    EXPECT_EQ(lines[72], "T");
    EXPECT_NE(profile_.read("WindowProperties.dat").find("\r\n"), std::string::npos);

    WindowProperties q;
    EXPECT_EQ(LoadWindowProperties(q), WindowPropertyLineCount);
    p.Sizes[10] = 0; // not read
    // The loaded object keeps its starting 0 at place 10, so the expected array had to be changed
    // to match first.
    EXPECT_EQ(q.Sizes, p.Sizes);
    EXPECT_EQ(q.CurrentFolder, p.CurrentFolder);
    EXPECT_EQ(q.SortToggle, false);
    EXPECT_EQ(q.SortColumn, 4);
    EXPECT_EQ(q.ListPanelWidth, 640);
    EXPECT_EQ(q.ListPanelHeight, 320);
    EXPECT_TRUE(q.Maximized);
}

TEST_F(WindowFilesTest, ADamagedWindowFileAppliesTheLinesBeforeTheBadOne) {
    WindowProperties fresh;
    EXPECT_EQ(LoadWindowProperties(fresh), 0u); // no file

    std::vector<std::string> lines = WindowPropertyLines(WindowProperties{});
    lines[0] = "800";
    lines[1] = "wide"; // stops here
    lines[2] = "50";
    WindowProperties p;
    EXPECT_EQ(ReadWindowPropertyLines(lines, p), 1u);
    EXPECT_EQ(p.Sizes[0], 800);
    EXPECT_EQ(p.Sizes[2], 0);

    lines = WindowPropertyLines(WindowProperties{});
    lines[68] = "true"; // only "True" is true
    lines[72] = "t";    // only "T" maximizes
    lines.resize(73);
    WindowProperties q;
    // An odd flag spelling does not stop the read as a bad number does: both flags come out false
    // and all 73 lines count.
    EXPECT_EQ(ReadWindowPropertyLines(lines, q), 73u);
    EXPECT_FALSE(q.SortToggle);
    EXPECT_FALSE(q.Maximized);
    lines.resize(69); // short file
    WindowProperties r;
    r.SortColumn = 7;
    EXPECT_EQ(ReadWindowPropertyLines(lines, r), 69u);
    EXPECT_EQ(r.SortColumn, 7);
}

TEST_F(WindowFilesTest, ProxySettingsRoundTripWithScrambledCredentials) {
    ProxySettings p;
    p.InHost = "in.example";
    p.InPort = "1080";
    p.InUser = ""; // stays an empty line
    p.InPassword = "s3cret pass";
    p.InAuth = true;
    p.OutHost = "out.example";
    p.OutUser = "bob";
    p.OutPassword = "~!@#";
    p.OutSocksVersion = 3;
    p.InSocksVersion = -1;
    SaveProxySettings(p);
    const std::string file = profile_.read("proxy.ini");
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_EQ(file.find("bob"), std::string::npos);
    const auto lines = SplitLines(file);
    ASSERT_EQ(lines.size(), 12u);
    // An empty user name still takes up its line; without it the password would be read in its
    // place.
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "true");
    EXPECT_EQ(lines[9], "false");

    ProxySettings q;
    LoadProxySettings(q);
    EXPECT_EQ(q.InHost, p.InHost);
    EXPECT_EQ(q.InPort, "1080");
    EXPECT_EQ(q.InUser, "");
    EXPECT_EQ(q.InPassword, p.InPassword);
    EXPECT_TRUE(q.InAuth);
    EXPECT_EQ(q.OutUser, "bob");
    EXPECT_EQ(q.OutPassword, "~!@#");
    EXPECT_FALSE(q.OutAuth);
    // OutPort was not set above; 25 is the value a ProxySettings starts with.
    EXPECT_EQ(q.OutPort, "25");
    EXPECT_EQ(q.OutSocksVersion, 3);
    EXPECT_EQ(q.InSocksVersion, -1);
}

TEST_F(WindowFilesTest, CredentialsOutsidePrintableAsciiKeepTheLinesAfterThemInPlace) {
    std::string accented; // every character from U+00A0 to U+00FF, in UTF-8
    // Builds the two UTF-8 bytes of each character: 0xA0 gives 0xC0 | 2 = 0xC2 and 0x80 | 0x20 =
    // 0xA0, and 0xFF gives 0xC3 0xBF.
    for (unsigned c = 0xA0; c <= 0xFF; ++c)
        accented += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    ASSERT_NE(AddKeyBytes(accented).find_first_of("\r\n"), std::string::npos); // the plain form breaks
    ProxySettings p;
    p.InUser = "jos\xC3\xA9";
    p.InPassword = accented;
    p.InAuth = true;
    p.OutHost = "out.example";
    p.OutUser = accented;
    p.OutPassword = "plain";
    p.OutSocksVersion = 2;
    p.InSocksVersion = 3;
    SaveProxySettings(p);
    // Still twelve lines, so no credential put a line break of its own into the file.
    ASSERT_EQ(SplitLines(profile_.read("proxy.ini")).size(), 12u);
    EXPECT_EQ(profile_.read("proxy.ini").find(accented), std::string::npos);
    ProxySettings q;
    LoadProxySettings(q);
    EXPECT_EQ(q.InUser, p.InUser);
    EXPECT_EQ(q.InPassword, accented);
    EXPECT_TRUE(q.InAuth);
    EXPECT_EQ(q.OutHost, "out.example");
    EXPECT_EQ(q.OutUser, accented);
    EXPECT_EQ(q.OutPassword, "plain");
    EXPECT_EQ(q.OutSocksVersion, 2);
    EXPECT_EQ(q.InSocksVersion, 3);
}

TEST_F(WindowFilesTest, CredentialsWrittenPlainlyScrambledReadBackAsTheyWere) {
    // Finds the byte that AddKeyBytes turns into the wanted one at the first position. Scrambling
    // "a" reveals what is added there, and taking that off undoes it. If 5 were added, "a" (97)
    // would become 102, and for 0x01 the sum 1 - 102 + 97 = -4 is the byte 0xFC, which wraps to 1
    // when 5 is added.
    const auto firstByteScramblingTo = [](unsigned char scrambled) {
        return static_cast<char>(scrambled - static_cast<unsigned char>(AddKeyBytes("a")[0]) + 'a');
    };
    const std::string cases[] = {
        "bob",
        "~!@#",
        std::string(1, firstByteScramblingTo(0x01)) + "pw", // a one-byte mark would misread these
        std::string(1, firstByteScramblingTo(0x01)),
        std::string(1, firstByteScramblingTo(0x02)) + "x",
        "\xE9t\xE9",
    };
    for (const std::string& text : cases) {
        const std::string old = AddKeyBytes(text);
        // A case whose scrambled form held a line break could not have stood on one line of a
        // file, so it would not be a fair example.
        ASSERT_EQ(old.find_first_of("\r\n"), std::string::npos) << text;
        ProxySettings p;
        ReadProxyLines({"", "", old, old, "", "", "", old, old}, p);
        EXPECT_EQ(p.InUser, text);
        EXPECT_EQ(p.InPassword, text);
        EXPECT_EQ(p.OutUser, text);
        EXPECT_EQ(p.OutPassword, text);
        // And written again by this version, it reads the same.
        ReadProxyLines(ProxyLines(p), p);
        EXPECT_EQ(p.OutPassword, text);
    }
    // Only a text that begins with a NUL scrambles to the mark; this version
    // writes it as hex.
    ProxySettings p;
    // The length is given because a string built from the bare literal would end at the NUL and be
    // empty.
    p.InPassword = std::string("\0pw", 3);
    ProxySettings q;
    ReadProxyLines(ProxyLines(p), q);
    EXPECT_EQ(q.InPassword, p.InPassword);
}

TEST_F(WindowFilesTest, AShortOrDamagedProxyFileAppliesWhatItHas) {
    ProxySettings p;
    p.OutSocksVersion = 2;
    // "TRUE" is not the "true" that the saver writes, so it reads as false. "x" is no number and
    // the twelfth line is missing, so both versions keep what they had.
    ReadProxyLines({"host", "99", "", "", "TRUE", "", "", "", "", "", "x"}, p);
    EXPECT_EQ(p.InHost, "host");
    EXPECT_EQ(p.InPort, "99");
    EXPECT_FALSE(p.InAuth);
    EXPECT_EQ(p.OutSocksVersion, 2);
    EXPECT_EQ(p.InSocksVersion, 0);

    ProxySettings kept;
    kept.InHost = "kept";
    LoadProxySettings(kept); // no file
    EXPECT_EQ(kept.InHost, "kept");
}

TEST_F(WindowFilesTest, TheIncomingProxyIsTheSocksDescriptionOfTheChecks) {
    struct Case {
        int version;
        std::string port;
        TSocksVersion socks;
        int socksPort;
    };
    // -1 and 0 both mean no SOCKS, and 1, 2 and 3 choose versions 4, 4A and 5. A port that is not
    // a number becomes 0.
    const std::vector<Case> cases{
        {-1, "1080", svNoSocks, 1080}, {0, "1080", svNoSocks, 1080}, {1, "1080", svSocks4, 1080},
        {2, "1081", svSocks4A, 1081},  {3, "9050", svSocks5, 9050},  {3, "socks", svSocks5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.port);
        ProxySettings p;
        p.InHost = "proxy.example.org";
        p.InPort = c.port;
        p.InUser = "user";
        p.InPassword = "secret";
        p.InAuth = c.version == 3;
        p.InSocksVersion = c.version;
        // A different outgoing host, so that mixing up the two directions would show in the Host
        // check.
        p.OutHost = "out.example.org";
        const TIdSocksInfo socks = IncomingSocks(p);
        EXPECT_EQ(socks.Version, c.socks);
        EXPECT_EQ(socks.Port, c.socksPort);
        EXPECT_EQ(socks.Host, "proxy.example.org");
        EXPECT_EQ(socks.Authentication, c.version == 3 ? saUsernamePassword : saNoAuthentication);
        // User and password are passed on even when InAuth is false; only the Authentication field
        // says whether they count.
        EXPECT_EQ(socks.Username, "user");
        EXPECT_EQ(socks.Password, "secret");
    }
}

TEST_F(WindowFilesTest, FolderStateRoundTripIgnoresCase) {
    EXPECT_TRUE(LoadFolderState().empty());
    SaveFolderState({"Inbox", "Inbox\\Work", "Sent"});
    const auto state = LoadFolderState();
    EXPECT_EQ(state, (std::vector<std::string>{"Inbox", "Inbox\\Work", "Sent"}));
    EXPECT_TRUE(FolderWasExpanded(state, "INBOX\\work"));
    // A folder below a saved one does not match by its prefix; the whole path has to be in the
    // list.
    EXPECT_FALSE(FolderWasExpanded(state, "Inbox\\Work\\Old"));
}

TEST_F(WindowFilesTest, TheTreesExpandedFoldersComeBackAfterASession) {
    const auto build = [](FolderTree& tree) {
        FolderNode& root = tree.AddTopNode("\\");
        FolderNode& inbox = FolderTree::AddChild(root, "Inbox (2/9)");
        FolderTree::AddChild(inbox, "Work (0/1)");
        FolderTree::AddChild(root, "Sent (0/4)");
    };
    FolderTree before;
    build(before);
    FolderNode& inbox = *before.Root()->Children[0];
    inbox.Expanded = true;
    inbox.Children[0]->Expanded = true;
    // The saved paths leave out the unread and total counts, so "Work (0/1)" below "Inbox (2/9)"
    // becomes "Inbox\Work". New counts in the next session therefore do not break the match.
    SaveFolderState(ExpandedFolderPaths(before));
    EXPECT_EQ(SplitLines(profile_.read("FolderState.dat")),
              (std::vector<std::string>{"Inbox", "Inbox\\Work"}));

    // Replaces the saved file with one folder in other capitals, so Inbox must open by a match
    // that ignores case, while Work, no longer listed, must stay closed.
    profile_.write("FolderState.dat", "INBOX\r\n");
    FolderTree after;
    build(after);
    ExpandSavedFolders(after, LoadFolderState());
    EXPECT_TRUE(after.Root()->Expanded); // the first node always
    EXPECT_TRUE(after.Root()->Children[0]->Expanded);
    EXPECT_FALSE(after.Root()->Children[0]->Children[0]->Expanded);
    EXPECT_FALSE(after.Root()->Children[1]->Expanded);
}

} // namespace
} // namespace zora
