// Whole POP3 checks against dovecot: what is filed, what is deleted on the
// server and when, and how the connection is made.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "maillib/message_parts.h"
#include "maillib/pop3_client.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "tests/maillib/peer_client.h"
#include "tests/support/paths.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "transfer/leading_dots.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class Pop3CheckPeerTest : public test::Pop3CheckTest {};

std::vector<std::string> CorpusMessages() {
    std::vector<std::string> files;
    const std::regex match(R"(.*\.msg|msg_.*\.txt)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime"))
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), match))
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Every message of the user's mailbox as the server sends it, by uid.
std::map<std::string, std::string> ServerCopies(const test::MailUser& user) {
    TIdPOP3 pop3;
    test::PointAtPeer(pop3, "POP3_PORT", utNoTLSSupport);
    pop3.Username = user.name;
    pop3.Password = user.password;
    pop3.Connect();
    StringList uidl;
    EXPECT_TRUE(pop3.UIDL(uidl));
    std::map<std::string, std::string> copies;
    for (const std::string& line : uidl) {
        const std::size_t blank = line.find(' ');
        std::ostringstream raw;
        EXPECT_TRUE(pop3.RetrieveRaw(std::stoi(line.substr(0, blank)), raw));
        copies[line.substr(blank + 1)] = raw.str();
    }
    pop3.Disconnect();
    return copies;
}

// The file names of the message's attachments that carry an extension: the
// filing keeps those as they are.
std::set<std::string> NamedAttachments(const std::string& raw) {
    std::string stuffed = raw;
    StuffLeadingDots(stuffed);
    TIdMessage message;
    std::istringstream in(stuffed);
    message.LoadFromStream(in);
    std::set<std::string> names;
    for (std::size_t k = 0; k < message.MessageParts.Count(); ++k) {
        if (message.MessageParts[k].PartType() != TIdMessagePartType::mptAttachment) continue;
        const auto& part = static_cast<TIdAttachment&>(message.MessageParts[k]);
        if (part.FileName.find('.') != std::string::npos) names.insert(part.FileName);
    }
    return names;
}

TEST_F(Pop3CheckPeerTest, AMailboxOfTheCorpusIsFiledWholeAndOnlyOnce) {
    const std::vector<std::string> files = CorpusMessages();
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    const test::MailUser user = test::NewMailUser("pop3-corpus");
    for (const std::string& file : files)
        test::DeliverMessage(user.maildir, ReadFileToString(file));
    const std::map<std::string, std::string> sent = ServerCopies(user);
    ASSERT_EQ(sent.size(), files.size());

    const TMailAccount account = PeerAccount("Corpus", user);
    RunCheck(account);
    const std::vector<TMailFile> records = RecordsOf("Corpus");
    ASSERT_EQ(records.size(), files.size());
    std::size_t rewritten = 0;
    for (const TMailFile& record : records) {
        SCOPED_TRACE(record.Subject + " " + record.ServerUid);
        ASSERT_EQ(sent.count(record.ServerUid), 1u);
        const std::string& raw = sent.at(record.ServerUid);
        EXPECT_EQ(record.Folder, "\\Inbox\\");
        const std::set<std::string> named = NamedAttachments(raw);
        for (const std::string& name : named)
            EXPECT_THAT(record.Attachments, Contains(name));
        std::string stuffed = raw;
        StuffLeadingDots(stuffed);
        if (ReadStoredMessageRaw(record) != stuffed) {
            // Only a mail with an attachment the filing had to name is written anew.
            ++rewritten;
            EXPECT_GT(record.Attachments.size(), named.size());
        }
    }
    EXPECT_LT(rewritten, files.size() / 2);
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
    EXPECT_FALSE(CheckFailed);
    EXPECT_TRUE(Logged("Done: Corpus"));
    EXPECT_THAT(test::MaildirMessages(user.maildir), SizeIs(files.size())) << "left on the server";

    // The next check finds every message known.
    const std::int64_t bodyBytes = std::filesystem::file_size(UserFolder + "Mail.dat");
    RunCheck(account);
    EXPECT_THAT(RecordsOf("Corpus"), SizeIs(files.size()));
    EXPECT_EQ(std::filesystem::file_size(UserFolder + "Mail.dat"), bodyBytes);
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
}

} // namespace
} // namespace zora
