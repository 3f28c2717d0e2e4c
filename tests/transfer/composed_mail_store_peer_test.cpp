// Storing composed mail: a draft is one stored mail with every address as
// written (Bcc included) and marks nothing answered; the to-send folder gets
// one mail per To address with CC and BCC on the first only; a mail opened
// with "send again" is replaced once; an error leaves the store unchanged.
// Each To address joins the collected and the trusted addresses.

#include "addressbook/address_file.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/list_settings.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "tests/support/peers.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/outbox_send.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::IndexRecords;

// Every test starts with one account, Work, and with the collected and trusted addresses read from
// the test's own profile. StoreComposedMail changes these lists as well as the mail store.
class ComposedStoreTest : public test::SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        AddAccount("Work", "work@zora.test");
        LoadAddressList();
        LoadListSetting(ListSetting::TrustedAddresses);
    }
    void TearDown() override {
        // The list is shared by the whole program, so addresses trusted here would otherwise still
        // be trusted in later tests.
        TrustedAddresses = StringList();
        SendTest::TearDown();
    }

    // A received mail to answer, filed in the inbox.
    TMailFile Received() {
        // Read back by its Id after filing, so the tests work with the record as the index holds
        // it.
        TMailFile m = test::FolderMail("Work\\Inbox\\", 1);
        test::FileMails({m});
        return test::RecordWithId(m.Id);
    }

    // Parses the stored message itself, so a test can compare the headers written with the fields
    // kept in the index. A header that is missing gives an empty string.
    static std::string Header(const TMailFile& record, const std::string& name) {
        TIdMessage message;
        ParseStoredMessage(record, message);
        return message.Headers.Values(name);
    }
};

TEST_F(ComposedStoreTest, ADraftKeepsEveryAddressInOneMailAndMarksNothingAnswered) {
    const TMailFile answered = Received();
    ComposedMail c = Composed("Work", "a@x; b@x; c@x", "cc@x", "bcc@x");
    c.SourceMail = answered;
    ASSERT_EQ(StoreComposedMail(c, StoreTarget::Draft), "");

    const auto records = IndexRecords();
    // The received mail and a single draft: three To addresses do not make three drafts. The draft
    // is the newer one and comes first.
    ASSERT_EQ(records.size(), 2u);
    const TMailFile& draft = records[0];
    EXPECT_EQ(draft.Folder, "Work\\Drafts\\");
    // The index keeps the addresses as typed, with semicolons, while the header of the stored
    // message separates them with commas.
    EXPECT_EQ(draft.ToAddress, "a@x; b@x; c@x");
    EXPECT_EQ(Header(draft, "To"), "a@x, b@x, c@x");
    EXPECT_EQ(Header(draft, "Cc"), "cc@x");
    EXPECT_EQ(Header(draft, "Bcc"), "bcc@x");
    EXPECT_FALSE(test::RecordWithId(answered.Id).Answered);
}

TEST_F(ComposedStoreTest, ToSendFilesOneMailPerAddressWithCcAndBccOnTheFirst) {
    // The leading blank and the empty entry between the two semicolons are dropped, so two
    // addresses and two mails remain.
    ComposedMail c = Composed("Work", " a@x;; b@x", "cc@x", "bcc@x");
    const std::string pdf = profile_.path() + "/report.pdf";
    WriteStringToFile("%PDF-1.4 not shown in a view", pdf);
    // Attachments are given as one text of paths, each followed by a semicolon and a blank. The
    // file has to exist, or storing ends with an error.
    c.Mail.AttachmentText = pdf + "; ";
    ASSERT_EQ(StoreComposedMail(c, StoreTarget::ToSend), "");
    const auto records = IndexRecords(); // newest first
    ASSERT_EQ(records.size(), 2u);
    // With the newest first, the mail for the first address is at index 1; that is the one that
    // carries CC and BCC.
    EXPECT_EQ(records[1].ToAddress, "a@x");
    EXPECT_EQ(records[0].ToAddress, "b@x");
    for (const TMailFile& r : records)
        EXPECT_EQ(r.Folder, "Work\\To send\\");
    EXPECT_EQ(Header(records[1], "To"), "a@x");
    EXPECT_EQ(Header(records[1], "Cc"), "cc@x");
    EXPECT_EQ(Header(records[1], "Bcc"), "bcc@x");
    EXPECT_EQ(Header(records[0], "To"), "b@x");
    EXPECT_EQ(Header(records[0], "Cc"), "");
    EXPECT_EQ(Header(records[0], "Bcc"), "");
    for (const TMailFile& r : records) // every copy keeps the attachment
        EXPECT_NE(ReadStoredMessageRaw(r).find("report.pdf"), std::string::npos);
    for (const char* to : {"a@x", "b@x"}) {
        EXPECT_GE(AddressList.IndexOf(to), 0) << to;
        EXPECT_TRUE(IsTrustedSender(to)) << to;
    }
    EXPECT_FALSE(IsTrustedSender("cc@x"));
    // The file already holds both addresses, so they are saved as part of storing and not at some
    // later moment.
    EXPECT_EQ(profile_.read("MList.dat"), "a@x\r\nb@x\r\n");
}

TEST_F(ComposedStoreTest, ASendAgainDraftResavedReplacesItselfOnce) {
    ComposedMail first = Composed("Work", "a@x; b@x");
    ASSERT_EQ(StoreComposedMail(first, StoreTarget::Draft), "");
    const TMailFile old = IndexRecords()[0];
    ComposedMail again = Composed("Work", "a@x; b@x; c@x");
    again.SourceMail = old;
    again.SendAgain = true;
    ASSERT_EQ(StoreComposedMail(again, StoreTarget::ToSend), "");
    std::vector<TMailFile> live;
    // A replaced mail can stay in the index with Deleted set, so only the others are counted.
    // Three remain, one for each To address; a fourth would be the old draft.
    for (const TMailFile& r : IndexRecords())
        if (!r.Deleted) live.push_back(r);
    ASSERT_EQ(live.size(), 3u);
    for (const TMailFile& r : live)
        EXPECT_EQ(r.Folder, "Work\\To send\\");
}

TEST_F(ComposedStoreTest, ErrorsStoreNothing) {
    struct Case {
        const char* what;
        ComposedMail mail;
        const char* error;
    };
    ComposedMail missingFile = Composed("Work", "a@x");
    missingFile.Mail.AttachmentText = profile_.path() + "/no-such-file.pdf; ";
    const Case cases[] = {
        {"no account", Composed("Gone", "a@x"), "Please choose a mail account."},
        {"missing attachment", missingFile, "no-such-file.pdf"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = StoreComposedMail(c.mail, StoreTarget::Draft);
        // Only a part is compared, because the message about a missing attachment may hold more
        // than the file name.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Checked after each case: the errors must be found before the first record is written.
        EXPECT_TRUE(IndexRecords().empty());
    }
}

} // namespace
} // namespace zora
