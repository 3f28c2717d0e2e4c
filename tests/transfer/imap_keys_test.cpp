// The IMAP message keys of the index and the names of mailboxes and folders.

#include "transfer/imap_keys.h"

#include <set>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The key is checked both ways: built from three parts, then split again into the same three. The
// name containing ";UIDVALIDITY=7/;UID=9" must come back whole, with 8 and 10 taken from the end
// of the key, so a search for the first marker would fail here.
TEST(ImapKeys, AKeyIsReadFromItsEndWhateverTheMailboxIsCalled) {
    struct Case {
        std::string mailbox, validity, uid;
    };
    const Case cases[] = {
        {"INBOX", "1700000000", "23"},
        {"Box1", "5", "23"},
        {"Box12", "5", "3"},
        {"Entwürfe", "1", "1"},
        {"a;UIDVALIDITY=7/;UID=9", "8", "10"}, // a name that looks like a key
        {"", "1", "2"},
        {"Drafts", "", ""}, // waiting for its UID
    };
    // Box1 with UID 23 and Box12 with UID 3 would both read Box123 if name and UID were simply run
    // together; insert reports false for a key already in the set.
    std::set<std::string> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mailbox);
        const std::string key = MakeImapKey(c.mailbox, c.validity, c.uid);
        EXPECT_TRUE(keys.insert(key).second) << "two messages share " << key;
        const std::optional<ImapKey> parsed = ParseImapKey(key);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Mailbox, c.mailbox);
        EXPECT_EQ(parsed->UidValidity, c.validity);
        EXPECT_EQ(parsed->Uid, c.uid);
        EXPECT_EQ(parsed->Waiting(), c.uid.empty());
    }
    EXPECT_EQ(WaitingImapKey("Drafts"), MakeImapKey("Drafts", "", ""));
    EXPECT_EQ(MakeImapKey("INBOX", "1700000000", "23"), "INBOX;UIDVALIDITY=1700000000/;UID=23");
}

// Validity and UID must both be there, and the UID must be a number. One of them empty is refused,
// although both empty make a waiting key.
TEST(ImapKeys, OtherServerIdsAreNoKeys) {
    for (const char* text : {"", "INBOX123", "00000001506a7b1c", "INBOX;UIDVALIDITY=1/;UID=x",
                             "INBOX;UIDVALIDITY=/;UID=4", "INBOX;UIDVALIDITY=4/;UID=", "INBOX/;UID=4"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseImapKey(text));
    }
}

TEST(ImapKeys, MailboxesAndFoldersNameEachOther) {
    TMailAccount account;
    account.IncomingFolder = "Work\\";
    struct Case {
        std::string mailbox;
        char separator;
        std::string folder;
    };
    const Case cases[] = {
        {"INBOX", '.', "Work\\INBOX\\"},          {"Lists.Dev", '.', "Work\\Lists\\Dev\\"},
        {"Lists/Dev", '/', "Work\\Lists\\Dev\\"}, {"Lists.Dev", '/', "Work\\Lists.Dev\\"},
        {"Entwürfe", '.', "Work\\Entwürfe\\"},    {"flat\\name", '\0', "Work\\flat\\name\\"},
    };
    // A dot splits Lists.Dev only where the dot is the server's separator; under '/' it stays part
    // of one folder name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mailbox);
        EXPECT_EQ(MailboxFolder(account, c.mailbox, c.separator), c.folder);
        EXPECT_EQ(FolderMailbox(account, c.folder, c.separator), c.mailbox);
    }
    EXPECT_EQ(MailboxFolder(account, "", '.'), "Work\\");
    EXPECT_EQ(MailboxPath("Lists.Dev", '.'), "Lists\\Dev");
    // Refused are the incoming folder itself, folders outside it, Workshop, which merely begins
    // with the same letters, and a path without its closing backslash.
    for (const char* folder : {"Work\\", "Home\\INBOX\\", "Workshop\\INBOX\\", "Work\\INBOX", ""}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(FolderMailbox(account, folder, '.'));
    }
}

} // namespace
} // namespace zora
