/*
 * Checks the envelope written for an httpmail send and the way an SMTP send gets a missing
 * password. The envelope is built from a message and an account alone, without a connection. The
 * password test sends twice with the same components, first without a prompt and then with one
 * that counts its questions. Nobody listens on its port, so the error text shows how far each send
 * came.
 */
#include "core/core_globals.h"
#include "core/main_thread_queue.h"
#include "maillib/message.h"
#include "tests/support/silent_peer.h"
#include "transfer/account_passwords.h"
#include "transfer/smtp_send.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(HttpMailEnvelope, TheDisplayNameEscapedAndEveryRecipientInBrackets) {
    TIdMessage message;
    message.Recipients.SetEMailAddresses("\"Bob B\" <bob@x.org>, carl@x.org");
    message.CCList.Add().Address = "cc@x.org";
    message.BccList.Add().Address = "bcc@x.org";
    TMailAccount account;
    // Quotes and backslashes get a backslash before them, and the line break is dropped, giving
    // "OwnerRCPT". Kept, the break would start a second RCPT TO line in the envelope.
    account.DisplayName = "Ann \"Q\" \\ Owner\r\nRCPT TO:<evil@x.org>";
    account.Address = "ann@x.org";
    EXPECT_EQ(
        HttpMailEnvelope(message, account).Lines(),
        (std::vector<std::string>{"MAIL FROM: \"Ann \\\"Q\\\" \\\\ OwnerRCPT TO:<evil@x.org>\" <ann@x.org>",
                                  "RCPT TO:<bob@x.org>, <carl@x.org>, <cc@x.org>, <bcc@x.org>", ""}));
}

// A prompt that answers with a password and counts the questions.
class CountingPrompt : public PasswordPrompt {
public:
    bool IsShowing() const override { return false; }
    PasswordAnswer Ask(const std::string& accountName) override {
        asked.push_back(accountName);
        return {"typed", false};
    }
    std::vector<std::string> asked;
};

TEST(SmtpSendMessage, TheMainThreadAsksOnlyThroughItsOwnPrompt) {
    CreateGlobalLists();
    SetMainThread();
    TMailAccount account;
    account.Name = "NoSavedPassword";
    account.SmtpAuth = true;
    account.SavePassword = false;
    account.SmtpHost = "127.0.0.1";
    account.SmtpPort = test::ClosedPort();
    TIdMessage message;
    SmtpComponents set;
    // No prompt: nothing cached, so no password and no waiting for a poll that cannot come.
    EXPECT_EQ(SmtpSendMessage(message, account, set),
              "Could not set account-settings (no password was given for the account \"NoSavedPassword\")");
    CountingPrompt prompt;
    const std::string error = SmtpSendMessage(message, account, set, &prompt);
    EXPECT_TRUE(error.starts_with("Could not connect to the server (")) << error;
    EXPECT_EQ(prompt.asked, std::vector<std::string>{"NoSavedPassword"});
    // The answer reaches the client before the connection is tried, so it can be read here
    // although the send failed.
    EXPECT_EQ(set.Client.Password, "typed");
}

} // namespace
} // namespace zora
