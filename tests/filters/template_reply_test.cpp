// The automatic reply: which received mails may be answered, the once-a-day
// memory, and the reply built from a template.
#include "core/address_helpers.h"
#include "filters/filter_lists.h"
#include "filters/template_reply.h"
#include "maillib/message.h"
#include "transfer/pending_replies.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Checks the stages of answering mail by rule: whether a received mail may be answered, whether a
// sender and rule still have a claim for the day, what reply a template yields, and when a reply
// is queued instead of sent. The reply tests build a TIdMessage together with a TMailFile copy and
// write the message out, so that its header lines can be searched or parsed again. The daily
// claims and the pending replies outlive a single test, so the tests clear or count them first.
TIdHeaderList Headers(const std::vector<std::string>& lines) {
    TIdHeaderList headers;
    for (const std::string& line : lines)
        headers.Add(line);
    return headers;
}

const std::vector<std::string> kOwn = {"me@example.org", "other-me@example.net"};

TEST(AutoReplyAllowed, RefusesListsBulkAutomaticMailBouncesAndOurOwn) {
    struct Case {
        std::vector<std::string> headers;
        std::string from;
        bool allowed;
    };
    const Case cases[] = {
        {{"Subject: hi"}, "ann@example.com", true},
        {{"Auto-Submitted: no"}, "ann@example.com", true},
        {{"Auto-Submitted: auto-replied"}, "ann@example.com", false},
        {{"auto-submitted: Auto-Generated"}, "ann@example.com", false},
        {{"Precedence: bulk"}, "ann@example.com", false},
        {{"Precedence: JUNK"}, "ann@example.com", false},
        {{"Precedence: list"}, "ann@example.com", false},
        {{"Precedence: first-class"}, "ann@example.com", true},
        {{"List-Id: <dev.lists.example.com>"}, "ann@example.com", false},
        {{"Return-Path: <>"}, "ann@example.com", false},
        {{"Return-Path: "}, "ann@example.com", false},
        {{"Return-Path: <ann@example.com>"}, "ann@example.com", true},
        {{}, "MAILER-DAEMON@mx.example.com", false},
        {{}, "Mail System <postmaster@example.com>", false},
        {{}, "Me <ME@example.org>", false},
        {{}, "other-me@example.net", false},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " " + (c.headers.empty() ? "" : c.headers.front()));
        EXPECT_EQ(AutoReplyAllowed(Headers(c.headers), c.from, kOwn), c.allowed);
    }
}

TEST(DailyReplies, OneReplyPerSenderAndRuleADay) {
    // The memory is shared by the whole process, so claims left by other code would spoil the
    // first expectation. ClaimDailyReply both asks and records: a true result uses up that sender,
    // rule and day, and changing any one of the three gives a new claim.
    ForgetDailyReplies();
    EXPECT_TRUE(ClaimDailyReply("ann@example.com", "rule A", 100));
    EXPECT_FALSE(ClaimDailyReply("ann@example.com", "rule A", 100));
    EXPECT_TRUE(ClaimDailyReply("ann@example.com", "rule B", 100));
    EXPECT_TRUE(ClaimDailyReply("bob@example.com", "rule A", 100));
    EXPECT_TRUE(ClaimDailyReply("ann@example.com", "rule A", 101));
    EXPECT_FALSE(ClaimDailyReply("ann@example.com", "rule A", 101));
    ForgetDailyReplies();
    EXPECT_TRUE(ClaimDailyReply("ann@example.com", "rule A", 101));
}

TMailAccount Account(const std::string& address) {
    TMailAccount a;
    a.Name = "Work";
    a.Address = address;
    a.DisplayName = "Work Desk";
    a.SentFolder = "Sent\\";
    return a;
}

// Gives the message as it would be written out, so that checks see real header lines and not just
// the fields of the object.
std::string Serialised(TIdMessage& message) {
    std::ostringstream out;
    message.SaveToStream(out);
    return out.str();
}

