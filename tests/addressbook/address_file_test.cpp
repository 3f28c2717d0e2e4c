/*
 * Runs saves and loads of the address list against real files in a temporary profile. The tests
 * change the global AddressList, call SaveAddressList or LoadAddressList, and look at the list or
 * at the bytes of Address.dat under UserFolder. The list, the folder and the note of what was
 * loaded outlive a test, so the fixture resets them before and after it.
 */
#include "addressbook/address_file.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/keyed_scrambler.h"
#include "core/loaded_files.h"
#include "core/scrambler_keys.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

class AddressFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateGlobalLists();
        ForgetLoadedFiles();
        UserFolder = profile_.path() + "/";
    }
    void TearDown() override {
        CreateGlobalLists();
        ForgetLoadedFiles();
        UserFolder.clear();
    }
    test::TempDir profile_;
};

TEST_F(AddressFileTest, SavedAddressesComeBackSortedOnceEachAndTheFileIsScrambledWhole) {
    // Finding no file still counts as the read that the save below depends on.
    LoadAddressList(); // no file yet
    for (const char* address :
         {"zoe@example.org", "Bob@example.org", "", "bob@example.org", "al@example.org"})
        AddressList.Add(address);
    SaveAddressList();
    // Sorting ignores case, as bytewise "Bob" would come before "al"; bob@ is dropped as a repeat
    // of Bob@, the first spelling added.
    const std::string plain = "al@example.org\r\nBob@example.org\r\nzoe@example.org\r\n";
    EXPECT_EQ(AddressList.Text(), plain);
    const std::string bytes = profile_.read("Address.dat");
    EXPECT_NE(bytes, plain);
    EXPECT_EQ(DecodeKeyed(ScramblerKeys().AddressKey, bytes), plain);

    AddressList.Clear();
    LoadAddressList();
    EXPECT_EQ(AddressList.Text(), plain);
}

TEST_F(AddressFileTest, AFileNotReadAtThisLoginIsNeverReplaced) {
    profile_.write("Address.dat", "unreadable here");
    AddressList.Add("only@example.org");
    // SetUp forgot every load and none followed, so the save leaves the file alone.
    SaveAddressList();
    EXPECT_EQ(profile_.read("Address.dat"), "unreadable here");
}

TEST_F(AddressFileTest, AMissingFileGivesAnEmptyListAndAFailedSaveKeepsTheOldFile) {
    // A load replaces what is in memory, even when there is no file.
    AddressList.Add("left@example.org");
    LoadAddressList();
    EXPECT_TRUE(AddressList.Empty());

    AddressList.Add("kept@example.org");
    SaveAddressList();
    const std::string before = profile_.read("Address.dat");
    UserFolder = profile_.path() + "/missing/";
    AddressList.Add("new@example.org");
    EXPECT_THROW(SaveAddressList(), FileError);
    EXPECT_EQ(profile_.read("Address.dat"), before);
}

} // namespace
} // namespace zora
