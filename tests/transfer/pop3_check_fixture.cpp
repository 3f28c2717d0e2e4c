/*
 * Sets up a profile in which complete mail checks run against a POP3 peer, and takes it down
 * again. SetUp prepares the global lists, texts and settings that a check works with. RunCheck
 * stores the accounts, starts the check and then plays the main thread, running queued tasks,
 * answering download questions and serving previews until the run and its workers are over.
 * TearDown first stops whatever still runs and then resets the shared globals, so the order of its
 * steps matters.
 */
#include "tests/transfer/pop3_check_fixture.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "tests/tools/test_account.h"
#include "transfer/account_checks.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <thread>

namespace zora::test {

using namespace std::chrono_literals;

void Pop3CheckTest::SetUp() {
    CreateGlobalLists();
    StoreTest::SetUp();
    // The system's trusted roots are the test CA's.
    trust_.emplace("SSL_CERT_FILE", PeerValue("CA_FILE").c_str());
    SetMainThread();
    SetCheckRunWindow(&window_);
    savedTexts_ = LanguageTexts.Texts();
    // Texts are looked up by number. Those set here are the ones the tests compare with log lines:
    // 610 followed by the account name gives "Done: Corpus".
    std::vector<std::string> texts(809);
    texts[514] = "Connecting...";
    texts[610] = "Done: ";
    texts[624] = "End of the check.";
    texts[633] = "Could not connect to ";
    texts[635] = "New mails: ";
    texts[643] = "Checking mails";
    LanguageTexts.Assign(texts);
    ChangeSettings([](Settings& s) { s.CurrentFolder = "Inbox\\"; });
    LoadMailHeadList();
    OpenMailFileStream();
    HandAccountFoldersToStore();
    RegisterAccountChecks();
}

void Pop3CheckTest::TearDown() {
    StopRequested = true;
    // Tasks for the main thread are still served while waiting, for at most 20 seconds.
    // StopRequested is cleared after that, or a late worker would miss the stop.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((CheckRunning || RunningWorkerCount() > 0) && std::chrono::steady_clock::now() < deadline) {
        RunMainThreadTasks();
        std::this_thread::sleep_for(2ms);
    }
    StopRequested = false;
    CheckSteps() = {};
    SetIncomingProxySource({});
    SetCheckRunWindow(nullptr);
    LanguageTexts.Assign(savedTexts_);
    StoreTest::TearDown();
    CreateGlobalLists();
    trust_.reset();
}

TMailAccount Pop3CheckTest::PeerAccount(const std::string& name, const MailUser& user) const {
    TMailAccount a = DovecotPop3Account(name, user.name, user.password, false);
    // The name of the peers' certificate, so that the upgrade by STLS is checked as well.
    a.IncomingHost = PeerValue("TLS_HOST");
    a.IncomingFolder = "Inbox\\";
    a.DeletedFolder = "Deleted\\";
    a.SpamFolder = "Spam\\";
    a.SentFolder = "Sent\\";
    a.ToSendFolder = "Outbox\\";
    a.DraftsFolder = "Drafts\\";
    return a;
}

void Pop3CheckTest::RunCheck(const std::vector<TMailAccount>& accounts, const std::string& command) {
    for (const TMailAccount& a : accounts)
        StoreAccount(a);
    FillAccountDerivedLists();
    window_.idle = true;
    StartMailCheck(command, false, false);
    // A failed ASSERT leaves only RunCheck, not the calling test, which goes on to its own
    // expectations.
    ASSERT_TRUE(CheckRunning) << "no run started";
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((CheckRunning || RunningWorkerCount() > 0) && std::chrono::steady_clock::now() < deadline) {
        RunMainThreadTasks();
        // The number is noted before the answer is applied, and the flag is cleared last, so one
        // question is recorded once.
        if (DownloadErrorQuestion) {
            questions_.push_back(DownloadQuestionMsgNo);
            ApplyDownloadQuestionAnswer(answer_, ServerDeleteList);
            DownloadErrorQuestion = false;
        }
        if (PreviewRequest) ServePreviewRequest(preview_);
        if (whileRunning_) whileRunning_();
        std::this_thread::sleep_for(1ms);
    }
    // Runs what was queued between the last round of the loop and the end of the run.
    RunMainThreadTasks();
    ASSERT_FALSE(CheckRunning) << "the run did not end";
}

bool Pop3CheckTest::Logged(const std::string& line) {
    const auto log = window_.Log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::vector<TMailFile> Pop3CheckTest::RecordsOf(const std::string& account) {
    std::vector<TMailFile> records;
    for (TMailFile& r : IndexRecords())
        if (r.Account == account) records.push_back(std::move(r));
    return records;
}

std::string SmallMessage(const std::string& tag, const std::string& date) {
    // The text ends in CR LF, so a scripted reply can append the closing dot line directly.
    return "From: Sender " + tag + " <sender." + tag +
           "@example.org>\r\nTo: me@example.org\r\nSubject: " + tag + "\r\nDate: " + date +
           "\r\nMessage-ID: <" + tag + "@example.org>\r\n\r\nBody of " + tag + "\r\n";
}

} // namespace zora::test
