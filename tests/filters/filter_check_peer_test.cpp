// Mail checks against dovecot with the filters in place: rules that move,
// mark read, delete on the server and answer through the SMTP peer, an IMAP
// move mirrored on the server, and black-listed and spam mail in the spam
// folder.
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "filters/bayes_model.h"
#include "filters/filter_hooks.h"
#include "filters/template_reply.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/unread_list.h"
#include "tests/support/peers.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/imap_server.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/imap_keys.h"
#include "transfer/incoming_filters.h"
#include "transfer/outgoing_filters.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <set>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::SizeIs;

std::string Message(const std::string& from, const std::string& subject, const std::string& extraHeaders = "",
                    const std::string& body = "Hello there") {
    // The counter keeps the Message-ID unique within a run and the process id keeps it apart from
    // those of other runs. Extra headers must end in their own line break, because the empty line
    // before the body follows directly.
    static int counter = 0;
    return "From: " + from + "\r\nTo: me@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 21 Dec 2026 12:00:00 +0000\r\nMessage-ID: <m" + std::to_string(++counter) + "." +
           std::to_string(::getpid()) + "@example.org>\r\n" + extraHeaders + "\r\n" + body + "\r\n";
}

// Sets up the filter globals around a mail check: rules, black list, spam words, word model and
// templates start empty or known for each test. A test delivers mail, adds rules, runs RunCheck,
// and then compares the local records with what is left on the server.
class FilterCheckPeerTest : public test::Pop3CheckTest {
protected:
    void SetUp() override {
        Pop3CheckTest::SetUp();
        InstallFilterHooks();
        // A rule answers a sender once a day. Without this, a reply from an earlier test could
        // keep back one that is expected here.
        ForgetDailyReplies();
        FilterRules = StringList();
        BlackList = StringList();
        SpamWords = StringList();
        BayesClear(BayesModel);
        TemplateList = StringList();
        // A template is a marker line, its name and its text. "Away" is the name that a rule
        // refers to, and the last line sets the subject of the reply from the subject of the mail
        // answered.
        for (const char* line : {"$$$&New Template$$$$&", "Away", "I am away until Monday.",
                                 "[%NewSubject{Away: [%Subject%]}%]"})
            TemplateList.Add(line);
    }
    void TearDown() override {
        // The rules handed over for incoming and outgoing mail are emptied too; clearing the lists
        // alone would not replace them.
        SetIncomingFilterRules({}, {});
        SetOutgoingFilterRules({});
        FilterRules = StringList();
        BlackList = StringList();
        SpamWords = StringList();
        TemplateList = StringList();
        Pop3CheckTest::TearDown();
    }
    // The rules are one flat list of lines, six to a rule, so a call must pass all six or the
    // rules after it would be read out of step.
    void Rule(std::vector<std::string> lines) {
        for (std::string& line : lines)
            FilterRules.Add(std::move(line));
    }
    // A second record with the same subject would replace the first in the map, so the tests give
    // every mail its own subject.
    std::map<std::string, TMailFile> BySubject(const std::string& account) {
        std::map<std::string, TMailFile> found;
        for (TMailFile& r : RecordsOf(account))
            found[r.Subject] = r;
        return found;
    }
    // Whether a mail is unread is kept in the unread list and not in the record; the entry is
    // found by subject, sender, date and id together.
    static bool Unread(const TMailFile& r) {
        return FindUnread(r.Subject, r.From, FormatDayCount(r.Date), r.Id, false);
    }
};

std::set<std::string> SubjectsOnServer(const test::MailUser& user) {
    std::set<std::string> subjects;
    for (const std::string& message : test::MaildirMessages(user.maildir)) {
        const std::size_t at = message.find("Subject: ");
        // The 9 is the length of "Subject: "; the value runs from there to the end of the line.
        subjects.insert(message.substr(at + 9, message.find("\r\n", at) - at - 9));
    }
    return subjects;
}

