// Retrieved messages filed into a profile of their own: the real-world
// corpus and small messages that show one rule each.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/list_handover.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/leading_dots.h"
#include "transfer/message_filing.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

namespace zora {
namespace {

class MessageFilingTest : public test::StoreTest {
protected:
    void SetUp() override {
        test::StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
        ChangeSettings([](Settings& s) { s.CurrentFolder = "\\Inbox\\"; });
    }
};

std::vector<std::string> CorpusMessages() {
    std::vector<std::string> files;
    const std::regex match(R"(.*\.msg|msg_.*\.txt)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime")) {
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), match))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(MessageFilingTest, EveryCorpusMessageIsFiledOnceWithItsBodyAndMarks) {
    const std::vector<std::string> files = CorpusMessages();
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    std::size_t asRetrieved = 0;
    for (std::size_t n = 0; n < files.size(); ++n) {
        const std::string raw = test::Retrieved(ReadFileToString(files[n]));
        const std::string uid = "uid" + std::to_string(n);
        const TMailFile filed = FileRetrievedMessage(raw, test::HomeAccount(), uid, true);
        EXPECT_EQ(filed.ServerUid, uid);
        EXPECT_EQ(filed.Folder, "\\Inbox\\");
        std::string stuffed = raw;
        StuffLeadingDots(stuffed);
        // A mail whose attachment was renamed is stored as written again.
        if (ReadStoredMessageRaw(filed) == stuffed) ++asRetrieved;
        TIdMessage stored;
        ParseStoredMessage(filed, stored);
        EXPECT_EQ(stored.MsgId(), filed.Id.substr(filed.Id.find('-') + 1)) << files[n];
    }
    EXPECT_GT(asRetrieved, files.size() / 2);
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
    EXPECT_EQ(PendingListRows.Count(), PendingRowLines * files.size());

    // The index was saved after every mail: read back, it holds each mail once.
    LoadMailHeadList();
    std::vector<std::string> uids;
    for (const TMailFile& record : test::IndexRecords())
        uids.push_back(record.ServerUid);
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
    EXPECT_EQ(uids.size(), files.size());
}

TEST_F(MessageFilingTest, LinesOfDotsReachTheStoredMailAsSent) {
    const TMailFile filed =
        FileRetrievedMessage("From: a@example.org\r\nSubject: dots\r\n\r\n.\r\n..\r\n.x\r\nend\r\n",
                             test::HomeAccount(), "u1", false);
    TIdMessage stored;
    ParseStoredMessage(filed, stored);
    const std::vector<std::string> body(stored.Body.begin(), stored.Body.end());
    EXPECT_EQ(body, (std::vector<std::string>{".", "..", ".x", "end"}));
}

TEST_F(MessageFilingTest, AMailThatCannotBeIndexedLeavesNoMarks) {
    ClearMailHeadList();
    EXPECT_THROW(FileRetrievedMessage("From: a@example.org\r\nSubject: s\r\n\r\nbody\r\n",
                                      test::HomeAccount(), "u1", false),
                 StoreError);
    EXPECT_EQ(UnreadList.Count(), 0u);
    EXPECT_EQ(PendingListRows.Count(), 0u);
}

} // namespace
} // namespace zora
