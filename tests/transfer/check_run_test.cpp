/*
 * Runs whole mail checks on their real check thread, with the protocol steps replaced by lambdas
 * and the main window by a fake one. A test stores accounts, puts its step into CheckSteps(),
 * starts the check and then serves the main thread's queue until the end handler has run. Only
 * after that does it look at the log, the button and the counters. The run reports through
 * program-wide flags such as StopRequested, CheckFailed and NewMailArrived, which the steps here
 * set as real ones would.
 */
#include "addressbook/address_file.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "maillib/socket_handler.h"
#include "platform/net_errors.h"
#include "platform/tcp_socket.h"
#include "platform/transport.h"
#include "tests/support/silent_peer.h"
#include "tests/transfer/account_fixture.h"
#include "tests/transfer/fake_check_window.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/auto_check_countdown.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using test::ClosedPort;
using test::FakeWindow;
using test::SilentPeer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Expected in the log after a step has set CheckFailed; a run without failures must not show it.
const std::string kFailureText = "Failure by downloading messages, please check the log!!";

// An ownInterval of -1 gives the account no countdown of its own, so the global countdown covers
// it when autoCheck is set. PreviewHeaders is off, which sends an IMAP account to the full sync
// unless a test turns it on.
TMailAccount Account(const std::string& name, bool autoCheck, int ownInterval, int protocol = 0) {
    TMailAccount a = test::SampleAccount(name);
    a.AutoCheck = autoCheck;
    a.CheckInterval = ownInterval;
    a.Protocol = protocol;
    a.PreviewHeaders = false;
    return a;
}

// An account of the run whose server is on this machine at the port.
TMailAccount LoopbackAccount(const std::string& name, int port) {
    TMailAccount a = Account(name, true, -1);
    a.IncomingHost = "127.0.0.1";
    a.IncomingPort = port;
    return a;
}

// The test's own thread plays the main thread. Whatever the run queues for the window therefore
// happens only while a test serves the queue, mostly in WaitUntilEnded.
class CheckRunTest : public test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        SetMainThread();
        SetCheckRunWindow(&window_);
        savedTexts_ = LanguageTexts.Texts();
        // The table is long enough for indexes 624 and 635. The other texts stay empty, so the
        // tests can compare the summary lines exactly, whatever language is loaded.
        std::vector<std::string> texts(700);
        texts[624] = "End of the check.";
        texts[635] = "New mails: ";
        LanguageTexts.Assign(texts);
        StopRequested = false;
        ProgramClosing = false;
        PublishSettings(Settings{});
    }
    void TearDown() override {
        // A test that failed halfway may leave a run going. It is stopped and waited for before
        // the steps and the window are taken away, because the run still uses both.
        StopRequested = true;
        WaitUntilEnded();
        StopRequested = false;
        CheckSteps() = {};
        SetCheckRunWindow(nullptr);
        LanguageTexts.Assign(savedTexts_);
        AccountTest::TearDown();
    }

    // Serves the main thread until the run's end handler has run.
    void WaitUntilEnded() {
        // The deadline turns a run that hangs into a failed test instead of a test program that
        // never ends.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The end handler is itself a task for the main thread, so sleeping without serving the
        // queue would not let CheckRunning drop. The worker count is watched too, as the thread
        // may outlive the flag or the flag the thread.
        while ((CheckRunning || RunningWorkerCount() > 0) && std::chrono::steady_clock::now() < deadline) {
            RunMainThreadTasks();
            std::this_thread::sleep_for(2ms);
        }
        // Serves what was queued between the last pass of the loop and the end of the worker.
        RunMainThreadTasks();
        ASSERT_FALSE(CheckRunning) << "the run did not end";
        ASSERT_EQ(RunningWorkerCount(), 0u);
    }

    // The names the POP3 step was handed, in order.
    std::vector<std::string> RecordChecks() {
        checked_.clear();
        // The step does no network work, so a run ends as soon as the chosen accounts have been
        // walked through. Clearing the list first lets a test call this again before its next run.
        CheckSteps().Pop3 = [this](ChkMThread&) { checked_.push_back(CurrentCheckAccount.Name); };
        return {};
    }

    // Compares whole lines, so a text that is only part of a longer log line does not count.
    bool Logged(const std::string& line) {
        const auto log = window_.Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    FakeWindow window_;
    std::vector<std::string> checked_; // written by the check thread, read after its end
    std::vector<std::string> savedTexts_;
};