// The replies the peer took for the address, waited for a little: they are
// sent from the save threads while the check goes on.
std::vector<test::ReceivedMail> RepliesTo(const std::string& address, std::size_t expected) {
    // Looks up to 50 times, 100 ms apart, so about five seconds in all, and then returns what has
    // arrived. With 0 expected it returns after the first look.
    std::vector<test::ReceivedMail> mails;
    for (int i = 0; i < 50; ++i) {
        mails = test::ReceivedMailsTo(address);
        if (mails.size() >= expected) break;
        std::this_thread::sleep_for(100ms);
    }
    return mails;
}

TEST_F(FilterCheckPeerTest, APop3CheckMovesMarksDeletesAndAnswersAsTheRulesSay) {
    const test::MailUser user = test::NewMailUser("filters-pop3");
    const std::string asker = test::PeerRecipient("asker");
    const std::string lister = test::PeerRecipient("lister");
    const std::string own = test::PeerRecipient("own");
    // The subject holds a template macro that would add a recipient. The reply quotes this
    // subject, so the test can see whether text from a mail is ever run as a macro.
    const std::string subject = "answer me [%AddBCC{x@example.org}%]";
    test::DeliverMessage(user.maildir, Message("Mover <mover@example.org>", "move me"));
    test::DeliverMessage(user.maildir, Message("reader@example.org", "read me"));
    test::DeliverMessage(user.maildir, Message("deleter@example.org", "delete me"));
    test::DeliverMessage(user.maildir, Message("Asker <" + asker + ">", subject));
    test::DeliverMessage(user.maildir, Message("Asker <" + asker + ">", subject + " again"));
    test::DeliverMessage(user.maildir, Message(lister, "answer me list", "Precedence: list\r\n"));
    // The sender is the account's own address, set below. Answering it would send the reply back
    // to the same mailbox.
    test::DeliverMessage(user.maildir, Message(own, "answer me own"));
    test::DeliverMessage(user.maildir, Message("spammer@bad.example", "black-listed"));
    // Written with a digit in place of a letter, while the list has the plain word; the smart scan
    // switched on below has to match the two.
    test::DeliverMessage(user.maildir, Message("seller@example.net", "offer", "", "cheap v1agra today"));

    // The fourth line is the text looked for, the fifth the action and the sixth its argument.
    // Across these rules, 1 moves to a folder, 2 marks as read, 3 deletes on the server, and 0
    // answers with the named template.
    Rule({"1", "0", "18", "move me", "1", "Archive\\"});
    Rule({"1", "0", "18", "read me", "2", "-"});
    Rule({"1", "0", "18", "delete me", "3", "-"});
    // The text needs to be only a part of the subject, so this rule matches four of the mails, the
    // list mail and our own among them.
    Rule({"1", "0", "18", "answer me", "0", "Away"});
    Rule({"2", "0", "18", "move me", "1", "Never\\"}); // sent mail only
    BlackList.Add("spammer@bad.example");
    SpamWords.Add("viagra");
    ChangeSettings([](Settings& s) { s.UseSmartScan = true; });

    TMailAccount account = PeerAccount("Filtered", user);
    // Mail stays on the server, so whatever is gone after the check was removed by the rule.
    account.LeaveOnServer = true;
    account.Address = own;
    account.SmtpHost = test::PeerValue("TLS_HOST");
    account.SmtpPort = test::PeerPort("SMTP_NOTLS_PORT");
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);

    auto mails = BySubject("Filtered");
    // The reply's sent copy; which of the asker's two mails is answered
    // depends on which save thread comes first.
    std::erase_if(mails, [](const auto& entry) { return entry.second.Folder == "Sent\\"; });
    // All nine delivered mails have a record, "delete me" included: that rule takes the mail from
    // the server, not from the local store.
    ASSERT_THAT(mails, SizeIs(9));
    EXPECT_EQ(mails.at("move me").Folder, "Archive\\");
    // The record remembers where the mail would have gone without the rule.
    EXPECT_EQ(mails.at("move me").OrigFolder, "Inbox\\");
    // Moving does not mark as read.
    EXPECT_TRUE(Unread(mails.at("move me")));
    EXPECT_EQ(mails.at("read me").Folder, "Inbox\\");
    EXPECT_FALSE(Unread(mails.at("read me")));
    EXPECT_EQ(mails.at("black-listed").Folder, "Spam\\");
    EXPECT_EQ(mails.at("offer").Folder, "Spam\\");
    EXPECT_EQ(mails.at("offer").OrigFolder, "Inbox\\");
    EXPECT_EQ(SubjectsOnServer(user).count("delete me"), 0u) << "deleted at the end of the check";
    EXPECT_THAT(SubjectsOnServer(user), SizeIs(8));

    const std::vector<test::ReceivedMail> replies = RepliesTo(asker, 1);
    ASSERT_THAT(replies, SizeIs(1)) << "one reply a day to a sender per rule";
    EXPECT_EQ(replies[0].rcptTo, std::vector<std::string>{asker}) << "no injected recipient";
    EXPECT_NE(replies[0].data.find("I am away until Monday."), std::string::npos);
    // The macro stands in the reply as plain text, just as it came.
    const std::size_t subjectAt = replies[0].data.find("Subject: Away: " + subject);
    ASSERT_NE(subjectAt, std::string::npos);
    // The whole line is taken, since the mail answered may be the one that ends in " again".
    const std::string replySubject =
        replies[0].data.substr(subjectAt + 9, replies[0].data.find("\r\n", subjectAt) - subjectAt - 9);
    EXPECT_NE(replies[0].data.find("Auto-Submitted: auto-replied"), std::string::npos);
    EXPECT_THAT(test::ReceivedMailsTo("x@example.org"), SizeIs(0));
    EXPECT_THAT(RepliesTo(lister, 0), SizeIs(0)) << "no reply to list mail";
    EXPECT_THAT(RepliesTo(own, 0), SizeIs(0)) << "no reply to our own account";

    // The sent reply is filed once it went.
    for (int i = 0; i < 50 && BySubject("Filtered").count(replySubject) == 0; ++i)
        std::this_thread::sleep_for(100ms);
    // Checked first, because at() would throw if the record had not been filed within the wait.
    ASSERT_EQ(BySubject("Filtered").count(replySubject), 1u);
    EXPECT_EQ(BySubject("Filtered").at(replySubject).Folder, "Sent\\");

    // The next check downloads nothing more and answers nobody again.
    test::DeliverMessage(user.maildir, Message("Asker <" + asker + ">", subject + " third"));
    RunCheck(account);
    // Asks for two, so the full wait passes before the count is taken; a late second reply would
    // still be seen.
    EXPECT_THAT(RepliesTo(asker, 2), SizeIs(1));
}

