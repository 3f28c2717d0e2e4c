// What the server preview shows of a header and hands back to the check.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "tests/store/store_fixture.h"
#include "transfer/server_preview_rows.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;

// Each test builds rows from header text it parses itself, so no server is involved. What the rows
// are compared with is the mail index, which SetUp loads after the base fixture has prepared the
// store.
class ServerPreviewRowsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
    }
    static void Read(TIdMessage& message, const std::string& text) {
        std::istringstream in(text);
        message.LoadFromStream(in, true);
    }
};

TEST_F(ServerPreviewRowsTest, ARowShowsTheDecodedHeaderItsSizeAndWhetherTheMailIsKnown) {
    TIdMessage header;
    Read(header,
         "From: =?UTF-8?Q?J=C3=BCrgen?= <j@example.org>\r\nTo: a@example.org, \"B\" <b@example.org>\r\n"
         "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\r\nDate: Mon, 21 Dec 2026 12:00:00 +0000\r\n"
         "Message-ID: <m1@example.org>\r\n\r\n");
    // The size is shown in units of 1024 bytes with two decimals: 2560 / 1024 = 2.50. The server's
    // deleted flag, passed as true, reaches only FlaggedDeleted, and the row's own Delete mark
    // stays off.
    const ServerHeaderRow row = MakeServerHeaderRow(header, 2560, true, "Acc");
    EXPECT_FALSE(row.Failed);
    EXPECT_EQ(row.Sender, "\"Jürgen\" <j@example.org>");
    EXPECT_EQ(row.Subject, "Grüße");
    EXPECT_EQ(row.To, "a@example.org, B <b@example.org>");
    EXPECT_EQ(row.MessageId, "<m1@example.org>");
    EXPECT_EQ(row.SizeText, "2.50");
    EXPECT_TRUE(row.FlaggedDeleted);
    EXPECT_FALSE(row.Known);
    EXPECT_TRUE(row.Download);
    EXPECT_FALSE(row.Delete);

    // Filed for the account with that sender, Message-ID and date: known;
    // for another account it is not.
    TMailFile stored = test::FolderMail("Inbox\\", 1);
    // The stored Id has a number and a dash before the Message-ID, while the row holds the bare
    // Message-ID. The lookup has to find one from the other.
    stored.Id = "45000.5-<m1@example.org>";
    stored.From = row.Sender;
    stored.Date = header.Date;
    test::FileMails({stored});
    EXPECT_TRUE(MakeServerHeaderRow(header, 10, false, "Acc").Known);
    EXPECT_FALSE(MakeServerHeaderRow(header, 10, false, "Other").Known);
}

TEST_F(ServerPreviewRowsTest, AHeaderWithoutADateShowsThePreviewsTimeAndIsNeverKnown) {
    TIdMessage header;
    Read(header, "From: a@example.org\r\nSubject: Undated\r\n\r\n");
    const double before = NowDayCount();
    const ServerHeaderRow row = MakeServerHeaderRow(header, -1, false, "Acc");
    EXPECT_FALSE(row.DateText.empty());
    EXPECT_FALSE(row.Known);
    EXPECT_EQ(row.SizeText, ""); // the server gave no size
    EXPECT_LT(NowDayCount() - before, 1.0);
}

TEST_F(ServerPreviewRowsTest, TheMarksGiveTheSkipFlagsAndEachDeletionOnce) {
    // A default row is downloaded and not deleted. The row at index i stands for mail number i +
    // 1, so the marks on rows[2] and rows[3] concern mails 3 and 4.
    std::vector<ServerHeaderRow> rows(4);
    rows[1].Download = false;
    rows[2].Delete = true; // downloaded and then deleted
    rows[3] = FailedServerHeaderRow();
    rows[3].Download = false;
    rows[3].Delete = true;
    EXPECT_THAT(SkipFlagsOf(rows).Lines(), ElementsAre("false", "true", "false", "true"));
    // Mail 3 is queued already, so its mark must not add it a second time, and only "4" is
    // appended.
    StringList deletions({"3"});
    QueueMarkedDeletions(rows, deletions);
    EXPECT_THAT(deletions.Lines(), ElementsAre("3", "4"));
    EXPECT_TRUE(SkipFlagsOf({}).Empty());
    EXPECT_EQ(rows[3].Subject, "Failure!");
    EXPECT_EQ(rows[3].Sender, "Failure!");
}

TEST_F(ServerPreviewRowsTest, APreviewFileTakesTheFirstFreeNumber) {
    UserFolder = profile_.path() + "/";
    EXPECT_EQ(NewPreviewFileName(), UserFolder + "temp/MailPreview0.eml");
    profile_.write("temp/MailPreview0.eml", "x");
    // With 0 and 2 taken the answer is 1: the search fills the first gap and does not count on
    // from the highest number.
    profile_.write("temp/MailPreview2.eml", "x");
    EXPECT_EQ(NewPreviewFileName(), UserFolder + "temp/MailPreview1.eml");
}

} // namespace
} // namespace zora
