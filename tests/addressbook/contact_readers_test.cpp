// The readers of other programs' address-book exports, on files as those
// programs write them.

#include "addressbook/csv_table.h"
#include "addressbook/ldif_import.h"
#include "addressbook/vcard_reader.h"
#include "core/file_helpers.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Reads from the source tree, so the result does not depend on the directory the test is started
// in.
std::string Fixture(const std::string& name) {
    return ReadFileToString(test::SourceDir() + "/tests/data/addressbook/" + name);
}

std::string Field(const ContactRecord& r, ContactField f) {
    return ContactFieldText(r, f);
}

TEST(Csv, QuotedSeparatorsLineBreaksQuotesAndTheByteOrderMark) {
    const CsvTable table = ParseCsv(Fixture("outlook-contacts.csv"), ',');
    ASSERT_EQ(table.FieldNames.size(), 9u);
    EXPECT_EQ(table.FieldNames.front(), "First Name"); // no mark before it
    // ASSERT and not EXPECT, because the indexes below would read past the end of a shorter table.
    ASSERT_EQ(table.Records.size(), 3u);
    EXPECT_EQ(table.Records[0][6], "Example Trading, Ltd");
    // A comma or line break inside quotes belongs to the field. The break is kept as CR LF and
    // does not start a new record.
    EXPECT_EQ(table.Records[0][8], "Met at the fair,\r\nsecond line of the note");
    EXPECT_EQ(table.Records[1][2], "Bob O\"Brien");
    EXPECT_EQ(table.Records[1].size(), 9u); // empty fields at the end count
    EXPECT_EQ(table.Records[2][2], "Jürgen Müller");
}

// The first line of each text supplies the field names, so the expected records begin with the
// second.
TEST(Csv, EdgeCases) {
    // In the open quote case the separator and the final line feed both become part of the field,
    // since nothing closes it. In the Windows-1252 case the byte E9 is not valid UTF-8 where it
    // stands, so the text is converted and é comes out as C3 A9.
    struct Case {
        const char* text;
        char separator;
        std::vector<std::vector<std::string>> records;
    } cases[] = {
        {"a;b\n1;2\n\n3;4", ';', {{"1", "2"}, {"3", "4"}}},  // an empty line is no record
        {"a;b\r\n\"open;quote\n", ';', {{"open;quote\n"}}},  // an open quote runs to the end
        {"a,b\n\"\",x\n", ',', {{"", "x"}}},                 // an empty quoted field
        {"name\n\xE9t\xE9\n", ';', {{"\xC3\xA9t\xC3\xA9"}}}, // Windows-1252 bytes
        {"", ';', {}},
    };
    for (const Case& c : cases) {
        const CsvTable table = ParseCsv(c.text, c.separator);
        // Prints the text on failure, as the cases carry no names.
        EXPECT_EQ(table.Records, c.records) << c.text;
    }
}

TEST(Ldif, AThunderbirdExportWithBase64FoldedLinesAndUnnamedEntries) {
    const std::vector<ContactRecord> contacts = ParseLdifContacts(Fixture("thunderbird-export.ldi"));
    ASSERT_EQ(contacts.size(), 2u); // the entry with only a common name has no name
    const ContactRecord& ann = contacts[0];
    // Given name and surname are joined with nothing between them, here and for the second
    // contact.
    EXPECT_EQ(Field(ann, ContactField::Name), "AnnLee");
    EXPECT_EQ(Field(ann, ContactField::Mail), "ann.lee@example.org");
    EXPECT_EQ(Field(ann, ContactField::Phone), "+44 20 7946 0001");
    EXPECT_EQ(Field(ann, ContactField::Company), "Example Trading Ltd");
    EXPECT_EQ(Field(ann, ContactField::Title), "Buyer");
    EXPECT_EQ(Field(ann, ContactField::Zipcode), "EC1A 1BB");
    EXPECT_EQ(Field(ann, ContactField::Note), "");
    EXPECT_EQ(Field(ann, ContactField::Categorie), "");
    const ContactRecord& juergen = contacts[1];
    // Names come out as UTF-8, whether the export held them plain or in base64.
    EXPECT_EQ(Field(juergen, ContactField::Name), "JürgenMüller");
    EXPECT_EQ(Field(juergen, ContactField::Address), "Hauptstrasse 5");
    EXPECT_EQ(Field(juergen, ContactField::Mobile), "+49 170 0000000");
    EXPECT_EQ(Field(juergen, ContactField::City), "Berlin");
    EXPECT_EQ(Field(juergen, ContactField::Country), "Germany");
    EXPECT_EQ(Field(juergen, ContactField::Phone), ""); // not the previous entry's
}