// The command and timerRun are handed to StartMailCheck as its first and third arguments; checked
// lists the accounts that must then be reached.
struct CallerCase {
    const char* caller;
    std::string command;
    bool timerRun;
    std::vector<std::string> checked;
};

TEST_F(CheckRunTest, CallersChooseTheAccountsInNameOrder) {
    // File order differs from name order; "Own" has its own countdown.
    for (const auto& a : {Account("beta", true, -1), Account("off", false, -1), Account("Own", true, 300),
                          Account("R&D", false, -1)})
        StoreAccount(a);
    // An empty command takes the accounts with AutoCheck set; on a timer run those with their own
    // interval drop out, which leaves beta. A name takes that account even without AutoCheck, as
    // for R&D, and a name that is not stored gives a run without accounts. The order ignores
    // letter case: beta comes before Own, although a capital O sorts before a small b by character
    // code.
    const std::vector<CallerCase> cases = {
        {"check button", "", false, {"beta", "Own"}},
        {"global countdown", "", true, {"beta"}},
        {"check all", CheckAllCommand, true, {"beta", "off", "Own", "R&D"}},
        {"own countdown", "Own", true, {"Own"}},
        {"account menu, name with &", "R&D", false, {"R&D"}},
        {"account deleted since", "gone", false, {}},
    };
    for (const CallerCase& c : cases) {
        SCOPED_TRACE(c.caller);
        RecordChecks();
        StartMailCheck(c.command, false, c.timerRun);
        // No queued task has been served yet, so the button must have changed within
        // StartMailCheck itself.
        EXPECT_FALSE(window_.idle);
        WaitUntilEnded();
        EXPECT_THAT(checked_, ElementsAreArray(c.checked));
        EXPECT_TRUE(window_.idle);
    }
    EXPECT_FALSE(window_.offMainThread);
}

