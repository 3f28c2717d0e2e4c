// The warn list and the trusted senders: their files at login, the tests
// the mail views make with them, and trusted senders added while workers
// read the list.

#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/list_settings.h"
#include "core/text_file.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Gives each test its own profile: UserFolder points to a temporary folder while the test runs, so
// the list files are read and written there. The test framework builds a new fixture object for
// each test, and with it a new folder, so no file passes from one test to the next.
class ListSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
    }
    // The lists are global like UserFolder and would carry their entries into the next test, so
    // they are emptied when the old folder is put back.
    void TearDown() override {
        UserFolder = saved_;
        for (ListSetting list : {ListSetting::SpamWords, ListSetting::BlackList,
                                 ListSetting::TrustedAddresses, ListSetting::DoNotZip, ListSetting::Warn})
            ListOf(list) = StringList();
    }
    test::TempDir profile_;
    std::string saved_;
};

TEST_F(ListSettingsTest, MissingWarnListIsWrittenWithTheBuiltInOne) {
    LoadListSetting(ListSetting::Warn);
    ASSERT_TRUE(std::filesystem::exists(profile_.file("Warn.dat")));
    const std::string file = profile_.read("Warn.dat");
    // Twelve bytes are the first two entries, four characters each with CR LF behind them.
    EXPECT_EQ(file.substr(0, 12), ".ade\r\n.adp\r\n");
    // The line ends on both sides make sure that .bas is an entry of its own and not a part of a
    // longer one.
    EXPECT_NE(file.find("\r\n.bas\r\n"), std::string::npos);
    EXPECT_EQ(file.find(".bas."), std::string::npos);
    EXPECT_EQ(WarnExtensions.Count(), 36u);
    EXPECT_TRUE(WarnsBeforeOpening("first.ade")); // the first entry counts too
    EXPECT_TRUE(WarnsBeforeOpening("macro.BAS"));
    EXPECT_TRUE(WarnsBeforeOpening("last.wsh"));
}

