// The upload of stored mails into an IMAP mailbox, against dovecot: the mails
// are filed by a real check of INBOX first, so the store holds them as a
// check leaves them (dot-stuffed), and go back up over STARTTLS.

#include "core/day_count.h"
#include "core/file_helpers.h"
#include "tests/support/paths.h"
#include "tests/support/silent_peer.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/imap_server.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "transfer/upload_to_imap.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lines beginning with "." (one alone among them) are what the store's
// stuffing changes; the corpus message, without subject or Message-ID, has
// one too.
std::vector<std::string> Messages() {
    return {test::SmallMessage("plain"),
            "From: <dots@example.org>\r\nTo: me@example.org\r\nSubject: dots\r\nMessage-ID: "
            "<dots.1@example.org>\r\n\r\n.\r\n..two\r\n.one\r\n. \r\nend\r\n",
            ReadFileToString(test::CorporaDir() + "/mime/mime4j/intermediate-boundaries.msg")};
}

std::string MessageIdLine(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        const std::string line = bytes.substr(at, end - at);
        if (line.empty() || end == std::string::npos) break;
        if (line.size() > 11 && std::equal(line.begin(), line.begin() + 11, "message-id:",
                                           [](char a, char b) { return std::tolower(a) == b; }))
            return line;
        at = end + 2;
    }
    return {};
}

class UploadToImapPeerTest : public test::Pop3CheckTest {
protected:
    // STARTTLS required and the certificate checked, as the check does it;
    // only INBOX is walked, so the check never sees the upload's mailbox.
    TMailAccount Account(const test::MailUser& user, const std::string& name = "Upload") {
        TMailAccount a = test::DovecotImapAccount(name, user.name, user.password, false);
        a.IncomingHost = test::PeerValue("TLS_HOST");
        a.IncomingSslMode = 6;
        a.ImapFolders = {"INBOX"};
        return a;
    }

    // The messages delivered to INBOX and filed by a check; the rows of
    // their records in delivery order, and the bytes the server sent for
    // each (CR LF lines), in the same order.
    void FileMessages(const test::MailUser& user, const TMailAccount& account) {
        for (const std::string& m : Messages())
            test::DeliverMessage(user.maildir, m);
        {
            test::ImapServer server(user);
            server.Create("Archive");
            for (auto& [uid, message] : server.Messages("INBOX", true))
                sent_.push_back(message.Bytes);
        }
        RunCheck(account);
        // In delivery order: the index lists the newest first.
        for (const char* subject : {"plain", "dots", ""})
            for (const TMailFile& r : RecordsOf(account.Name))
                if (r.Subject == subject)
                    rows_.push_back({r.From, r.ToAddress, r.Subject, FormatDayCount(r.Date), r.Folder, r.Id});
        ASSERT_EQ(rows_.size(), sent_.size());
    }

    std::unique_ptr<ImapUploadRun> Upload(const TMailAccount& account, const std::string& mailbox,
                                          std::vector<MessageRowFields> rows) {
        auto run = std::make_unique<ImapUploadRun>();
        run->Account = account;
        run->Login = ImapAccountLoginNow(account, nullptr);
        run->Mailbox = mailbox;
        run->Rows = std::move(rows);
        run->Execute();
        return run;
    }

    std::vector<MessageRowFields> rows_;
    std::vector<std::string> sent_;
};

TEST_F(UploadToImapPeerTest, ThreeStoredMailsGoUpAsTheyCameAndARowWithoutItsMailIsTold) {
    const test::MailUser user = test::NewMailUser("upload");
    const TMailAccount account = Account(user);
    ASSERT_NO_FATAL_FAILURE(FileMessages(user, account));

    std::vector<MessageRowFields> rows = rows_;
    MessageRowFields gone = rows_[0];
    gone.Subject = "gone";
    rows.insert(rows.begin() + 1, gone);
    const auto run = Upload(account, "Archive", rows);

    EXPECT_EQ(run->End, ImapUploadEnd::Finished);
    EXPECT_EQ(run->Uploaded, 3);
    EXPECT_THAT(run->NotUploaded, ElementsAre("\"gone\": it is no longer in the store"));
    EXPECT_EQ(ImapUploadReport(*run), "1 of 4 mails were not uploaded to \"Archive\" (Upload):\n"
                                      "\"gone\": it is no longer in the store");

    test::ImapServer server(user);
    std::vector<std::string> states, uploaded;
    for (const auto& [uid, message] : server.Messages("Archive"))
        states.push_back(message.State);
    EXPECT_THAT(states, ElementsAre("2", "2", "2")) << "appended with no flags";
    for (auto& [uid, message] : server.Messages("Archive", true))
        uploaded.push_back(message.Bytes);
    ASSERT_EQ(uploaded.size(), 3u);
    for (std::size_t i = 0; i < uploaded.size(); ++i) {
        EXPECT_EQ(uploaded[i], sent_[i]) << "mail " << i << " in row order";
        EXPECT_EQ(MessageIdLine(uploaded[i]), MessageIdLine(sent_[i]));
    }
    EXPECT_EQ(MessageIdLine(uploaded[0]), "Message-ID: <plain@example.org>");
}