TEST_F(CheckRunTest, ProtocolsGoToTheirSteps) {
    StoreAccount(Account("a-pop", true, -1, 0));
    StoreAccount(Account("b-imap", true, -1, 1));
    TMailAccount preview = Account("c-imap-preview", true, -1, 1);
    preview.PreviewHeaders = true;
    StoreAccount(preview);
    StoreAccount(Account("d-web", true, -1, 2));
    // No step belongs to protocol 7. The run still logs the account's heading and goes on without
    // calling one.
    StoreAccount(Account("e-unknown", true, -1, 7));
    std::vector<std::string> steps;
    CheckSteps().Pop3 = [&](ChkMThread&) { steps.push_back("pop3 " + CurrentCheckAccount.Name); };
    CheckSteps().ImapSync = [&](ChkMThread&) { steps.push_back("sync " + CurrentCheckAccount.Name); };
    CheckSteps().ImapHeadersFirst = [&](ChkMThread&) {
        steps.push_back("headers " + CurrentCheckAccount.Name);
    };
    CheckSteps().HttpMail = [&](ChkMThread&) {
        steps.push_back("web " + CurrentCheckAccount.Name);
        // The number of mails stored. This step touches no flag itself, so the NewMailArrived
        // expected below comes from the run's handling of this value.
        return 2;
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    EXPECT_THAT(steps, ElementsAre("pop3 a-pop", "sync b-imap", "headers c-imap-preview", "web d-web"));
    EXPECT_TRUE(Logged("***** e-unknown *****"));
    EXPECT_TRUE(NewMailArrived); // the httpmail step stored mails

    steps.clear();
    // PreviewHeaders is off for b-imap, so it is the second argument that moves it from the sync
    // step to the headers step.
    StartMailCheck("b-imap", true, false); // "with header"
    WaitUntilEnded();
    EXPECT_THAT(steps, ElementsAre("headers b-imap"));
}

TEST_F(CheckRunTest, SummaryTotalsTheNewMailsAndNoAccountGivesZero) {
    // A value that has already run out, so the 180 expected at the end must have been set by a
    // run.
    AutoCheckSeconds = -5;
    StartMailCheck("", false, false); // no account at all
    WaitUntilEnded();
    EXPECT_THAT(window_.Log(), ElementsAre("End of the check.", "New mails: 0", "", ""));

    StoreAccount(Account("a", true, -1));
    CheckSteps().Pop3 = [](ChkMThread&) {
        // NewMailCounts holds pairs of lines, a folder and then its number of new mails. The
        // summary prints one line for each pair and adds up the numbers: 2 + 3 = 5.
        for (const char* line : {"\\Inbox\\", "2", "\\Work\\", "3"})
            NewMailCounts.Add(line);
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    const auto log = window_.Log();
    // The log still holds the four lines of the first run, so only the last eight are compared:
    // two for the account and six for the summary.
    EXPECT_THAT(std::vector<std::string>(log.end() - 8, log.end()),
                ElementsAre("***** a *****", "", "End of the check.", "\\Inbox\\: 2", "\\Work\\: 3",
                            "New mails: 5", "", ""));
    EXPECT_THAT(log, Not(Contains(kFailureText)));
    EXPECT_EQ(AutoCheckSeconds, 180); // the countdown starts again
    EXPECT_GE(window_.logTaken, 2);
}

TEST_F(CheckRunTest, OneRunAtATime) {
    StoreAccount(Account("a", true, -1));
    std::promise<void> release;
    // Shared, so that a second run, if one were wrongly started, would wait here as well and be
    // counted in runs.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    CheckSteps().Pop3 = [&](ChkMThread&) {
        ++runs;
        released.wait();
    };
    StartMailCheck("", false, false);
    // The step must be inside its wait before the next calls, or they might meet a run that has
    // not reached the account yet.
    while (runs == 0)
        std::this_thread::sleep_for(1ms);
    StartMailCheck("", false, false); // button busy: nothing
    window_.idle = true;              // as after the stop timer: the button only changes
    StartMailCheck(CheckAllCommand, false, true);
    // The button went busy again although no second run began; runs staying at 1 below shows that.
    EXPECT_FALSE(window_.idle);
    EXPECT_TRUE(CheckRunning);
    release.set_value();
    WaitUntilEnded();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(window_.idle);
}

// A check step that connects to the account's host and waits for a greeting
// that never comes, with the given read time-out.
void SilentServerStep(ChkMThread& run, int readTimeoutMs, std::atomic<bool>* registered = nullptr) {
    TIdIOHandlerStack connection;
    connection.Host = CurrentCheckAccount.IncomingHost;
    connection.Port = CurrentCheckAccount.IncomingPort;
    connection.ReadTimeout = readTimeoutMs;
    // Registered before it is opened, so that a stop can reach the connection while the check
    // thread is blocked in it.
    RegisterCheckSocket(connection);
    if (registered) *registered = true;
    try {
        connection.Open();
        connection.ReadLn();
    } catch (const EIdReadTimeout&) {
        CheckLog("No greeting. " + CurrentCheckAccount.Name);
        ConnectFailed = true;
        CheckFailed = true;
    } catch (const std::exception& e) {
        CheckLog(e.what() + std::string(" ") + CurrentCheckAccount.Name);
        ConnectFailed = true;
        CheckFailed = true;
    }
    // The connection is a local object. It must leave the register before it is closed and
    // destroyed, or a stop could reach for one that is gone.
    UnregisterCheckSocket(connection);
    connection.Close(); // only the check thread closes its connection
    // Comes last on success and failure alike, so a stop made during the read is noticed before
    // the step returns.
    CheckCancelled(run);
}

TEST_F(CheckRunTest, ButtonDuringABlockedReadStopsTheRunThroughTheStopTimer) {
    SilentPeer peer;
    StoreAccount(LoopbackAccount("silent", peer.Port()));
    // Sorts after the silent account, so it would show up in reached if the run went on after the
    // stop.
    StoreAccount(Account("z-after", true, -1));
    std::atomic<bool> blocked{false};
    std::vector<std::string> reached;
    CheckSteps().Pop3 = [&](ChkMThread& run) {
        reached.push_back(CurrentCheckAccount.Name);
        if (CurrentCheckAccount.Name != "silent") return;
        SilentServerStep(run, IdReadTimeoutDefault, &blocked);
    };
    CheckButtonClick();
    EXPECT_TRUE(CheckRunning);
    // The flag is set before the connection is opened, which is why a short sleep follows to let
    // the step get into its read.
    while (!blocked)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms); // into the read
    CheckButtonClick();                // busy: a stop request
    EXPECT_TRUE(StopRequested);
    EXPECT_TRUE(window_.stopTimerOn);
    const auto stopAt = std::chrono::steady_clock::now();
    CheckStopTimerFired(); // what the window's timer does 2 s later
    EXPECT_TRUE(window_.idle);
    WaitUntilEnded();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 5s); // not the 60 s read time-out
    EXPECT_THAT(reached, ElementsAre("silent"));              // the run stopped
    EXPECT_TRUE(Logged(kFailureText));
    EXPECT_TRUE(window_.idle);
    EXPECT_FALSE(window_.stopTimerOn);
    EXPECT_FALSE(window_.offMainThread); // CheckCancelled queued its changes
}

