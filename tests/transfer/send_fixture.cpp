/*
 * Sets up and clears the state the sending tests share: first the global lists, then the store,
 * and on top of it the accounts, the index and the body file. Accounts made here point at the SMTP
 * peer, and a composed mail refers to its account by name. Recipients are unique, so a test can
 * pick out its own mails at the peer.
 */
#include "tests/transfer/send_fixture.h"

#include "core/core_globals.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "tests/support/peers.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"

#include <atomic>
#include <unistd.h>

namespace zora::test {

std::string PeerRecipient(const std::string& hint) {
    // The process id keeps test programs running side by side apart, and the atomic counter keeps
    // calls within one apart, also from several threads.
    static std::atomic<int> counter{0};
    return hint + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@zora.test";
}

PasswordAnswer PeerPasswordPrompt::Ask(const std::string& account) {
    asked.push_back(account);
    return {PeerValue("SMTP_PASSWORD"), false};
}

void SendTest::SetUp() {
    CreateGlobalLists();
    StoreTest::SetUp();
    ASSERT_EQ(LoadAccountList(), "");
    LoadMailHeadList();
    OpenMailFileStream();
}

void SendTest::TearDown() {
    AccountList = StringList();
    StoreTest::TearDown();
}

TMailAccount SendTest::AddAccount(const std::string& name, const std::string& address) {
    TMailAccount a;
    a.Name = name;
    a.DisplayName = name + " Owner";
    a.Address = address;
    a.SmtpHost = PeerValue("TLS_HOST");
    a.SmtpPort = PeerPort("SMTP_NOTLS_PORT");
    a.SavePassword = true;
    a.Timeout = 20000;
    a.IncomingFolder = name + "\\Inbox\\";
    a.DraftsFolder = name + "\\Drafts\\";
    a.SentFolder = name + "\\Sent\\";
    a.ToSendFolder = name + "\\To send\\";
    a.DeletedFolder = name + "\\Deleted\\";
    a.SpamFolder = name + "\\Spam\\";
    StoreAccount(a);
    // Comes after the account is stored, so that the lists rebuilt here include it.
    FillAccountDerivedLists();
    return a;
}

ComposedMail SendTest::Composed(const std::string& account, const std::string& to, const std::string& cc,
                                const std::string& bcc, const std::string& text) {
    ComposedMail c;
    c.AccountName = account;
    c.Mail.ToText = to;
    c.Mail.CcText = cc;
    c.Mail.BccText = bcc;
    c.Mail.Subject = "Test mail";
    c.Mail.TextBody.SetText(text);
    return c;
}

} // namespace zora::test
