// Sending a composed mail against the SMTP peer: each To, CC and BCC
// recipient gets exactly one copy and none shows the BCC; one sent copy per
// delivered To address is filed; a refused recipient is reported with the
// server's answer while the others are reached; a password is asked for on
// the main thread while the worker waits; a reply is marked answered and a
// mail sent again removed only when it went out; a deleted account and a
// cancel end with a clear error. Each delivered To address joins the
// collected and the trusted addresses; a failure reaches the send log; a
// draft of three addresses, reopened with "send again", reaches each once.

#include "addressbook/address_file.h"
#include "compose/answer_form.h"
#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/stored_attachments.h"
#include "store/stored_message.h"
#include "tests/support/peers.h"
#include "tests/support/silent_peer.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/composed_send.h"
#include "transfer/send_jobs.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerRecipient;
using test::PeerValue;
using test::ReceivedMailsTo;

class ComposedSendTest : public test::SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        SetMainThread();
        account_ = AddAccount("Work", "work@zora.test");
        LoadAddressList();
        LoadListSetting(ListSetting::TrustedAddresses);
        SetSendLogHandler([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        SetSendLogHandler({});
        TrustedAddresses = StringList();
        SendTest::TearDown();
    }

    // Runs the send to its end, serving password requests as the main
    // window's poll does.
    std::shared_ptr<SendMThread> Send(ComposedMail composed,
                                      const std::function<void(SendMThread&)>& during = {}) {
        auto run = std::make_shared<SendMThread>();
        run->Composed = std::move(composed);
        run->ReportJob = 7;
        bool ended = false;
        StartSendThread(run, [&](SendMThread&) { ended = true; });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < limit) {
            RunMainThreadTasks();
            ServePasswordRequest(prompt_);
            if (during) during(*run);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(ended);
        return run;
    }

    std::vector<TMailFile> Sent() {
        std::vector<TMailFile> out;
        for (const TMailFile& m : test::IndexRecords())
            if (m.Folder == "Work\\Sent\\" && !m.Deleted) out.push_back(m);
        return out;
    }

    TMailAccount account_;
    test::PeerPasswordPrompt prompt_;
    std::vector<std::string> log_;
};

bool Collected(const std::string& address) {
    return AddressList.IndexOf(address) >= 0;
}

bool HeaderShows(const std::string& data, const std::string& address) {
    return data.substr(0, data.find("\r\n\r\n")).find(address) != std::string::npos;
}

TEST_F(ComposedSendTest, EveryRecipientGetsOneCopyAndNoneShowsTheBcc) {
    const std::string a = PeerRecipient("a"), b = PeerRecipient("b"), c = PeerRecipient("c"),
                      d = PeerRecipient("d");
    const auto run = Send(Composed("Work", a + ";;  " + b, c, d));
    EXPECT_EQ(run->ErrorText, "");
    EXPECT_TRUE(run->Succeeded);
    for (const std::string& r : {a, b, c, d}) {
        SCOPED_TRACE(r);
        const auto mails = ReceivedMailsTo(r);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_FALSE(HeaderShows(mails[0].data, d));
        EXPECT_EQ(mails[0].data.find("Bcc:"), std::string::npos);
    }
    EXPECT_TRUE(HeaderShows(ReceivedMailsTo(a)[0].data, "To: " + a));
    EXPECT_FALSE(HeaderShows(ReceivedMailsTo(a)[0].data, b));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].ToAddress, a);
    EXPECT_EQ(sent[0].ToAddress, b);
    // The To addresses are remembered: collected for completion and trusted.
    for (const std::string& r : {a, b}) {
        EXPECT_TRUE(Collected(r)) << r;
        EXPECT_TRUE(IsTrustedSender(r)) << r;
        EXPECT_NE(profile_.read("MList.dat").find(r), std::string::npos) << r;
    }
    EXPECT_FALSE(IsTrustedSender(c));
    EXPECT_FALSE(IsTrustedSender(d));
    // The log (and the status line it feeds) says so.
    RunMainThreadTasks();
    EXPECT_EQ(log_, std::vector<std::string>{"The mail \"" + run->Mail.Subject + "\" was sent to " +
                                             run->Mail.ToAddress + "."});
}

TEST_F(ComposedSendTest, ARefusedRecipientIsReportedTheOthersReachedAndFiled) {
    const std::string refused = PeerRecipient("reject"), b = PeerRecipient("b"), c = PeerRecipient("c");
    const auto run = Send(Composed("Work", refused + ";" + b, c));
    EXPECT_FALSE(run->Succeeded);
    EXPECT_NE(run->ErrorText.find(refused), std::string::npos) << run->ErrorText;
    EXPECT_NE(run->ErrorText.find("550"), std::string::npos) << run->ErrorText;
    EXPECT_EQ(ReceivedMailsTo(b).size(), 1u);
    EXPECT_EQ(ReceivedMailsTo(c).size(), 1u); // the CC rides with the copy that went out
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ToAddress, b);
    EXPECT_TRUE(Collected(b));
    EXPECT_FALSE(Collected(refused));
    EXPECT_TRUE(IsTrustedSender(b));
    EXPECT_FALSE(IsTrustedSender(refused));
    // The failure is written to the log as the window shows it.
    RunMainThreadTasks();
    EXPECT_EQ(log_, std::vector<std::string>{run->ErrorText});
}