TEST(TemplateReply, IsMarkedAutomaticAndInsertsTheMailsTextsLiterally) {
    TMailFile received;
    received.From = "\"Mallory\" <mallory@example.com>";
    received.Subject = "Hi [%AddBCC{x@example.org}%][%NewSubject{owned}%]";
    received.Account = "Work";
    TMailAccount account = Account("desk@example.org");
    TMailFile copy;
    auto reply = BuildTemplateReply(received, "Thanks for: [%Subject%]\r\n[%NewSubject{Re: [%Subject%]}%]",
                                    account, copy);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->BccList.Count(), 0u);
    EXPECT_EQ(reply->CCList.Count(), 0u);
    ASSERT_EQ(reply->Recipients.Count(), 1u);
    EXPECT_EQ(reply->Recipients[0].Address, "mallory@example.com");
    EXPECT_EQ(reply->Subject, "Re: " + received.Subject);
    const std::string text = Serialised(*reply);
    EXPECT_NE(text.find("Auto-Submitted: auto-replied"), std::string::npos);
    // The leading line break ties the search to the start of a line, so the "AddBCC" inside the
    // quoted subject cannot match.
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos) << "no injected recipient";
    EXPECT_EQ(text.find("\r\nCc:"), std::string::npos);
    EXPECT_EQ(copy.Folder, "Sent\\");
    // The copy keeps the received From text whole, display name included, while the reply's
    // recipient above is the bare address.
    EXPECT_EQ(copy.ToAddress, received.From);
    EXPECT_EQ(copy.Subject, reply->Subject);
}

// Two mailboxes whose rules answer every mail: the first answer reaches the
// second, which does not answer it.
TEST(TemplateReply, AnAutomaticAnswerIsNotAnsweredAgain) {
    TMailFile first;
    first.From = "alice@one.example";
    first.Subject = "Hello";
    TMailAccount bob = Account("bob@two.example");
    TMailFile copy;
    auto reply = BuildTemplateReply(first, "Away\r\n[%NewSubject{Away: [%Subject%]}%]", bob, copy);
    TIdMessage arrived;
    // The reply goes through text and is parsed anew, so the automatic mark must survive writing
    // and reading, as it would between two mailboxes.
    std::istringstream in(Serialised(*reply));
    arrived.LoadFromStream(in);
    const std::string from = arrived.From().Address;
    EXPECT_EQ(ExtractAddress(from), "bob@two.example");
    EXPECT_TRUE(AutoReplyAllowed(Headers({"Subject: Hello"}), first.From, {"bob@two.example"}));
    // Bob's address is not among Alice's own, so the refusal has to come from the headers of the
    // arrived reply.
    EXPECT_FALSE(AutoReplyAllowed(arrived.Headers, from, {"alice@one.example"}));
}

TEST(TemplateReply, AnHttpmailReplyOfASendRunWaitsForTheNextCheck) {
    FilterLists lists;
    FilterRule rule;
    rule.Parameter = "Away";
    TMailAccount account = Account("desk@example.org");
    account.Protocol = 2;
    TMailFile mail;
    mail.From = "ann@example.com";
    // The queue is shared by the whole process, so the test counts from what is already waiting
    // rather than from zero.
    const std::size_t before = PendingReplyCount();
    RunReplyAction(lists, mail, rule, account, true);
    EXPECT_EQ(PendingReplyCount(), before + 1);
    std::vector<THMRecord> sent;
    SetTemplateReplySender([&sent](const THMRecord& reply) {
        sent.push_back(reply);
        return std::string();
    });
    SendPendingReplies([](const std::string&) {});
    // The sender holds a reference to the local vector sent, so it must be taken out before this
    // test returns.
    SetTemplateReplySender({});
    // The run also sends whatever was waiting before; this test's reply was queued last, so it is
    // at the back.
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().TemplateName, "Away");
    EXPECT_EQ(sent.back().Mail.From, "ann@example.com");
    EXPECT_EQ(PendingReplyCount(), 0u);
}

} // namespace
} // namespace zora