TEST_F(ListSettingsTest, WarnListFileIsReadAsItStands) {
    // An older list with the entry that never matched, in capitals, and one without a dot.
    profile_.write("Warn.dat", ".BAS.\r\ntxt\r\n.Pdf\r\n");
    LoadListSetting(ListSetting::Warn);
    EXPECT_EQ(profile_.read("Warn.dat"), ".BAS.\r\ntxt\r\n.Pdf\r\n"); // not rewritten
    // Entries match in any letter case, and neither the dot missing from "txt" nor the one too
    // many in ".BAS." matters. Only the last extension of a name counts, so "paper.txt.zip" passes
    // while "archive.zip.txt" warns. In "dir.pdf/readme" the dot belongs to the folder, and the
    // name behind the slash has no extension.
    const struct {
        const char* name;
        bool warns;
    } cases[] = {
        {"module.bas", true},      {"notes.TXT", true},    {"paper.pdf", true},   {"virus.exe", false},
        {"paper.pdf.", true},      {"paper.pdf . ", true}, {"paper.pdf\t", true}, {"paper.txt.zip", false},
        {"archive.zip.txt", true}, {"pdf", false},         {"", false},           {"...", false},
        {"dir.pdf/readme", false}, {"noextension", false}, {".txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WarnsBeforeOpening(c.name), c.warns) << "[" << c.name << "]";
}

// Dots and blanks at the end are taken off first, then the part from the last dot on is returned,
// dot included. "Invoice.exe. . ." shrinks to "Invoice.exe" and gives ".exe"; of ". . ." nothing
// is left, so the result is empty.
TEST_F(ListSettingsTest, WarnExtensionIsTheLastOneAfterTrailingDotsAndBlanks) {
    EXPECT_EQ(WarnExtensionOf("Invoice.PDF.exe"), ".exe");
    EXPECT_EQ(WarnExtensionOf("Invoice.exe. . ."), ".exe");
    EXPECT_EQ(WarnExtensionOf("Invoice"), "");
    EXPECT_EQ(WarnExtensionOf(". . ."), "");
}

TEST_F(ListSettingsTest, TrustedSendersComeFromTheirFileOnly) {
    // Stands for an entry of the profile opened before, which a load without a file has to clear
    // away.
    TrustedAddresses.Add("left@from.before");
    LoadListSetting(ListSetting::TrustedAddresses); // no file: nothing of the previous profile stays
    EXPECT_EQ(TrustedAddresses.Count(), 0u);
    EXPECT_FALSE(IsTrustedSender("left@from.before"));

    profile_.write("MList.dat", "news@mailer.example.com\r\nbob@example.test\r\n");
    LoadListSetting(ListSetting::TrustedAddresses);
    EXPECT_EQ(TrustedAddresses.Count(), 2u);
    // The sender is reduced to its bare address before the look-up: the name in front, the angle
    // brackets and a remark in parentheses fall away, and letter case is ignored.
    EXPECT_TRUE(IsTrustedSender("\"Example News\" <News@Mailer.Example.COM>"));
    EXPECT_TRUE(IsTrustedSender("bob@example.test (Bob)"));
    // The whole address has to be equal. This one merely begins with a listed address, so it is
    // not trusted.
    EXPECT_FALSE(IsTrustedSender("Bob <bob@example.test.evil>"));
    EXPECT_FALSE(IsTrustedSender(""));
}

TEST_F(ListSettingsTest, AnAddedAddressIsSavedOnceAsItsBareLowerCaseForm) {
    profile_.write("MList.dat", "bob@example.test\r\n");
    LoadListSetting(ListSetting::TrustedAddresses);
    // The return value tells whether the list grew. The next three calls give false: two addresses
    // are already listed in another letter case or form, and the last one is empty.
    EXPECT_TRUE(AddTrustedAddress("Ann Example <Ann@Example.ORG>"));
    EXPECT_FALSE(AddTrustedAddress("ann@example.org"));
    EXPECT_FALSE(AddTrustedAddress("BOB@example.test"));
    EXPECT_FALSE(AddTrustedAddress(""));
    // The file is in sorted order, so the new address stands before the older one.
    EXPECT_EQ(profile_.read("MList.dat"), "ann@example.org\r\nbob@example.test\r\n");
    LoadListSetting(ListSetting::TrustedAddresses);
    EXPECT_TRUE(IsTrustedSender("ann@example.org"));
}

// A worker's look-up while the main thread adds: each reader keeps the list
// it took, so none walks one that is being replaced.
TEST_F(ListSettingsTest, WorkersReadWhileTheMainThreadAdds) {
    // There is no file in this profile, so the list starts empty and the final count of 100 is
    // exact.
    LoadListSetting(ListSetting::TrustedAddresses);
    std::atomic<bool> done{false};
    std::atomic<long> found{0};
    // The loop checks the flag only after a look-up, so a reader that starts when the last address
    // has already been added still makes one.
    std::thread reader([&] {
        do {
            if (IsTrustedSender("first@example.test")) ++found;
        } while (!done);
    });
    // The address the reader looks for is added first, so the other 99 replace the list while it
    // is being searched.
    for (int i = 0; i < 100; ++i)
        AddTrustedAddress(i == 0 ? std::string("first@example.test")
                                 : "r" + std::to_string(i) + "@example.test");
    // The flag has to be set before the join, otherwise the reader would never leave its loop.
    done = true;
    reader.join();
    EXPECT_EQ(TrustedAddresses.Count(), 100u);
    EXPECT_TRUE(IsTrustedSender("r99@example.test"));
    EXPECT_GT(found.load(), 0);
}

// A sender list changed from the message list: bare lower-case addresses,
// once each; a list whose file cannot be written stays as the file has it.
TEST_F(ListSettingsTest, SenderListsChangeOnlyAsTheirFileDoes) {
    profile_.write("SpamList.dat", "old@spam.test\r\n");
    LoadListSetting(ListSetting::BlackList);
    EXPECT_TRUE(ChangeSenderList(ListSetting::BlackList,
                                 {"\"Spam Co\" <Offer@Spam.TEST>", "offer@spam.test", "a@b.test (A)", ""},
                                 true));
    EXPECT_EQ(profile_.read("SpamList.dat"), "a@b.test\r\noffer@spam.test\r\nold@spam.test\r\n");
    EXPECT_FALSE(ChangeSenderList(ListSetting::BlackList, {"nobody@x.test"}, false)); // nothing to remove
    // Removing reduces the sender in the same way as adding, so a name and capitals do not keep
    // the entry from being found.
    EXPECT_TRUE(ChangeSenderList(ListSetting::BlackList, {"Old <OLD@spam.test>"}, false));
    EXPECT_EQ(BlackList.Snapshot()->Lines(), (std::vector<std::string>{"a@b.test", "offer@spam.test"}));

    // The file's place is taken by a folder: the save fails, and neither the
    // list in memory nor a worker's next snapshot holds the new sender.
    std::filesystem::remove(profile_.file("SpamList.dat"));
    // The file had to go first, because no folder can be made where a file stands. The folder
    // inside keeps SpamList.dat from being empty, and a folder that is not empty cannot simply be
    // removed to make room.
    std::filesystem::create_directories(profile_.file("SpamList.dat/inside"));
    EXPECT_THROW(ChangeSenderList(ListSetting::BlackList, {"new@spam.test"}, true), FileError);
    EXPECT_EQ(BlackList.Snapshot()->Lines(), (std::vector<std::string>{"a@b.test", "offer@spam.test"}));
    std::filesystem::create_directories(profile_.file("MList.dat/inside"));
    EXPECT_THROW(AddTrustedAddress("friend@example.test"), FileError);
    // The address is missing in memory as well, so a sender is not trusted for this session only.
    EXPECT_FALSE(IsTrustedSender("friend@example.test"));
}

TEST_F(ListSettingsTest, EachListIsWrittenInItsEncodingAndReadsBack) {
    // The byte string of the spam words needs its length, 14, because it contains NULs: 2 bytes of
    // mark and twice 6 for a letter, CR and LF. It is split behind \xFE since the A would be read
    // as another hex digit of the escape.
    const struct {
        ListSetting list;
        const char* file;
        std::string bytes; // of the list {"b", "A"}
    } cases[] = {
        {ListSetting::SpamWords, "SpamWords.dat",
         std::string("\xFF\xFE"
                     "A\0\r\0\n\0b\0\r\0\n\0",
                     14)},
        {ListSetting::BlackList, "SpamList.dat", "A\r\nb\r\n"},
        {ListSetting::TrustedAddresses, "MList.dat", "A\r\nb\r\n"},
        {ListSetting::DoNotZip, "DoNotZip.dat", "A\r\nb\r\n"},
        {ListSetting::Warn, "Warn.dat", "A\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ListFileName(c.list), c.file);
        // The entries are given in the order b, A and come out as A, b, both in the file and in
        // memory.
        SaveListSetting(c.list, StringList({"b", "A"}));
        EXPECT_EQ(profile_.read(c.file), c.bytes) << c.file;
        LoadListSetting(c.list);
        // The warn list is lower-cased when it is loaded, not when it is saved: its file still
        // holds the capital A that was given.
        const std::vector<std::string> expected = c.list == ListSetting::Warn
                                                      ? std::vector<std::string>{"a", "b"}
                                                      : std::vector<std::string>{"A", "b"};
        EXPECT_EQ(ListOf(c.list).Snapshot()->Lines(), expected) << c.file;
    }
}

TEST_F(ListSettingsTest, SpamWordsSavedByAnotherEditorAreRead) {
    // FE FF marks the high byte first: 2 bytes of mark, 8 for the word, 4 for CR LF and 2 for the
    // last letter make 16.
    const std::string utf16be("\xFE\xFF\0v\0i\0\xD6\0l\0\r\0\n\0a",
                              16); // "viÖl", "a" without a last line end
    const std::string utf8 = "\xEF\xBB\xBF"
                             "viagra\nb\xC3\xBCro\r\n";
    // The mark decides how the bytes are read. In both cases the lines come out as UTF-8 and
    // sorted, and a lone LF ends a line as well as CR LF does.
    EXPECT_EQ(DecodeListFile(ListSetting::SpamWords, utf16be).Lines(),
              (std::vector<std::string>{"a", "vi\xC3\x96l"}));
    EXPECT_EQ(DecodeListFile(ListSetting::SpamWords, utf8).Lines(),
              (std::vector<std::string>{"b\xC3\xBCro", "viagra"}));
    // Written back, the list is always UTF-16 LE with its mark.
    profile_.write("SpamWords.dat", utf16be);
    LoadListSetting(ListSetting::SpamWords);
    SaveListSetting(ListSetting::SpamWords, *SpamWords.Snapshot());
    EXPECT_EQ(profile_.read("SpamWords.dat").substr(0, 4), std::string("\xFF\xFE"
                                                                       "a\0",
                                                                       4));
}

TEST_F(ListSettingsTest, AProfileWithoutItsFilesStartsFromTheBuiltInLists) {
    // The last member tells whether loading also creates the file. The spam words get 57 built-in
    // entries in memory, but no file is written for them.
    const struct {
        ListSetting list;
        std::size_t count;
        bool written;
    } cases[] = {
        {ListSetting::SpamWords, 57, false},
        {ListSetting::BlackList, 0, false},
        {ListSetting::TrustedAddresses, 0, false},
        {ListSetting::DoNotZip, 16, true},
        {ListSetting::Warn, 36, true},
    };
    for (const auto& c : cases) {
        // Whatever the profile opened before left in the lists stays out of this one.
        ListOf(c.list) = StringList({"left@over.before"});
        LoadListSetting(c.list);
        // The snapshot keeps this one list alive, so the count and the search below look at the
        // same state.
        const auto list = ListOf(c.list).Snapshot();
        EXPECT_EQ(list->Count(), c.count) << ListFileName(c.list);
        EXPECT_EQ(list->IndexOf("left@over.before"), -1) << ListFileName(c.list);
        EXPECT_EQ(std::filesystem::exists(profile_.file(ListFileName(c.list))), c.written)
            << ListFileName(c.list);
    }
    const auto spam = SpamWords.Snapshot();
    // The spam words may repeat, and this one does among the built-in entries, so removing doubles
    // would change the count of 57.
    EXPECT_EQ(std::count(spam->begin(), spam->end(), "errection"), 2);
    EXPECT_GE(spam->IndexOf("\xC3\x96l"), 0);
    EXPECT_EQ(DoNotZipExtensions.Snapshot()->Text(),
              ".arc\r\n.arj\r\n.cab\r\n.gz\r\n.jpeg\r\n.jpg\r\n.mp3\r\n.mp4\r\n.pdf\r\n.rar\r\n"
              ".tar\r\n.taz\r\n.vfc\r\n.wma\r\n.wmv\r\n.zip\r\n");
}

TEST_F(ListSettingsTest, TypedEntriesAreLowerCasedAndAddedByTheRulesOfTheirList) {
    const struct {
        ListSetting list;
        std::vector<std::string> before;
        std::string typed;
        std::vector<std::string> after;
    } cases[] = {
        // Spam words: Unicode lower case, a word may stand twice.
        {ListSetting::SpamWords, {"viagra"}, "VIAGRA", {"viagra", "viagra"}},
        {ListSetting::SpamWords, {}, "\xC3\x96L", {"\xC3\xB6l"}},
        // Addresses: ASCII letters only, each once in any letter case.
        {ListSetting::BlackList, {}, "Bob@Example.COM", {"bob@example.com"}},
        {ListSetting::BlackList, {"bob@example.com"}, "BOB@example.com", {"bob@example.com"}},
        {ListSetting::TrustedAddresses, {"zed@x.test"}, "\xC4nne@X.test", {"zed@x.test", "\xC4nne@x.test"}},
        {ListSetting::TrustedAddresses, {"a@x.test"}, "", {"a@x.test"}},
    };
    for (const auto& c : cases) {
        const StringList after = WithEntry(c.list, StringList(c.before), TypedEntry(c.list, c.typed));
        EXPECT_EQ(after.Lines(), c.after) << ListFileName(c.list) << " [" << c.typed << "]";
    }
}

TEST_F(ListSettingsTest, AnsweredExtensionsGetTheirDotAndStandOnce) {
    // A dot is put in front only where the answer does not start with one, and an empty answer
    // stays empty instead of becoming a lone dot. Dots further in do not count: "tar.GZ" gives
    // ".tar.gz".
    const struct {
        const char* answer;
        const char* entry;
    } cases[] = {{"", ""}, {"PDF", ".pdf"}, {".Zip", ".zip"}, {"tar.GZ", ".tar.gz"}};
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionEntry(c.answer), c.entry) << c.answer;
    const StringList list({".pdf"});
    // The answer becomes ".pdf", which is already there, so the count stays 1.
    EXPECT_EQ(WithEntry(ListSetting::Warn, list, ExtensionEntry("PDF")).Count(), 1u);
    EXPECT_EQ(WithEntry(ListSetting::Warn, list, ExtensionEntry("")).Count(),
              1u); // a cancelled box adds nothing
    EXPECT_EQ(WithEntry(ListSetting::DoNotZip, list, ExtensionEntry("7z")).Lines(),
              (std::vector<std::string>{".7z", ".pdf"}));
}

TEST_F(ListSettingsTest, ImportsAppendTheLowerCasedLinesAndDeletingTakesTheSelected) {
    // 26 bytes: 2 of mark, 8 for the first word, 4 for CR LF and 12 for the second word, which has
    // no line end.
    const std::string utf16("\xFF\xFE"
                            "C\0a\0s\0h\0\r\0\n\0v\0i\0a\0g\0r\0a\0",
                            26);
    EXPECT_EQ(WithImported(ListSetting::SpamWords, StringList({"viagra"}), utf16).Lines(),
              (std::vector<std::string>{"cash", "viagra", "viagra"}));
    // An import does not look for doubles even in an address list, unlike a typed entry: both
    // lines become the same address and both stay.
    EXPECT_EQ(
        WithImported(ListSetting::BlackList, StringList(), "Spam@Bad.TEST\r\nspam@bad.test\r\n").Lines(),
        (std::vector<std::string>{"spam@bad.test", "spam@bad.test"}));
    // One of two equal words goes when one is selected.
    EXPECT_EQ(WithoutEntries(StringList({"a", "b", "b"}), {"b"}).Lines(),
              (std::vector<std::string>{"a", "b"}));
    // A selected entry that the list does not have is passed over.
    EXPECT_EQ(WithoutEntries(StringList({"a", "b"}), {"a", "b", "c"}).Count(), 0u);
}

TEST_F(ListSettingsTest, AnEditIsSeenByNewReadersWhileOldSnapshotsStayWhole) {
    SaveListSetting(ListSetting::BlackList, StringList({"one@x.test"}));
    const std::shared_ptr<const StringList> worker = BlackList.Snapshot();
    // WithEntry builds a new list from the one the worker holds, and saving writes it to the file
    // and makes it the current list. The worker's pointer still leads to the old list with its
    // single entry.
    SaveListSetting(ListSetting::BlackList, WithEntry(ListSetting::BlackList, *worker, "two@x.test"));
    EXPECT_EQ(worker->Count(), 1u);
    EXPECT_EQ(BlackList.Count(), 2u);
    EXPECT_EQ(profile_.read("SpamList.dat"), "one@x.test\r\ntwo@x.test\r\n");
}

} // namespace
} // namespace zora
