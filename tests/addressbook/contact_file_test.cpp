/*
 * Exercises the contact file on disk: appending, overwriting, deleting, look-ups by name or list
 * entry, and the rebuild of the address list from the contacts. The fixture points UserFolder at a
 * temporary folder and opens the global ContactFile there, and the tests read the records back
 * with ReadAll or check the raw bytes. Records have a fixed size and are addressed by position, so
 * a deletion moves the later ones down by one.
 */
#include "addressbook/address_file.h"
#include "addressbook/contact_file.h"
#include "core/core_globals.h"
#include "core/loaded_files.h"
#include "core/settings_store.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

ContactRecord Contact(const std::string& name, const std::string& mail) {
    ContactRecord record;
    SetContactField(record, ContactField::Name, name);
    SetContactField(record, ContactField::Mail, mail);
    return record;
}

std::vector<std::string> Names(const std::vector<ContactRecord>& records) {
    std::vector<std::string> names;
    for (const ContactRecord& r : records)
        names.push_back(ContactFieldText(r, ContactField::Name));
    return names;
}

class ContactFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateGlobalLists();
        ForgetLoadedFiles();
        savedFolder_ = UserFolder;
        UserFolder = profile_.path() + "/";
        // With no login password ContactKey() gives the built-in key, so the result does not
        // depend on a password an earlier test left.
        LoginPassword.clear();
        // Must come after UserFolder is set, since Contact.dat is created in that folder.
        OpenContactFile();
    }
    void TearDown() override {
        // Closed while the temporary folder still exists; profile_ is destroyed only after
        // TearDown.
        ContactFile.Close();
        CreateGlobalLists();
        ForgetLoadedFiles();
        UserFolder = savedFolder_;
        // Settings outlive a test. The list entry test turns this one off, and restoring it here
        // works even when that test stops early.
        ChangeSettings([](Settings& s) { s.ShowContactNames = true; });
    }
    test::TempDir profile_;
    std::string savedFolder_;
};

TEST_F(ContactFileTest, OpeningCreatesAnEmptyFileAndKeepsAnExistingOne) {
    EXPECT_TRUE(std::filesystem::exists(profile_.file("Contact.dat")));
    EXPECT_EQ(profile_.read("Contact.dat"), "");
    ContactFile.Append(Contact("Ann", "ann@x.org"));
    // The second open finds a file with a record in it and must not empty it.
    OpenContactFile();
    EXPECT_EQ(Names(ContactFile.ReadAll()), std::vector<std::string>{"Ann"});
}

TEST_F(ContactFileTest, TenThousandContactsInOrderWithTheirReservedBytes) {
    std::vector<ContactRecord> many;
    for (int i = 0; i < 10000; ++i) {
        ContactRecord r = Contact("Contact " + std::to_string(i), "c" + std::to_string(i) + "@example.org");
        // Neighbouring records get different fill bytes, 0 to 250 in turn, so a record read from
        // the wrong place shows up. Values above 127 also check that the high bit survives.
        r.Reserved.fill(static_cast<char>(i % 251));
        many.push_back(r);
    }
    ContactFile.Append(many);
    EXPECT_EQ(std::filesystem::file_size(profile_.file("Contact.dat")), 10000u * kContactRecordSize);
    const std::vector<ContactRecord> read = ContactFile.ReadAll();
    ASSERT_EQ(read.size(), 10000u);
    EXPECT_EQ(read, many);

    ContactRecord changed = read[5000];
    SetContactField(changed, ContactField::Phone, "+41 44 000");
    ContactFile.Overwrite(5000, changed);
    // The last record goes first: deleting number 0 beforehand would have moved Contact 9999 to
    // place 9998, and the call would no longer match. Afterwards the changed record stands at
    // 4999, and 9998 records remain with 9997 as the last place, so overwriting 9998 must throw.
    EXPECT_TRUE(DeleteContactAt(9999, "Contact 9999"));
    EXPECT_TRUE(DeleteContactAt(0, "Contact 0"));
    const std::vector<ContactRecord> after = ContactFile.ReadAll();
    ASSERT_EQ(after.size(), 9998u);
    EXPECT_EQ(after[4999], changed); // the reserved bytes went along
    EXPECT_EQ(ContactFieldText(after.front(), ContactField::Name), "Contact 1");
    EXPECT_THROW(ContactFile.Overwrite(9998, changed), std::out_of_range);
}

TEST_F(ContactFileTest, LookUpsMatchNamesExactlyAndTheLastOneCounts) {
    ContactFile.Append(
        {Contact("Bob", "big@x.org"), Contact("bob", "small@x.org"), Contact("Bob", "second@x.org")});
    std::string address = "unchanged";
    ContactMailByName("bob", address);
    EXPECT_EQ(address, "small@x.org");
    // Places 0 and 2 both hold Bob and the later one wins; bob at place 1 is another name, because
    // case counts.
    ContactMailByName("Bob", address);
    EXPECT_EQ(address, "second@x.org");
    ContactMailByName("BOB", address);
    EXPECT_EQ(address, "second@x.org"); // none: left as it was
}

