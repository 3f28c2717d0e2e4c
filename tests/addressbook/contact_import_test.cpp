/*
 * Covers the import of contacts: what happens to names already taken, and how rows of a CSV table
 * become contact records. AddImportedContacts works on the open global ContactFile and puts its
 * questions to two callbacks, which the tests replace with scripted answers. MapCsvRecords needs
 * no file, so its test runs without the fixture.
 */
#include "addressbook/contact_file.h"
#include "addressbook/contact_import.h"
#include "core/core_globals.h"
#include "core/loaded_files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

class ContactImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = UserFolder;
        UserFolder = profile_.path() + "/";
        LoginPassword.clear();
        OpenContactFile();
    }
    void TearDown() override {
        ContactFile.Close();
        UserFolder = savedFolder_;
    }
    // Reads the names from the file in stored order, so the tests see what was written and where.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const ContactRecord& r : ContactFile.ReadAll())
            names.push_back(ContactFieldText(r, ContactField::Name));
        return names;
    }
    test::TempDir profile_;
    std::string savedFolder_;
};

ContactRecord Named(const std::string& name) {
    ContactRecord r;
    SetContactField(r, ContactField::Name, name);
    return r;
}

TEST_F(ContactImportTest, ATakenNameIsAskedAboutUntilFreeOrSkipped) {
    ContactFile.Append({Named("Ann"), Named("Bob")});
    std::vector<std::string> asked;
    // One reply is used up for each agreed rename, the last one standing for a cancelled dialog.
    // There must be as many as the import asks for, because front() on an empty vector is
    // undefined.
    std::vector<std::optional<std::string>> names = {"Bob", std::string(60, 'x'), std::nullopt};
    // The first callback decides whether to rename (true) or skip (false); the second supplies the
    // new name, or nullopt to give up.
    const DuplicateAnswers answers{[&](const std::string& name) {
                                       asked.push_back(name);
                                       return name != "Ann"; // No for Ann
                                   },
                                   [&](const std::string&) {
                                       auto next = names.front();
                                       names.erase(names.begin());
                                       return next;
                                   }};
    // Ann: No, skipped. Bob: renamed to Bob again (asked again), then to 60
    // x cut to 50. Bob (second): renamed, cancelled, skipped. Cy: new.
    const std::size_t added =
        AddImportedContacts({Named("Ann"), Named("Bob"), Named("Bob"), Named("Cy")}, answers);
    EXPECT_EQ(added, 2u);
    // The first Bob accounts for two questions, because the new name is checked again, and the
    // second Bob for one. Cy and the cut name are free and raise none.
    EXPECT_EQ(asked, (std::vector<std::string>{"Ann", "Bob", "Bob", "Bob"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob", std::string(50, 'x'), "Cy"}));
}

TEST_F(ContactImportTest, TheSameFileTwiceAsksForEveryName) {
    const std::vector<ContactRecord> file = {Named("Ann"), Named("Bob")};
    // The rename callback is left empty. That works only while the first answers false, as calling
    // an empty std::function throws.
    const DuplicateAnswers never{[](const std::string&) { return false; }, {}};
    // Nothing is taken yet, so both are added without a question.
    EXPECT_EQ(AddImportedContacts(file, never), 2u);
    int questions = 0;
    // The comma operator counts the question and then returns false, which skips the contact.
    const DuplicateAnswers count{[&](const std::string&) { return ++questions, false; }, {}};
    EXPECT_EQ(AddImportedContacts(file, count), 0u);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST(CsvMapping, FieldNumbersNilAndMistakesReportedBeforeAnything) {
    CsvTable table;
    table.FieldNames = {"Name", "Mail", "Phone"};
    table.Records = {{"Ann", "ann@x.org", "1"}, {"Bob"}};
    // Both arrays are indexed by contact field. A mapping entry is the column number as text,
    // counted from 1, or kNoCsvField for a field that gets nothing.
    std::array<std::string, kContactFieldCount> mapping, labels;
    mapping.fill(kNoCsvField);
    labels.fill("Label:");
    // Only this label differs, so finding it in the message proves that the error names the field
    // with the wrong mapping.
    labels[0] = "Name:";
    mapping[0] = "1";
    mapping[1] = "2";
    mapping[8] = "3"; // phone
    const std::vector<ContactRecord> contacts = MapCsvRecords(table, mapping, labels);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(ContactFieldText(contacts[0], ContactField::Phone), "1");
    EXPECT_EQ(ContactFieldText(contacts[1], ContactField::Name), "Bob");
    EXPECT_EQ(ContactFieldText(contacts[1], ContactField::Mail), ""); // the record was short
    // Column numbers run from 1 to 3 here, so "4" and "0" lie just outside; "2a" shows that a
    // number followed by other text is refused and not read as 2.
    for (const char* wrong : {"4", "0", "x", "2a", ""}) {
        mapping[0] = wrong;
        try {
            MapCsvRecords(table, mapping, labels);
            // Reached only when the mapping was accepted; a failure is recorded and the loop goes
            // on to the next value.
            ADD_FAILURE() << wrong;
        } catch (const ContactImportError& e) {
            EXPECT_NE(std::string(e.what()).find("\"Name:\""), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace zora
