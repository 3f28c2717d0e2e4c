#pragma once
// A profile with accounts that send to the SMTP peer, its store loaded, for
// the tests of storing composed mail and of the outbox.

#include "tests/store/store_fixture.h"
#include "tests/support/scoped_env.h"
#include "transfer/account_passwords.h"
#include "transfer/composed_mail_store.h"

#include <optional>
#include <string>
#include <vector>

namespace zora::test {

// A recipient of its own on the SMTP peer: hint-pid-n@zora.test.
std::string PeerRecipient(const std::string& hint);

// The password prompt as a user answers it: with the SMTP peer's password,
// noting the accounts it was shown for.
class PeerPasswordPrompt : public PasswordPrompt {
public:
    bool IsShowing() const override { return false; }
    PasswordAnswer Ask(const std::string& account) override;
    std::vector<std::string> asked;
};

class SendTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An account on the peer's plain port without login, with folders of its
    // own below "<name>\"; stored, and the derived lists rebuilt.
    TMailAccount AddAccount(const std::string& name, const std::string& address);

    // A composed mail of the account.
    static ComposedMail Composed(const std::string& account, const std::string& to,
                                 const std::string& cc = "", const std::string& bcc = "",
                                 const std::string& text = "Hello\r\n");

    std::optional<ScopedEnv> trust_;
};

} // namespace zora::test