TEST_F(ComposedSendTest, TheTrustedListKeepsTheSenderOutAndFollowsItsSetting) {
    const std::string first = PeerRecipient("first"), second = PeerRecipient("second");
    ChangeSettings([](Settings& s) { s.TrustContactsAndRecipients = false; });
    EXPECT_EQ(Send(Composed("Work", first))->ErrorText, "");
    EXPECT_FALSE(IsTrustedSender(first));
    EXPECT_TRUE(Collected(first));
    ChangeSettings([](Settings& s) { s.TrustContactsAndRecipients = true; });
    // The sender's own address, in another letter case, is never added.
    const std::string own = "Me <" + PeerRecipient("own") + ">";
    TMailAccount self = account_;
    self.Address = ExtractAddress(own);
    StoreAccount(self);
    const std::string upper = "ME <" + AsciiUpperCase(self.Address) + ">";
    EXPECT_EQ(Send(Composed("Work", upper + ";" + second))->ErrorText, "");
    EXPECT_FALSE(IsTrustedSender(self.Address));
    EXPECT_TRUE(IsTrustedSender(second));
    EXPECT_EQ(TrustedAddresses.Count(), 1u);
}

TEST_F(ComposedSendTest, ADraftOfThreeReopenedToSendAgainReachesEachOnceAndIsRemoved) {
    const std::string a = PeerRecipient("a"), b = PeerRecipient("b"), c = PeerRecipient("c"),
                      cc = PeerRecipient("cc"), bcc = PeerRecipient("bcc");
    ComposedMail draft = Composed("Work", a + "; " + b + "; " + c, cc, bcc);
    ASSERT_EQ(StoreComposedMail(draft, StoreTarget::Draft), "");
    const TMailFile stored = test::IndexRecords()[0];

    class NoReport : public AttachmentSaveReport {
        void CouldNotSave(const std::string& text) override { ADD_FAILURE() << text; }
    } report;
    const AnswerForm form = BuildAnswerForm(AnswerMode::SendAgain, stored, account_, nullptr,
                                            *CurrentSettings(), "temp/ZEditor0.html", report);
    // Reopened as written: the BCC stays a BCC.
    EXPECT_EQ(form.Addresses.To, a + "; " + b + "; " + c);
    EXPECT_EQ(form.Addresses.Cc, cc + "; ");
    EXPECT_EQ(form.Addresses.Bcc, bcc);
    EXPECT_TRUE(form.Addresses.ShowCcBcc);

    ComposedMail again = Composed("Work", form.Addresses.To, form.Addresses.Cc, form.Addresses.Bcc);
    again.SourceMail = form.AnsweredMail;
    again.SendAgain = true;
    EXPECT_EQ(Send(again)->ErrorText, "");
    for (const std::string& r : {a, b, c, cc, bcc}) {
        SCOPED_TRACE(r);
        const auto mails = ReceivedMailsTo(r);
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_FALSE(HeaderShows(mails[0].data, bcc));
    }
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_TRUE(test::RecordWithId(stored.Id).Deleted);
}

TEST_F(ComposedSendTest, APasswordIsAskedForWhileTheWorkerWaits) {
    TMailAccount a = account_;
    a.SmtpPort = test::PeerPort("SMTP_PLAIN_AUTH_PORT");
    a.SmtpAuth = true;
    a.SmtpLogin = PeerValue("SMTP_USER");
    a.SmtpPassword.clear();
    a.SavePassword = false;
    StoreAccount(a);
    const std::string to = PeerRecipient("prompt");
    const auto run = Send(Composed("Work", to));
    EXPECT_EQ(run->ErrorText, "");
    EXPECT_EQ(prompt_.asked, std::vector<std::string>{"Work"});
    ASSERT_EQ(ReceivedMailsTo(to).size(), 1u);
    EXPECT_EQ(ReceivedMailsTo(to)[0].authUser, PeerValue("SMTP_USER"));
}

TEST_F(ComposedSendTest, AReplyIsMarkedAndASentAgainMailRemovedOnlyWhenSent) {
    const TMailFile answered = test::FolderMail("Work\\Inbox\\", 1);
    const TMailFile again = test::FolderMail("Work\\To send\\", 2);
    test::FileMails({answered, again});

    ComposedMail reply = Composed("Work", PeerRecipient("reject"));
    reply.SourceMail = test::RecordWithId(answered.Id);
    Send(reply);
    EXPECT_FALSE(test::RecordWithId(answered.Id).Answered);
    reply.Mail.ToText = PeerRecipient("reply");
    Send(reply);
    EXPECT_TRUE(test::RecordWithId(answered.Id).Answered);

    ComposedMail resend = Composed("Work", PeerRecipient("x") + ";" + PeerRecipient("y"));
    resend.SourceMail = test::RecordWithId(again.Id);
    resend.SendAgain = true;
    EXPECT_EQ(Send(resend)->ErrorText, "");
    EXPECT_TRUE(test::RecordWithId(again.Id).Deleted);
}

TEST_F(ComposedSendTest, ADeletedAccountAndACancelEndWithAClearError) {
    const auto gone = Send(Composed("Gone", PeerRecipient("gone")));
    EXPECT_EQ(gone->ErrorText, "The account \"Gone\" no longer exists: the mail was not sent.");
    EXPECT_TRUE(Sent().empty());

    test::SilentPeer silent;
    TMailAccount slow = account_;
    slow.SmtpPort = silent.Port();
    slow.Timeout = 120000;
    StoreAccount(slow);
    bool cancelled = false;
    const auto run =
        Send(Composed("Work", PeerRecipient("slow") + ";" + PeerRecipient("next")), [&](SendMThread&) {
            if (cancelled) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            CancelSendJob(7);
            cancelled = true;
        });
    EXPECT_FALSE(run->Succeeded);
    EXPECT_NE(run->ErrorText.find("cancelled"), std::string::npos) << run->ErrorText;
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace zora
