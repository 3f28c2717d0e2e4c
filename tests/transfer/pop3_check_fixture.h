#pragma once
// A profile with its index and body file open, in which whole mail check runs
// go against the dovecot peer: accounts of test users of their own, the run's
// window faked, the main thread served by the test until the run ended, the
// download questions answered.

#include "store/mail_records.h"
#include "tests/store/store_fixture.h"
#include "tests/support/peers.h"
#include "tests/support/scoped_env.h"
#include "tests/transfer/fake_check_window.h"
#include "transfer/check_questions.h"
#include "transfer/server_preview.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zora::test {

class Pop3CheckTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's account on the plain POP3 port: password kept, mail left on
    // the server, filed into "Inbox\", deleted items in "Deleted\".
    TMailAccount PeerAccount(const std::string& name, const MailUser& user) const;

    // Stores the accounts (replacing those of the same name) and runs one
    // check with the command, serving the main thread until its end.
    void RunCheck(const std::vector<TMailAccount>& accounts, const std::string& command);
    void RunCheck(const TMailAccount& account) { RunCheck({account}, account.Name); }

    bool Logged(const std::string& line);
    // The records of the account in the index, top first.
    std::vector<TMailFile> RecordsOf(const std::string& account);

    FakeWindow window_;
    // Called on the main thread between its tasks while a run lasts.
    std::function<void()> whileRunning_;
    // How the download questions are answered, and the message numbers asked about.
    QuestionAnswer answer_ = QuestionAnswer::No;
    std::vector<int> questions_;
    // The preview window the headers-first checks get; none downloads everything.
    ServerPreview* preview_ = nullptr;

private:
    std::optional<ScopedEnv> trust_;
    std::vector<std::string> savedTexts_;
};

// A message of its own for the maildir: CR LF lines, the subject and
// Message-ID made from the tag, dated as given (RFC 5322 form).
std::string SmallMessage(const std::string& tag, const std::string& date = "Mon, 21 Dec 2026 12:00:00 +0000");

} // namespace zora::test