TEST(Ldif, TheFirstKeyStartsEveryEntry) {
    const std::vector<ContactRecord> contacts =
        ParseLdifContacts("version: 1\n# exported\nmail: a@x.org\nsn: A\nmail: b@x.org\nsn: B\ngivenname:\n");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(Field(contacts[1], ContactField::Name), "B");
    EXPECT_EQ(Field(contacts[1], ContactField::Mail), "b@x.org");
    EXPECT_TRUE(ParseLdifContacts("").empty());
    // A line without a colon has no key, so it can't begin an entry.
    EXPECT_TRUE(ParseLdifContacts("no colon at all\n\n").empty());
}

TEST(VCard, Version30WithTwoAddressesAQuotedNoteAndAGroupedLine) {
    const VCard card = ReadVCard(Fixture("ann-lee-v30.vcf"));
    EXPECT_FALSE(card.Failed);
    EXPECT_EQ(card.FormattedName, "Ann Lee");
    // All mail addresses are kept, in a list whose order the comparison checks too.
    EXPECT_EQ(card.Emails,
              (std::vector<std::string>{"ann.lee@example.org", "ann@home.example", "a.lee@work.example"}));
    EXPECT_EQ(card.Phones, (std::vector<std::string>{"+44 20 7946 0001", "+44 7700 900123"}));
    // The card has room for one postal address, so of the two in the file only the London one is
    // kept.
    EXPECT_EQ(card.Street, "1 Market Street");
    EXPECT_EQ(card.Locality, "London");
    EXPECT_EQ(card.PostalCode, "EC1A 1BB");
    EXPECT_EQ(card.Country, "United Kingdom");
}

TEST(VCard, Version21QuotedPrintableWithCharsetsAndASoftBreak) {
    const VCard card = ReadVCard(Fixture("juergen-v21.vcf"));
    EXPECT_FALSE(card.Failed);
    // Two steps lie behind this: the quoted-printable codes are turned into bytes, and those are
    // converted from the charset named on the line to UTF-8.
    EXPECT_EQ(card.FormattedName, "Jürgen Müller");
    EXPECT_EQ(card.Emails, std::vector<std::string>{"j.mueller@example.de"});
    EXPECT_EQ(card.Phones, std::vector<std::string>{"+49 170 0000000"});
    EXPECT_EQ(card.Street, "Hauptstraße 5");
    EXPECT_EQ(card.Locality, "Berlin");
}

TEST(VCard, Version40WithFoldingEscapesAndATelephoneUri) {
    const VCard card = ReadVCard(Fixture("chloe-v40.vcf"));
    EXPECT_FALSE(card.Failed);
    EXPECT_EQ(card.FormattedName, "Chloé Dubois");
    EXPECT_EQ(card.Emails, std::vector<std::string>{"chloe.dubois@example.fr"});
    // A telephone URI begins with tel:, which is taken off; the hyphens of the number stay.
    EXPECT_EQ(card.Phones, std::vector<std::string>{"+33-1-23-45-67-89"});
    // vCard text writes a literal comma with a backslash before it. The street has the comma
    // without the backslash and is not split there.
    EXPECT_EQ(card.Street, "12 rue de la Paix, bât. B");
}

// Failed is set when no card begins or when the text stops before END:VCARD; what was read up to
// there is still returned. An FN line before BEGIN:VCARD is ignored, so that case has no name.
TEST(VCard, BrokenCardsKeepWhatWasRead) {
    // Without FN the name is built from N, which lists the family name first: Doe;Jane becomes
    // Jane Doe. Keywords match in any case, a bare line feed ends a line, and reading stops after
    // the first card.
    struct Case {
        const char* text;
        bool failed;
        const char* name;
    } cases[] = {
        {"", true, ""},
        {"FN:Outside\r\n", true, ""},
        {"BEGIN:VCARD\r\nFN:Cut short\r\nEMAIL:a@b.c\r\n", true, "Cut short"},
        {"BEGIN:VCARD\r\nN:Doe;Jane\r\nEND:VCARD\r\n", false, "Jane Doe"}, // no FN
        {"begin:vcard\nfn:Lower Case\nend:vcard\n", false, "Lower Case"},
        {"BEGIN:VCARD\r\nFN:First\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Second\r\nEND:VCARD\r\n", false, "First"},
    };
    for (const Case& c : cases) {
        const VCard card = ReadVCard(c.text);
        EXPECT_EQ(card.Failed, c.failed) << c.text;
        EXPECT_EQ(card.FormattedName, c.name) << c.text;
    }
}

} // namespace
} // namespace zora