struct FailureCase {
    const char* name;
    std::string userdbFields;
    // Run after the mails were filed, before the upload.
    std::function<void(const test::MailUser&, TMailAccount&, std::string& mailbox)> prepare;
    ImapUploadEnd end;
    int uploaded;
    const char* report; // its first line
    const char* why;    // in every line of NotUploaded
};

const FailureCase kFailures[] = {
    {"a missing mailbox", "", [](const test::MailUser&, TMailAccount&, std::string& m) { m = "Nowhere"; },
     ImapUploadEnd::NoMailbox, 0, "Could not open folder", ""},
    {"nobody listening", "",
     [](const test::MailUser&, TMailAccount& a, std::string&) { a.IncomingPort = test::ClosedPort(); },
     ImapUploadEnd::NoConnection, 0, "Could not connect", ""},
    {"a wrong password", "",
     [](const test::MailUser&, TMailAccount& a, std::string&) { a.Password = "wrong"; },
     ImapUploadEnd::NoConnection, 0, "Could not connect", ""},
    // The peers' certificate does not name this address.
    {"a certificate for another host", "",
     [](const test::MailUser&, TMailAccount& a, std::string&) { a.IncomingHost = "127.0.0.2"; },
     ImapUploadEnd::NoConnection, 0, "Could not connect", ""},
    {"a read-only mailbox", "userdb_mail_plugins=acl userdb_acl=vfile",
     [](const test::MailUser& user, TMailAccount&, std::string&) {
         std::ofstream(test::MailboxMaildir(user, "Archive") + "/dovecot-acl") << "owner lrs\n";
     },
     ImapUploadEnd::Finished, 0, "3 of 3 mails were not uploaded", "the server refused it: [NOPERM]"},
    // INBOX holds three: one more fits.
    {"a quota that one more mail fills",
     "userdb_mail_plugins=quota userdb_quota=maildir:User userdb_quota_rule=*:messages=4", nullptr,
     ImapUploadEnd::Finished, 1, "2 of 3 mails were not uploaded", "the server refused it: [OVERQUOTA]"},
};

TEST_F(UploadToImapPeerTest, WhatFailsIsReportedAndNothingElseChanges) {
    int n = 0;
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        rows_.clear();
        sent_.clear();
        // An account of its own: the index knows the mails of the cases before.
        const std::string name = "Fault" + std::to_string(n++);
        const test::MailUser user = test::NewMailUser("upload-" + name, {"", c.userdbFields});
        TMailAccount account = Account(user, name);
        ASSERT_NO_FATAL_FAILURE(FileMessages(user, account));
        std::string mailbox = "Archive";
        if (c.prepare) c.prepare(user, account, mailbox);

        const auto run = Upload(account, mailbox, rows_);
        EXPECT_EQ(run->End, c.end);
        EXPECT_EQ(run->Uploaded, c.uploaded);
        const std::string report = ImapUploadReport(*run);
        EXPECT_EQ(report.substr(0, report.find('\n')).substr(0, std::string(c.report).size()), c.report);
        if (c.end == ImapUploadEnd::Finished) {
            EXPECT_EQ(run->NotUploaded.size(), rows_.size() - c.uploaded);
            for (const std::string& line : run->NotUploaded)
                EXPECT_THAT(line, HasSubstr(c.why));
        } else {
            EXPECT_TRUE(run->NotUploaded.empty());
        }
        test::ImapServer server(user);
        EXPECT_EQ(server.Messages("INBOX").size(), 3u);
        if (mailbox == "Archive") {
            EXPECT_EQ(server.Messages("Archive").size(), std::size_t(c.uploaded));
        }
    }
}

// The job's cancel cuts a connection that hangs before the greeting.
TEST_F(UploadToImapPeerTest, ACancelEndsAnUploadWhoseServerSaysNothing) {
    const test::SilentPeer silent;
    TMailAccount account = Account(test::NewMailUser("upload-silent"));
    account.IncomingHost = "127.0.0.1";
    account.IncomingPort = silent.Port();
    account.IncomingSslMode = 0;
    ImapUploadRun run;
    run.Account = account;
    run.Login = ImapAccountLoginNow(account, nullptr);
    run.Mailbox = "Archive";
    run.Rows = {MessageRowFields{}};
    const auto started = std::chrono::steady_clock::now();
    std::thread worker([&] { run.Execute(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(run.End, ImapUploadEnd::NoConnection);
}

} // namespace
} // namespace zora