TEST_F(FilterCheckPeerTest, AnImapMoveRuleMovesTheMailOnTheServerAtTheNextSync) {
    const test::MailUser user = test::NewMailUser("filters-imap");
    {
        // This connection is closed at the end of the block, before the check opens its own.
        test::ImapServer server(user);
        server.Create("Archive");
        server.Append("INBOX", test::SmallMessage("archive me"));
        server.Append("INBOX", test::SmallMessage("stay"));
    }
    TMailAccount account = test::DovecotImapAccount("ImapFiltered", user.name, user.password, false);
    account.IncomingHost = test::PeerValue("TLS_HOST");
    // The rule needs the local folder that belongs to the server's mailbox, so the name is derived
    // from the account and not written out.
    const std::string archive = MailboxFolder(account, "Archive", '.');
    Rule({"0", "0", "18", "archive me", "1", archive});
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    const auto first = BySubject("ImapFiltered");
    ASSERT_EQ(first.count("archive me"), 1u);
    // After the first check the move shows in the local record; the mailboxes on the server are
    // compared after the second.
    EXPECT_EQ(first.at("archive me").Folder, archive);
    EXPECT_EQ(first.at("archive me").SyncState, 3);

    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    test::ImapServer server(user);
    EXPECT_THAT(server.Messages("Archive"), SizeIs(1));
    EXPECT_THAT(server.Messages("INBOX"), SizeIs(1));
    // The moved mail now lies in another mailbox of the server. It must be matched with the record
    // already there, or a third record would appear.
    EXPECT_THAT(RecordsOf("ImapFiltered"), SizeIs(2)) << "nothing downloaded twice";
}

} // namespace
} // namespace zora