TEST_F(CheckRunTest, APeerThatNeverGreetsEndsByTimeOut) {
    SilentPeer peer;
    StoreAccount(LoopbackAccount("silent", peer.Port()));
    // The 200 ms time-out ends the read without a stop, so the failure text comes from the flags
    // the step sets.
    CheckSteps().Pop3 = [](ChkMThread& run) { SilentServerStep(run, 200); };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    EXPECT_TRUE(window_.idle);
    EXPECT_TRUE(Logged("No greeting. silent"));
    EXPECT_TRUE(Logged(kFailureText));
}

TEST_F(CheckRunTest, TheStopTimerEndsAWaitForAPassword) {
    StoreAccount(Account("asks", true, -1));
    std::atomic<bool> asking{false};
    // A starting value that differs from the empty answer, so the test can tell that
    // GetAccountPassword returned.
    std::string password = "unset";
    CheckSteps().Pop3 = [&](ChkMThread& run) {
        asking = true;
        password = GetAccountPassword(CurrentCheckAccount.Name);
        CheckCancelled(run);
    };
    StartMailCheck("", false, false);
    // The first flag is set just before the call; the second shows that the request has been made
    // and the worker depends on an answer.
    while (!asking || !PasswordPromptWanted)
        std::this_thread::sleep_for(1ms);
    CheckButtonClick();
    CheckStopTimerFired(); // nobody answers the prompt
    WaitUntilEnded();
    EXPECT_EQ(password, "");
    EXPECT_FALSE(PasswordPromptWanted);
}

