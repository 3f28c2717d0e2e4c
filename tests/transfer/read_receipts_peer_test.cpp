// Read receipts against the SMTP peer: each ReceiptMode against a mail that
// asks for one; the receipt is the template expanded, with the mail's values
// inserted as they are, sent to the sender's bare address and not filed; a
// password the account does not keep is asked for while the worker waits.

#include "compose/template_expander.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/loaded_files.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "store/index_lines.h"
#include "tests/support/peers.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/account_list.h"
#include "transfer/read_receipts.h"
#include "transfer/receipt_file.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerRecipient;
using test::ReceivedMailsTo;

std::string ExtractSender(const MessageRowFields& row) {
    return ExtractAddress(row.From);
}

class ReceiptTest : public test::SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        SetMainThread();
        account_ = AddAccount("Work", "work@zora.test");
        LoadReceiptList();
    }
    void TearDown() override {
        ChangeSettings([](Settings& s) { s = Settings{}; });
        ReceiptList = StringList();
        SendTest::TearDown();
    }

    // A received mail from a sender of its own whose receipt is waiting.
    MessageRowFields Requesting(const std::string& subject = "Plans for [%OwnMail%]") {
        const std::string sender = PeerRecipient("sender");
        MessageRowFields row{
            "Eve Sender <" + sender + ">", "work@zora.test", subject, "46000.5", "Work\\Inbox\\",
            "46000-<m" + sender + ">"};
        LockGuard lock(ReceiptListLock);
        for (const std::string& line : {row.Id, sender, row.Subject, row.ToAddress})
            ReceiptList.Add(line);
        SaveReceiptList();
        return row;
    }

    // Answers the request; returns whether the user was asked and, after a
    // send, the error text. Password requests are served by `prompt` as the
    // main window's poll serves them.
    bool Answer(const MessageRowFields& row, ReceiptAnswer answer, std::string* error = nullptr,
                PasswordPrompt* prompt = nullptr) {
        bool asked = false, done = false;
        AnswerReceiptRequest(
            row,
            [&] {
                asked = true;
                return answer;
            },
            [&](const std::string& e) {
                if (error) *error = e;
                done = true;
            });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const bool sends = (CurrentSettings()->ReceiptMode == 1) || (asked && answer == ReceiptAnswer::Yes);
        while (sends && !done && std::chrono::steady_clock::now() < limit) {
            RunMainThreadTasks();
            if (prompt) ServePasswordRequest(*prompt);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(done, sends);
        return asked;
    }

    TMailAccount account_;
};

TEST_F(ReceiptTest, EachModeAsksSendsOrDropsAsSet) {
    struct Case {
        int mode;
        ReceiptAnswer answer;
        bool asked;
        bool sent;
        bool kept;
    };
    const Case cases[] = {
        {0, ReceiptAnswer::Yes, true, true, false},    {0, ReceiptAnswer::No, true, false, false},
        {0, ReceiptAnswer::Cancel, true, false, true}, {1, ReceiptAnswer::No, false, true, false},
        {2, ReceiptAnswer::Yes, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " answer " +
                     std::to_string(static_cast<int>(c.answer)));
        ChangeSettings([&](Settings& s) { s.ReceiptMode = c.mode; });
        ReceiptList = StringList();
        const MessageRowFields row = Requesting();
        std::string error;
        EXPECT_EQ(Answer(row, c.answer, &error), c.asked);
        EXPECT_EQ(error, "");
        EXPECT_EQ(ReceivedMailsTo(ExtractSender(row)).size(), c.sent ? 1u : 0u);
        EXPECT_EQ(ReceiptList.Count(), c.kept ? 4u : 0u);
        StringList saved;
        saved.LoadFromFile(UserFolder + "ReceiptAddr.dat");
        EXPECT_EQ(saved.Count(), c.kept ? 4u : 0u);
    }
    EXPECT_TRUE(test::IndexRecords().empty()); // no receipt is filed
}

TEST_F(ReceiptTest, TheReceiptIsTheTemplateExpandedWithValuesLiteral) {
    ChangeSettings([](Settings& s) { s.ReceiptMode = 1; });
    const MessageRowFields row = Requesting("Plans for [%OwnMail%] {x}%]");
    TMailFile forTemplate;
    forTemplate.Subject = row.Subject;
    forTemplate.ToAddress = account_.Address;
    forTemplate.From = row.From;
    forTemplate.Account = account_.Name;
    forTemplate.Id = row.Id;
    forTemplate.Date = ParseIndexDate(row.DateText);
    // The template names the time of sending: expanded just before and just
    // after, one of the two has the second the receipt went out in.
    const auto expand = [&] {
        TTemplate expanded;
        ExpandTemplate(kDefaultReceiptTemplate, account_, forTemplate, expanded);
        return expanded;
    };
    const TTemplate before = expand();
    Answer(row, ReceiptAnswer::Yes);
    const TTemplate after = expand();
    const auto mails = ReceivedMailsTo(ExtractSender(row));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{ExtractSender(row)});
    EXPECT_EQ(mails[0].mailFrom, "work@zora.test");

    EXPECT_EQ(after.NewSubject, "Confirmation: Plans for [%OwnMail%] {x}%]");
    StringList linesBefore;
    linesBefore.SetText(before.Text);
    StringList linesAfter;
    linesAfter.SetText(after.Text);
    ASSERT_EQ(linesBefore.Count(), linesAfter.Count());
    for (std::size_t i = 0; i < linesAfter.Count(); ++i) {
        if (linesAfter[i].empty()) continue;
        const bool found = mails[0].data.find("\r\n" + linesBefore[i] + "\r\n") != std::string::npos ||
                           mails[0].data.find("\r\n" + linesAfter[i] + "\r\n") != std::string::npos;
        EXPECT_TRUE(found) << linesAfter[i];
    }
    EXPECT_NE(mails[0].data.find("Subject: Confirmation: Plans for [%OwnMail%] {x}%]\r\n"),
              std::string::npos);
    EXPECT_NE(mails[0].data.find("Subject: Plans for [%OwnMail%] {x}%]\r\n"), std::string::npos);
}

TEST_F(ReceiptTest, APasswordNotKeptIsAskedForWhileTheWorkerWaits) {
    test::PeerPasswordPrompt prompt;
    TMailAccount a = account_;
    a.SmtpPort = test::PeerPort("SMTP_PLAIN_AUTH_PORT");
    a.SmtpAuth = true;
    a.SmtpLogin = test::PeerValue("SMTP_USER");
    a.SmtpPassword.clear();
    a.SavePassword = false;
    StoreAccount(a);
    ChangeSettings([](Settings& s) { s.ReceiptMode = 1; });
    const MessageRowFields row = Requesting();
    std::string error = "not sent";
    Answer(row, ReceiptAnswer::Yes, &error, &prompt);
    EXPECT_EQ(error, "");
    EXPECT_EQ(prompt.asked, std::vector<std::string>{"Work"});
    const auto mails = ReceivedMailsTo(ExtractSender(row));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].authUser, test::PeerValue("SMTP_USER"));
}

TEST_F(ReceiptTest, NoRequestOrAnotherAddressAsksNothing) {
    MessageRowFields row = Requesting();
    ReceiptList[1] = "someone-else@zora.test"; // the receipt goes elsewhere than the sender
    EXPECT_FALSE(Answer(row, ReceiptAnswer::Yes));
    EXPECT_EQ(ReceiptList.Count(), 4u);
}

} // namespace
} // namespace zora
