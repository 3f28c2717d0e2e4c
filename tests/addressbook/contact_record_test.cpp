/*
 * Pins down the stored form of one contact: 815 bytes made of twelve fields, each a length byte
 * followed by its text, and a reserved block at the end. The tests set fields directly or through
 * SetContactField, then compare EncodeContactRecord and DecodeContactRecord with bytes written out
 * by hand. Existing contact files depend on this layout, so a change that breaks these values
 * makes them unreadable.
 */
#include "addressbook/contact_record.h"
#include "core/core_globals.h"
#include "core/scrambler_keys.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ContactRecord, GoldenBytesOfOneRecord) {
    ContactRecord record;
    record[ContactField::Name] = "ab";
    record[ContactField::Mail] = "x@y";
    record[ContactField::Note] = "\xE9"; // é in Windows-1252: above 127, stored as it is
    // Fifty blanks fill the field and must survive the round trip, so blanks at the end are not
    // trimmed.
    record[ContactField::Categorie] = std::string(50, ' ');
    record.Reserved.fill('\x7F');
    // Key "A": a code c of 32..126 becomes ((c + 65 - 64) mod 95) + 32.
    std::string expected(815, '\0');
    // The length byte stays unscrambled. For 'a', code 97: (97 + 1) mod 95 = 3, and 3 + 32 = 35,
    // which is '#'.
    expected.replace(0, 3, "\x02#$");
    expected.replace(51, 4, "\x03:a;");
    expected.replace(510, 2, "\x01\xE9");
    // Length 50 is hex 32. A blank, code 32, gives 33 + 32 = 65, the letter A.
    expected.replace(611, 51, "\x32" + std::string(50, 'A'));
    // The reserved block runs from 662 to the end, 662 + 153 = 815, and is copied without
    // scrambling.
    expected.replace(662, 153, std::string(153, '\x7F'));
    const std::string stored = EncodeContactRecord(record, "A");
    ASSERT_EQ(stored.size(), kContactRecordSize);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(DecodeContactRecord(stored, "A"), record);
}

TEST(ContactRecord, OffsetsAndCapacitiesOfEveryField) {
    // Each field takes its capacity plus one length byte: ten fields of 51 bring the note to 510,
    // and its 101 bytes bring the last field to 611.
    const std::size_t offsets[] = {0, 51, 102, 153, 204, 255, 306, 357, 408, 459, 510, 611};
    for (std::size_t i = 0; i < kContactFieldCount; ++i) {
        const ContactFieldLayout& layout = LayoutOf(static_cast<ContactField>(i));
        EXPECT_EQ(layout.Offset, offsets[i]);
        EXPECT_EQ(layout.Capacity, i == 10 ? 100u : 50u);
        ContactRecord record;
        record.Fields[i] = "Q";
        const std::string stored = EncodeContactRecord(record, "");
        EXPECT_EQ(stored.substr(offsets[i], 2), "\x01Q");
    }
}

// The last check passes only 20 bytes, the length and 19 letters. The length still reads as 50, so
// 31 zeros follow the letters.
TEST(ContactRecord, ReservedBytesAreKeptAndDamagedLengthsRead) {
    std::string stored(815, '\0');
    // The 153 values wrap around at 256 but are all different, so a shifted or lost byte is
    // noticed.
    for (std::size_t i = 662; i < 815; ++i)
        stored[i] = static_cast<char>(i);
    stored[0] = '\xFF'; // a length beyond the capacity reads as the capacity
    stored.replace(1, 50, std::string(50, 'n'));
    const ContactRecord record = DecodeContactRecord(stored, "");
    EXPECT_EQ(record[ContactField::Name], std::string(50, 'n'));
    const std::string written = EncodeContactRecord(record, "");
    // Only the reserved part is compared, since the damaged length FF is written back as 50.
    EXPECT_EQ(written.substr(662), stored.substr(662));
    // A record cut short reads as padded with zeros.
    EXPECT_EQ(DecodeContactRecord(stored.substr(0, 20), "")[ContactField::Name],
              std::string(19, 'n') + std::string(31, '\0'));
}

TEST(ContactRecord, FieldsTakeWindows1252AndTellWhatTheyChanged) {
    // Capacity counts bytes of the code page, not of UTF-8. In the last case 49 letters and two
    // replaced ones make 51 bytes, so one question mark is cut and both flags are set.
    struct Case {
        const char* name;
        ContactField field;
        std::string utf8, stored;
        bool replaced, cut;
    };
    const Case cases[] = {
        {"plain", ContactField::Name, "Ann", "Ann", false, false},
        {"letters of the code page", ContactField::City, "Zürich €", "Z\xFCrich \x80", false, false},
        {"a letter it lacks is replaced visibly", ContactField::Name, "Łódź",
         "?\xF3"
         "d?",
         true, false},
        {"a 60-character name keeps 50", ContactField::Name, std::string(60, 'x'), std::string(50, 'x'),
         false, true},
        {"a note keeps 100", ContactField::Note, std::string(100, 'y'), std::string(100, 'y'), false, false},
        {"both", ContactField::Mail, std::string(49, 'm') + "ŁŁ", std::string(49, 'm') + "?", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactRecord record;
        const FieldChange change = SetContactField(record, c.field, c.utf8);
        EXPECT_EQ(record[c.field], c.stored);
        EXPECT_EQ(change.Replaced, c.replaced);
        EXPECT_EQ(change.Cut, c.cut);
    }
    ContactRecord record;
    SetContactField(record, ContactField::City, "Zürich €");
    EXPECT_EQ(ContactFieldText(record, ContactField::City), "Zürich €");
}

TEST(ContactRecord, TheKeyIsTheLoginPasswordElseTheBuiltInOne) {
    // The password is global and is put back at the end; EXPECT checks don't leave the test, so
    // that line is reached even after a failure.
    const std::string saved = LoginPassword;
    LoginPassword.clear();
    EXPECT_EQ(ContactKey(), ScramblerKeys().ContactKey);
    ContactRecord record;
    record[ContactField::Name] = "Ann";
    const std::string underDefault = EncodeContactRecord(record, ContactKey());
    // Starts at 1 to pass over the length byte, which would differ from the text anyway.
    EXPECT_NE(underDefault.substr(1, 3), "Ann");
    LoginPassword = "secret";
    EXPECT_EQ(ContactKey(), "secret");
    // Without re-keying, the records read back as scrambled text.
    EXPECT_NE(DecodeContactRecord(underDefault, ContactKey())[ContactField::Name], "Ann");
    LoginPassword = saved;
}

} // namespace
} // namespace zora