TEST_F(CheckRunTest, ABadHostAmongThreeLeavesOutTheSummaryOnly) {
    SilentPeer peer;
    // Nothing listens on this port, so connecting fails. The silent peers are good enough for the
    // other two accounts, since this step connects and reads nothing.
    const int closed = ClosedPort();
    std::vector<std::string> reached;
    for (const auto& [name, port] :
         std::vector<std::pair<std::string, int>>{{"a", peer.Port()}, {"b-bad", closed}, {"c", peer.Port()}})
        StoreAccount(LoopbackAccount(name, port));
    CheckSteps().Pop3 = [&](ChkMThread&) {
        reached.push_back(CurrentCheckAccount.Name);
        TcpSocket socket;
        try {
            socket.Connect(CurrentCheckAccount.IncomingHost, CurrentCheckAccount.IncomingPort, Id_IPv4,
                           IdConnectTimeoutDefault);
        } catch (const NetError& e) {
            CheckLog("Connection failed: " + CurrentCheckAccount.Name);
            ConnectFailed = true;
            CheckFailed = true;
        }
        socket.Close();
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    // A failed account does not end the run: c is still checked. The failure text then takes the
    // place of the summary as the last line.
    EXPECT_THAT(reached, ElementsAre("a", "b-bad", "c"));
    EXPECT_TRUE(Logged("Connection failed: b-bad"));
    EXPECT_FALSE(Logged("End of the check."));
    EXPECT_EQ(window_.Log().back(), kFailureText);
}

struct EndCase {
    const char* name;
    bool soundLoaded, playSound, showIcon, newMail;
    int sounds, tickers;
};

TEST_F(CheckRunTest, EndHandlerAnnouncesNewMailAsTheOptionsSay) {
    StoreAccount(Account("a", true, -1));
    // The sound needs a loaded file, the sound option and new mail together. The ticker needs the
    // icon option and new mail, so it still appears in the first case, where no sound file is
    // loaded.
    const std::vector<EndCase> cases = {
        {"no sound file", false, true, true, true, 0, 1},
        {"sound and ticker", true, true, true, true, 1, 1},
        {"sound off", true, false, false, true, 0, 0},
        {"no new mail", true, true, true, false, 0, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeSettings([&](Settings& s) {
            s.SoundLoaded = c.soundLoaded;
            s.NotifyPlaySound = c.playSound;
            s.NotifyShowIcon = c.showIcon;
        });
        const bool newMail = c.newMail;
        CheckSteps().Pop3 = [newMail](ChkMThread&) { NewMailArrived = newMail; };
        // The window lives through the whole test, so its counters start again for each case.
        window_.soundPlayed = window_.tickerShown = 0;
        StartMailCheck("", false, false);
        WaitUntilEnded();
        EXPECT_EQ(window_.soundPlayed, c.sounds);
        EXPECT_EQ(window_.tickerShown, c.tickers);
    }
}

TEST_F(CheckRunTest, EndHandlerSavesTheAddressesTheRunCollected) {
    StoreAccount(Account("a", true, -1));
    LoadAddressList(); // as at login: no file yet
    CheckSteps().Pop3 = [](ChkMThread&) {
        // The step runs on the check thread, so it takes UnreadLock around its changes to the
        // shared list.
        LockGuard guard(UnreadLock);
        AddressList.Add("sender@example.org");
        AddressList.Add("Sender@example.org"); // save threads add without looking
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    // Emptying and loading again makes the comparison read the saved file rather than the list in
    // memory. Two spellings that differ in letter case are kept once, as the first one added.
    AddressList.Clear();
    LoadAddressList();
    EXPECT_EQ(AddressList.Lines(), std::vector<std::string>{"sender@example.org"});
}

TEST_F(CheckRunTest, EndHandlerRefreshesTreeAndListWhatTheRunChanged) {
    StoreAccount(Account("a", true, -1));
    CheckSteps().Pop3 = [](ChkMThread& run) { run.RefreshView = true; };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    // RefreshView brings both a new tree and a refilled list. FolderTreeChanged in the next run
    // rebuilds the tree alone, so the counters then stand at 2 and 1.
    EXPECT_EQ(window_.treeRebuilt, 1);
    EXPECT_EQ(window_.listRefilled, 1);

    CheckSteps().Pop3 = [](ChkMThread&) { FolderTreeChanged = true; };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    EXPECT_EQ(window_.treeRebuilt, 2);
    EXPECT_EQ(window_.listRefilled, 1);

    // Closing during a run: the end handler stops after the button.
    CheckSteps().Pop3 = [](ChkMThread&) {
        FolderTreeChanged = true;
        StopRequested = true;
        ProgramClosing = true;
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    // The tree had changed, but the count stays at 2 because the program is closing. The button
    // and CheckRunning are still reset.
    EXPECT_EQ(window_.treeRebuilt, 2);
    EXPECT_TRUE(window_.idle);
    EXPECT_FALSE(CheckRunning);
    ProgramClosing = false;
}

TEST_F(CheckRunTest, WaitForSaveThreadsEndsWhenAllFinishedOrOnStop) {
    StoreAccount(Account("a", true, -1));
    std::atomic<bool> waited{false};
    CheckSteps().Pop3 = [&](ChkMThread& run) {
        run.SaversStarted = 2;
        // This saver raises the count without notifying anyone, so the wait has to look at the
        // count again by itself.
        std::thread saver([] {
            for (int i = 0; i < 2; ++i) {
                std::this_thread::sleep_for(20ms);
                LockGuard guard(SaveCountLock);
                ++SaveThreadsFinished;
            }
        });
        WaitForSaveThreads(run);
        // Both savers were counted and no stop was requested, so the wait must have ended
        // normally.
        waited = !run.Stopped;
        saver.join();
        run.SaversStarted = 3; // one never finishes: only a stop ends the wait
        StopRequested = true;
        WaitForSaveThreads(run);
        EXPECT_TRUE(run.Stopped);
        // Two savers have finished by now. Left at 3, the number could not be reached and the run
        // would not end.
        run.SaversStarted = 2; // the account's end waits for every saver it started
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    EXPECT_TRUE(waited);
}

TEST_F(CheckRunTest, AStoppedRunEndsOnlyAfterItsSaveThreadsFiledTheirMails) {
    StoreAccount(Account("a", true, -1));
    std::atomic<bool> filed{false};
    std::thread saver;
    CheckSteps().Pop3 = [&](ChkMThread& run) {
        run.SaversStarted = 1;
        saver = std::thread([&filed] {
            // Long enough that the step has returned well before the mail counts as filed, so the
            // wait at the account's end is what holds the run back.
            std::this_thread::sleep_for(200ms);
            // Set before the count goes up: once the run sees the saver as finished, filed must
            // already be true.
            filed = true;
            LockGuard guard(SaveCountLock);
            ++SaveThreadsFinished;
            SaveThreadFinished.NotifyAll();
        });
        StopRequested = true;
        WaitForSaveThreads(run); // returns at once on the stop
    };
    StartMailCheck("", false, false);
    WaitUntilEnded();
    EXPECT_TRUE(filed) << "the run ended while its save thread still filed";
    saver.join();
}

TEST_F(CheckRunTest, CountdownsStartTheirRunsOneATick) {
    StoreAccount(Account("marked", true, -1));
    StoreAccount(Account("own", true, 300));
    RecordChecks();
    AccountCheckTimers.Clear();
    // Three lines for each account: its name, the seconds left and the full interval. A tick takes
    // off 10 seconds, so 15 becomes 5.
    for (const char* line : {"own", "15", "300"})
        AccountCheckTimers.Add(line);
    AutoCheckSeconds = 5;

    AutoCheckCountdownTick(true); // own 15 -> 5; the global countdown runs out
    WaitUntilEnded();
    EXPECT_THAT(checked_, ElementsAre("marked"));
    EXPECT_EQ(AccountCheckTimers[1], "5");
    EXPECT_EQ(AutoCheckSeconds, 180);

    // A tick during a busy time neither starts the account that is due nor loses it: the 5 stays
    // until a tick finds the program free.
    AutoCheckCountdownTick(false); // busy: the account waits
    EXPECT_EQ(AccountCheckTimers[1], "5");
    EXPECT_FALSE(CheckRunning);

    checked_.clear();
    AutoCheckCountdownTick(true);
    WaitUntilEnded();
    EXPECT_THAT(checked_, ElementsAre("own"));
    // The 5 seconds ran out, so the account's own run started and its countdown went back to the
    // full interval.
    EXPECT_EQ(AccountCheckTimers[1], "300");
    EXPECT_EQ(AutoCheckSeconds, 180); // restarted by the end handler
    AccountCheckTimers.Clear();
}

} // namespace
} // namespace zora