TEST_F(ContactFileTest, ChangesTakeTheRecordAtItsPlaceWhileItStillHasItsName) {
    // Two records share a name, so a name alone can't tell which one is meant. Changes therefore
    // take a place together with the name expected there.
    ContactFile.Append({Contact("Bob", "first@x.org"), Contact("Bob", "second@x.org"), Contact("", "")});
    // Reads the file again at each call, so it shows what was stored and not a copy kept in
    // memory.
    const auto mails = [] {
        std::vector<std::string> out;
        for (const ContactRecord& r : ContactFile.ReadAll())
            out.push_back(ContactFieldText(r, ContactField::Mail));
        return out;
    };
    // The second of two Bobs edited and renamed: only it changes.
    EXPECT_EQ(SaveContactAt(1, "Bob", Contact("Robert", "second@x.org")), 1u);
    EXPECT_EQ(Names(ContactFile.ReadAll()), (std::vector<std::string>{"Bob", "Robert", ""}));
    // A new contact never takes the place of the one without a name.
    EXPECT_EQ(SaveContactAt(std::nullopt, "", Contact("New", "new@x.org")), 3u);
    // Without a place the contact is appended, and the returned number is its new position, 3.
    EXPECT_EQ(mails(), (std::vector<std::string>{"first@x.org", "second@x.org", "", "new@x.org"}));
    // A place whose record changed meanwhile is not written: the edit is added.
    EXPECT_EQ(SaveContactAt(1, "Bob", Contact("Bobby", "b@x.org")), 4u);
    // Place 1 now holds Robert, not Bob, so writing there would destroy another contact. Bobby is
    // appended at place 4 instead.
    EXPECT_EQ(Names(ContactFile.ReadAll()), (std::vector<std::string>{"Bob", "Robert", "", "New", "Bobby"}));

    const std::string before = profile_.read("Contact.dat");
    // Both refusals return false and leave the bytes alone: the first has the right place but the
    // wrong case, the second a place beyond the five records.
    EXPECT_FALSE(DeleteContactAt(0, "bob"));
    EXPECT_FALSE(DeleteContactAt(9, "Bob"));
    EXPECT_EQ(profile_.read("Contact.dat"), before);
    EXPECT_TRUE(DeleteContactAt(2, ""));
    EXPECT_EQ(Names(ContactFile.ReadAll()), (std::vector<std::string>{"Bob", "Robert", "New", "Bobby"}));
    // The rewrite replaced the file whole: nothing is left beside it.
    EXPECT_EQ(test::FolderEntries(profile_.path()), std::vector<std::string>{"Contact.dat"});
}

TEST_F(ContactFileTest, ListEntriesMatchByNameOrByMailAsTheOptionSays) {
    ContactFile.Append(Contact("Ann Example", "\"Ann\" <Ann@Example.org>"));
    std::string address;
    ContactMailForListEntry("Ann Example", address);
    // The result is put in lower case as a whole, display name included.
    EXPECT_EQ(address, "\"ann\" <ann@example.org>");
    ChangeSettings([](Settings& s) { s.ShowContactNames = false; });
    address.clear();
    ContactMailForListEntry("Ann Example", address);
    // With names switched off the entry is compared with the mail field, so the contact's name
    // finds nothing and the cleared string is left as it was.
    EXPECT_EQ(address, "");
    ContactMailForListEntry("\"Ann\" <Ann@Example.org>", address);
    EXPECT_EQ(address, "\"ann\" <ann@example.org>");
}

TEST_F(ContactFileTest, ARecordCutShortIsReadPaddedAndAppendsStartOnABoundary) {
    ContactFile.Append(Contact("Whole", "w@x.org"));
    // The first 60 bytes hold the whole name field of 51 bytes and 9 bytes of the mail field, so
    // the name can still be read.
    const std::string cut = EncodeContactRecord(Contact("Cut", "c@x.org"), ContactKey()).substr(0, 60);
    std::string bytes = profile_.read("Contact.dat") + cut;
    profile_.write("Contact.dat", bytes);
    EXPECT_EQ(Names(ContactFile.ReadAll()), (std::vector<std::string>{"Whole", "Cut"}));
    ContactFile.Append(Contact("After", "a@x.org"));
    EXPECT_EQ(Names(ContactFile.ReadAll()), (std::vector<std::string>{"Whole", "Cut", "After"}));
    // The file was 815 + 60 = 875 bytes long. The append has to fill the cut record up to 1630
    // before it writes, or After would start in the middle of a record; the total is then 2445.
    EXPECT_EQ(std::filesystem::file_size(profile_.file("Contact.dat")), 3 * kContactRecordSize);
}

TEST_F(ContactFileTest, RebuildingTheAddressListAddsEveryContactsMailOnce) {
    // Marks the address file as read, so that the save made by the rebuild is not held back.
    LoadAddressList();
    AddressList.Add("Ann@x.org");
    ContactFile.Append(
        {Contact("Ann", "ann@x.org"), Contact("Zed", "zed@x.org"), Contact("Zed 2", "zed@x.org")});
    RebuildAddressList();
    EXPECT_EQ(AddressList.Lines(), (std::vector<std::string>{"Ann@x.org", "zed@x.org"}));
    // Emptying the list and loading it again proves that the rebuild also wrote the file.
    AddressList.Clear();
    LoadAddressList();
    EXPECT_EQ(AddressList.Lines(), (std::vector<std::string>{"Ann@x.org", "zed@x.org"}));
}

} // namespace
} // namespace zora
