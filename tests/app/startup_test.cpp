// The program's start, logout and end, run in this process with the modal
// windows answered.

#include "app/ui/program.h"
#include "calendar/ui/calendar_window.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/login_form.h"
#include "core/ui/options_dialog.h"
#include "core/ui/radio_group.h"
#include "core/ui/splash_window.h"
#include "core/version_check.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "store/unread_list.h"
#include "tests/app/program_folder.h"
#include "tests/support/http_responder.h"
#include "tests/support/scripted_pop3_peer.h"
#include "transfer/account_file.h"
#include "transfer/account_list.h"
#include "transfer/transfer_globals.h"
#include "transfer/ui/account_wizard.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

using Kind = ModalRequest::Kind;
using Texts = std::vector<std::string>;

using test::kStartupSteps;

// The texts ShowStartupStep logged while it is installed.
class StepLog {
public:
    // Qt's message handler is a plain function without an object, so the static pointer leads it
    // to this log's list. It is set before the handler goes in. One log can be active at a time,
    // as a second would take over the pointer.
    StepLog() {
        steps_ = &texts_;
        previous_ = qInstallMessageHandler(&Handle);
    }
    // Reverse order of the constructor: the handler goes first, so no message can arrive for a
    // list that is about to vanish.
    ~StepLog() {
        qInstallMessageHandler(previous_);
        steps_ = nullptr;
    }
    const Texts& Steps() const { return texts_; }

private:
    // Keeps info messages of the category "zora.startup" and drops the rest; nothing is passed on
    // to the handler installed before, so other log output is silent while a StepLog lives.
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (steps_ != nullptr && qstrcmp(context.category, "zora.startup") == 0 && type == QtInfoMsg)
            steps_->push_back(message.toStdString());
    }
    static inline Texts* steps_ = nullptr;
    Texts texts_;
    QtMessageHandler previous_;
};

// A POP3 account on a scripted server of the test, checked at start, its
// mail filed into "Inbox\\".
std::vector<std::string> AccountLines(int port, const std::string& name = "Home") {
    // The returned lines are one account block; a file with several accounts is these blocks one
    // after another, as the damaged-file test builds it. Leaving mails on the server suits
    // OneMailServer, whose script has no answer to DELE.
    TMailAccount a;
    a.Name = name;
    a.Address = "me@example.org";
    a.Login = "u";
    a.Password = "p";
    a.SavePassword = true;
    a.IncomingHost = "127.0.0.1";
    a.IncomingPort = port;
    a.LeaveOnServer = true;
    a.AutoCheck = true;
    a.IncomingFolder = "Inbox\\";
    a.SpamFolder = "Inbox\\";
    return AccountBlockLines(a);
}

// One folder, "Inbox\\", with the default settings.
constexpr const char* kInboxSettings = "Inbox\\\r\n-1\r\n-1\r\n\r\nFalse\r\nFalse\r\nTrue\r\nTrue\r\n";

// A server holding one mail, under its own id.
std::map<std::string, std::string> OneMailServer(const std::string& uid, const std::string& mail) {
    // Answers by command word for one complete session. The refused CAPA leaves the client with
    // plain USER and PASS. Sizes come from the text itself: a mail of 90 bytes gives "+OK 1 90"
    // for STAT. The mail must end in a line break, because the closing dot of RETR has to stand on
    // a line of its own.
    return {{"CAPA", "-ERR\r\n"},
            {"USER", "+OK\r\n"},
            {"PASS", "+OK\r\n"},
            {"STAT", "+OK 1 " + std::to_string(mail.size()) + "\r\n"},
            {"UIDL", "+OK\r\n1 " + uid + "\r\n.\r\n"},
            {"LIST", "+OK\r\n1 " + std::to_string(mail.size()) + "\r\n.\r\n"},
            {"RETR", "+OK\r\n" + mail + ".\r\n"}};
}

// Inside the message loop: until the check that the start began has ended.
void WaitForTheCheck() {
    QElapsedTimer waited;
    waited.start();
    // Events are processed between the short sleeps because this runs on the window thread, which
    // must keep serving its timers and the results of the check. Both the flag and the worker
    // count must clear; after 30 seconds the wait gives up, so a stuck check fails the test and
    // does not hang it.
    while ((CheckRunning || RunningWorkerCount() > 0) && waited.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_FALSE(CheckRunning) << "the check did not end";
}

// Runs the start to its end in this process with queued answers in place of a person. A test
// queues its answers in the order in which the windows will ask, calls Run, and afterwards reads
// the recorded requests, the globals and the files.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder_.Runtime().c_str(), 1);
        auto answers = std::make_unique<AnsweredModalWindows>();
        // The set's ownership moves to the program in the next step; this plain pointer stays
        // usable as long as that set is installed.
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
    }
    void TearDown() override {
        SetModalWindows(std::move(previous_));
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the program; `running` runs once its message loop runs and must
    // end it. Returns the exit code.
    int Run(std::function<void()> running = [] { Form1->close(); }) {
        // Tells whether the message loop was reached. It stays false when the login is given up or
        // the start fails before it.
        ran_ = false;
        return RunMainRoutine({folder_.Program(), {folder_.Program() + "zora-mail"}, [this, running] {
                                   ran_ = true;
                                   running();
                               }});
    }
    void OnLogin(std::function<void(TLoginForm&)> body) {
        // The cast is unchecked, so the next dialog that asks must be the login window; queue this
        // answer at its place in the order.
        answers_->AnswerDialog([body](QDialog& dialog) { body(static_cast<TLoginForm&>(dialog)); });
    }
    // The row counts from zero in the list of users, so with alice and bob row 1 is bob.
    void Login(int row, const QString& password = {}) {
        OnLogin([row, password](TLoginForm& form) {
            form.SelectName(row);
            form.Edit1->setText(password);
            form.BitBtn1->click();
        });
    }
    // The texts of message boxes in the order they came; questions and dialogs are of other kinds
    // and do not appear here.
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const ModalRequest& r : answers_->Requests())
            if (r.kind == Kind::Message) texts.push_back(r.text);
        return texts;
    }
    // For a dialog the request's text is its name, such as "LoginForm", so this gives the sequence
    // of dialogs shown.
    std::vector<QString> Dialogs() const {
        std::vector<QString> names;
        for (const ModalRequest& r : answers_->Requests())
            if (r.kind == Kind::Dialog) names.push_back(r.text);
        return names;
    }

    test::ProgramFolderFixture folder_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
    bool ran_ = false;
};

// Follows a first start through its whole chain of windows: login, name query, options, tips, then
// the main window with the account wizard before it.
TEST_F(ProgramTest, ANewInstallationCreatesAProfileAndOpensTheMainWindow) {
    StepLog log;
    answers_->AnswerMessage(); // "Please create a user first ..."
    // BitBtn2 asks for the new user's name from inside this answer. The answers queued next
    // therefore serve windows that open while the login window is still up, and BitBtn1 then logs
    // the new user in.
    OnLogin([&](TLoginForm& form) {
        form.BitBtn2->click();
        form.BitBtn1->click();
    });
    answers_->AnswerDialog(AcceptWithText(QStringLiteral("alice")));
    answers_->AnswerMessage(); // "To set a password ..."
    answers_->AnswerDialog([](QDialog& options) {
        EXPECT_FALSE(options.findChild<QWidget*>(QStringLiteral("TreeView1"))->isVisible());
        options.findChild<QPushButton*>(QStringLiteral("BitBtn22"))->click();
    });
    QString tip;
    answers_->AnswerDialog([&](QDialog& tips) { // the tips have their texts before any language is loaded
        tips.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        tip = tips.findChild<QTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        tips.reject();
    });
    bool wizardShown = false;
    bool wizardInFront = false;
    EXPECT_EQ(Run([&] {
                  EXPECT_TRUE(Form1->isVisible());
                  EXPECT_EQ(Form1->StatusText(2), "alice");
                  wizardShown = Form29->isVisible();
                  // Activation arrives through events, so it is waited for and not read at once.
                  wizardInFront =
                      QTest::qWaitFor([] { return QApplication::activeWindow() == Form29; }, 1000);
                  Form1->close();
              }),
              0);
    EXPECT_TRUE(ran_);
    EXPECT_TRUE(wizardShown);
    EXPECT_TRUE(wizardInFront); // not behind the main window shown after it
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"LoginForm", "InputQuery", "Form2", "Form21"}));
    // An answer left in the queue would mean that an expected window did not appear.
    EXPECT_EQ(answers_->Waiting(), 0u);
    // UTF-16 with its byte order mark: 2 bytes, then five letters and the line end at 2 bytes
    // each, 16 in total. The length is given because of the zero bytes. The literal is split after
    // FE, since the letter a would otherwise be read as another hex digit.
    EXPECT_EQ(folder_.Read("UserAccount.dat"), std::string("\xFF\xFE"
                                                           "a\0l\0i\0c\0e\0\r\0\n\0",
                                                           16));
    EXPECT_EQ(SplitLines(folder_.Read("alice/Setup.ini")).size(), 162u);
    EXPECT_FALSE(folder_.Exists("ZHandle.dat")); // it named a socket of this process
    EXPECT_TRUE(folder_.Exists("alice/temp"));
    EXPECT_TRUE(folder_.Exists("alice/Attachments"));
    // Three lines of four characters and a line end are 18 bytes.
    EXPECT_EQ(folder_.Read("alice/Warn.dat").substr(0, 18), ".ade\r\n.adp\r\n.bas\r\n"); // the built-in list
    EXPECT_EQ(log.Steps(), kStartupSteps);
    EXPECT_EQ(Form1, nullptr); // every window is released at the end
}

TEST_F(ProgramTest, AWrongPasswordEndsTheStartCleanlyAndWritesNothing) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("alice", {}, "right");
    const std::string setup = folder_.Read("alice/Setup.ini");
    Login(0, QStringLiteral("wrong"));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(ran_);
    // Giving up a login is signalled through the password global, which then holds the marker in
    // place of a password.
    EXPECT_EQ(LoginPassword, ExitMarker);
    EXPECT_EQ(Messages(), (std::vector<QString>{QStringLiteral("Wrong password")}));
    EXPECT_EQ(folder_.Read("alice/Setup.ini"), setup);
    EXPECT_FALSE(folder_.Exists("ZHandle.dat"));
    EXPECT_FALSE(folder_.Exists("alice/Attachments")); // stage two never ran
}

TEST_F(ProgramTest, TheRightPasswordOpensTheProfileAndBecomesTheStoreKey) {
    // The profile has a password, so the login window comes up even though it is the sole one.
    folder_.Users({"alice"});
    folder_.Setup("alice", {}, "r\xC3\xA4ght");
    // The umlaut is typed as one character, while the verifier was made from its two UTF-8 bytes
    // C3 A4. The login succeeds because the typed text is turned into the same bytes.
    Login(0, QStringLiteral("r\u00E4ght"));
    EXPECT_EQ(Run([] {
                  EXPECT_EQ(LoginPassword, "r\xC3\xA4ght");
                  Form1->close();
              }),
              0);
    EXPECT_TRUE(ran_);
}

TEST_F(ProgramTest, EscapeOnTheLoginWindowEndsTheProcessCleanly) {
    folder_.Users({"alice", "bob"});
    const std::string users = folder_.Read("UserAccount.dat");
    // A real key press is sent, so the window's own handling of Escape is what ends it, not a
    // direct reject.
    OnLogin([](TLoginForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(ran_);
    EXPECT_EQ(LoginPassword, ExitMarker);
    EXPECT_EQ(folder_.Read("UserAccount.dat"), users);
    EXPECT_FALSE(folder_.Exists("alice/Setup.ini"));
    EXPECT_FALSE(folder_.Exists("alice/temp"));
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(ProgramTest, OneProfileOrAnAutoLoginFileNeedsNoLoginWindow) {
    for (const bool autoLoginFile : {false, true}) {
        // Both passes use a folder of their own, so the files of the first cannot decide the
        // second.
        test::ProgramFolderFixture folder;
        if (autoLoginFile) {
            folder.Users({"alice", "bob"});
            // Bob is the second name in the list, so picking simply the first user would be
            // noticed.
            folder.Write("AutoLogin.dat", "bob");
            folder.Setup("bob");
        } else {
            folder.Users({"alice"});
            folder.Setup("alice");
        }
        QString user;
        EXPECT_EQ(RunMainRoutine({folder.Program(),
                                  {"zora-mail"},
                                  [&] {
                                      user = Form1->StatusText(2);
                                      Form1->close();
                                  }}),
                  0);
        EXPECT_EQ(user, autoLoginFile ? "bob" : "alice");
    }
    EXPECT_TRUE(answers_->Requests().empty());
}

TEST_F(ProgramTest, TheSortDirectionFollowsNewMailsOnTopUnlessTheWindowFileKeepsOne) {
    // Without a window file the toggle is the opposite of NewMailsOnTop. A kept value wins in both
    // directions: false with "False" stays false, where the setting alone would give true.
    const struct {
        bool newMailsOnTop;
        const char* keptToggle; // line 68 of "WindowProperties.dat"; none without the file
        bool sortToggle;
    } cases[] = {
        {true, nullptr, false}, {false, nullptr, true}, {false, "False", false}, {true, "True", true}};
    for (const auto& c : cases) {
        test::ProgramFolderFixture folder;
        folder.Users({"alice"});
        folder.Setup("alice", [&](Settings& s) { s.NewMailsOnTop = c.newMailsOnTop; });
        if (c.keptToggle != nullptr) {
            std::string lines;
            // Sixty-seven lines take the indexes 0 to 66 and the empty line after them 67, so the
            // toggle lands at index 68.
            for (int i = 0; i < 67; ++i)
                lines += "0\r\n";
            folder.Write("alice/WindowProperties.dat", lines + "\r\n" + c.keptToggle + "\r\n5\r\n");
        }
        // Starts as the wrong value, so the check fails if the callback does not run.
        bool toggle = !c.sortToggle;
        EXPECT_EQ(RunMainRoutine({folder.Program(),
                                  {"zora-mail"},
                                  [&] {
                                      toggle = SortToggle;
                                      Form1->close();
                                  }}),
                  0);
        EXPECT_EQ(toggle, c.sortToggle) << c.newMailsOnTop << " " << (c.keptToggle ? c.keptToggle : "-");
    }
}

TEST_F(ProgramTest, LogoutReturnsToTheLoginWindowAndASecondLoginWorks) {
    folder_.Users({"alice", "bob"});
    folder_.Write("AutoLogin.dat", "alice");
    folder_.Setup("alice");
    folder_.Setup("bob");
    folder_.Write("alice/temp/page.html", "x");
    folder_.Write("alice/MList.dat", "friend@example.test\r\n");
    StepLog log;
    std::string handle;
    std::string handleAfterLogout;
    // One answer is enough: the first login follows AutoLogin.dat without a window, and this
    // serves the login after the logout, where row 1 is bob.
    Login(1);
    QString user;
    int trustedBefore = 0, trustedAfter = 0, shownAfter = 0;
    EXPECT_EQ(Run([&] {
                  trustedBefore = static_cast<int>(TrustedAddresses.Count());
                  handle = folder_.Read("ZHandle.dat");
                  // Changes the settings in memory; the file receives the 9 through the logout, as
                  // the check of index 3 below shows.
                  ChangeSettings([](Settings& s) { s.AutoCheckInterval = "9"; });
                  // The trigger returns after the logout, the login window and the loading of the
                  // next profile are through, so the lines below already read bob's session.
                  Form1->Logout1->trigger();
                  user = Form1->StatusText(2);
                  handleAfterLogout = folder_.Read("ZHandle.dat");
                  trustedAfter = static_cast<int>(TrustedAddresses.Count());
                  shownAfter = Form2->ListBox8->count();
                  Form1->close();
              }),
              0);
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(trustedBefore, 1);
    EXPECT_EQ(trustedAfter, 0); // nothing of alice's trusted senders stays for bob
    EXPECT_EQ(shownAfter, 0);
    EXPECT_EQ(UserFolder, folder_.Program() + "bob/");
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"LoginForm"}));      // no automatic login after a logout
    EXPECT_EQ(SplitLines(folder_.Read("alice/Setup.ini"))[3], "9"); // the logout saved alice's settings
    EXPECT_FALSE(folder_.Exists("alice/temp/page.html"));
    // The hand-over file still names the same socket, so a later start finds this process across
    // the logout.
    EXPECT_EQ(handleAfterLogout, handle);
    EXPECT_EQ(log.Steps(), kStartupSteps); // the steps of the first pass only
}

// Three things are tied together here: a logout is refused while a check hangs, it works once the
// check is stopped, and neither the list nor the index of alice is left for bob.
TEST_F(ProgramTest, LogoutWaitsForAHungCheckToBeStoppedAndTheNextProfileSeesNothingOfTheFirst) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("alice", [](Settings& s) { s.CheckMailAtStart = true; });
    folder_.Setup("bob");
    folder_.Write("alice/FolderSettings.dat", kInboxSettings);
    // The first session gets its mail; the second one logs in and then hears no more.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> logins{0};
    std::atomic<bool> hung{false};
    // The hook runs on the server's thread with each command word. In the first session the count
    // is below 2 and nothing is held up. The second PASS raises it to 2 and still passes; the next
    // command after it then blocks until released.
    test::ScriptedPop3Peer server(
        OneMailServer("kept-1",
                      "From: ann@example.org\r\nTo: me@example.org\r\nSubject: alice's mail\r\n\r\nbody\r\n"),
        [&](const std::string& word) {
            if (word == "PASS") {
                ++logins;
                return;
            }
            if (logins < 2) return;
            hung = true;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        });
    const auto unblock = [&] {
        // The flag is set under the same mutex that the waiting hook uses, so the wake-up cannot
        // slip in between its test and its wait.
        const std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    };
    // Declared after the server and so destroyed before it. On any way out of the test the hook is
    // released first; the server's end would otherwise wait for a blocked thread.
    struct Unblock {
        std::function<void()> run;
        ~Unblock() { run(); }
    } unblockAtEnd{unblock}; // before the server's end, which waits for its thread
    // The port is known once the server exists, so the account file is written after it.
    folder_.Write("alice/MailAccount.dat", StringList(AccountLines(server.Port())).Text());
    Login(0);
    int rowsBefore = -1, rowsAfter = -1;
    bool refusedWhileHung = false;
    std::string userWhileHung, userAfter;
    // Starts at 1 so that the zero expected later is a real reading.
    std::size_t indexAfter = 1;
    std::string indexBefore;
    EXPECT_EQ(Run([&] {
                  WaitForTheCheck();
                  Form1->FillMessageList("Inbox\\", "", false);
                  rowsBefore = Form1->MessageList->rowCount();
                  indexBefore = folder_.Read("alice/MailHead.dat");
                  { // a change the index file does not hold yet
                      // The index is shared with worker threads, so its lock is held for reading
                      // and marking. The mark stays in memory; the logout has to write it.
                      LockGuard guard(MailHeadLock);
                      TMailFile mail;
                      ReadMailHeadRecord(mail, MailHeadList.FirstRecord());
                      MarkAnswered(mail);
                  }
                  Form1->ToolButton1->click(); // the second check, which hangs
                  // The logout must come while the server is really silent, so the test waits for
                  // the hook's flag and not just for the click.
                  QTest::qWaitFor([&] { return hung.load(); }, 10000);
                  answers_->AnswerMessage();
                  Form1->Logout1->trigger();
                  // The refusal is the latest request; it is compared with the text table, which
                  // keeps the check free of the wording.
                  refusedWhileHung = answers_->Requests().back().text.toStdString() == MessageTexts[34];
                  userWhileHung = Form1->StatusText(2).toStdString();
                  // The same button that started the check stops it while it runs.
                  Form1->ToolButton1->click(); // Stop: the stop timer closes the connection
                  WaitForTheCheck();
                  // Queued after the refused logout: until now no login window was due.
                  OnLogin([](TLoginForm& form) {
                      form.SelectName(1);
                      form.BitBtn1->click();
                  });
                  Form1->Logout1->trigger();
                  userAfter = Form1->StatusText(2).toStdString();
                  Form1->FillMessageList("Inbox\\", "", false);
                  rowsAfter = Form1->MessageList->rowCount();
                  {
                      LockGuard guard(MailHeadLock);
                      indexAfter = MailHeadList.Count();
                  }
                  Form1->close();
              }),
              0);
    // Releasing twice does no harm; the guard at the end of the scope repeats it.
    unblock();
    EXPECT_EQ(rowsBefore, 1);
    EXPECT_TRUE(hung.load());
    EXPECT_TRUE(refusedWhileHung);
    EXPECT_EQ(userWhileHung, "alice");
    EXPECT_EQ(userAfter, "bob");
    EXPECT_EQ(rowsAfter, 0);
    EXPECT_EQ(indexAfter, 0u); // nothing of alice's index in bob's
    EXPECT_NE(indexBefore, "");
    EXPECT_NE(folder_.Read("alice/MailHead.dat"), indexBefore); // the answered mark reached the file
}

TEST_F(ProgramTest, ACancelledLoginAfterALogoutEndsTheProgram) {
    folder_.Users({"alice"});
    folder_.Setup("alice");
    OnLogin([](TLoginForm& form) { form.reject(); });
    bool stillRunning = true;
    EXPECT_EQ(Run([&] {
                  // The callback does not close the main window. The rejected login alone must end
                  // the message loop, or Run would not return.
                  Form1->Logout1->trigger();
                  stillRunning = LoginPassword != ExitMarker;
              }),
              0);
    EXPECT_FALSE(stillRunning);
}

TEST_F(ProgramTest, AfterAFailedStageTheHalfLoadedSettingsAreNotSaved) {
    folder_.Users({"alice"});
    folder_.Setup("alice", [](Settings& s) { s.AutoCheckInterval = "7"; });
    // A file under this name keeps the folder from being created, which makes stage two fail and
    // leaves the settings half loaded.
    folder_.Write("alice/Attachments", "a file where the folder belongs");
    const std::string setup = folder_.Read("alice/Setup.ini");
    OnLogin([](TLoginForm& form) { form.reject(); });
    EXPECT_EQ(Run([] {
                  // Gives the logout something it would save after a complete load. The bytes of
                  // Setup.ini must still be those with the 7.
                  ChangeSettings([](Settings& s) { s.AutoCheckInterval = "9"; });
                  Form1->Logout1->trigger();
              }),
              0);
    EXPECT_TRUE(ran_);
    ASSERT_EQ(Messages().size(), 1u); // the error that ended stage two
    EXPECT_EQ(folder_.Read("alice/Setup.ini"), setup);
}

TEST_F(ProgramTest, TheEndWaitsForTheWorkersBeforeTheListsGo) {
    folder_.Users({"alice"});
    folder_.Setup("alice");
    std::thread worker;
    std::atomic<bool> started{false};
    EXPECT_EQ(Run([&] {
                  worker = std::thread([&] {
                      // The token counts this thread as a running worker for as long as it lives.
                      // It is taken before `started` is set, so the close cannot come before the
                      // worker is counted.
                      WorkerToken token;
                      started = true;
                      // Long enough for the end of the program to reach its wait while this worker
                      // is still busy.
                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                      LockGuard guard(AccountListLock);
                      AccountList.Add("filed by a late worker");
                  });
                  while (!started)
                      std::this_thread::yield();
                  Form1->close();
              }),
              0);
    worker.join();
    LockGuard guard(AccountListLock);
    // The entry was added 300 milliseconds into the end. Had the lists been cleared without
    // waiting, the entry would have come after the clearing and still be here.
    EXPECT_TRUE(AccountList.Empty()); // released after the worker ended
}

TEST_F(ProgramTest, TheUpdateCheckAsksOnlyForAnotherVersion) {
    struct Case {
        std::string page;
        bool asked;
    };
    // Four pages: another version, the same one without and with a line end, and a sign-in page of
    // a network. Just the first leads to a question, so a page that is no version number must not
    // count as a new one.
    for (const Case& c : {Case{"9.9\n", true}, Case{std::string(kProgramVersion), false},
                          Case{std::string(kProgramVersion) + "\n", false},
                          Case{"<html><body>Sign in to the network</body></html>", false}}) {
        test::ProgramFolderFixture folder;
        folder.Users({"alice"});
        folder.Setup("alice", [](Settings& s) { s.CheckForNewVersion = true; });
        test::HttpResponder server(200, c.page);
        folder.Write(kVersionCheckFileName, "VersionServer=" + server.BaseUrl() + "\n");
        auto answers = std::make_unique<AnsweredModalWindows>();
        AnsweredModalWindows& asked = *answers;
        // The set installed until now is destroyed at this point, so this test works with `asked`
        // and not with the fixture's pointer.
        SetModalWindows(std::move(answers));
        // The answer is queued in the quiet cases too. There it must still be waiting at the end,
        // which proves that no question was put.
        asked.AnswerQuestion(false);
        StepLog log;
        EXPECT_EQ(RunMainRoutine({folder.Program(), {"zora-mail"}, [] { Form1->close(); }}), 0);
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_EQ(server.LastRequestLine(), "GET /files/Version.html HTTP/1.1");
        // With the setting on, this step is logged last, beyond the ordinary start-up steps.
        EXPECT_EQ(log.Steps().back(), "Check for updates");
        EXPECT_EQ(asked.Waiting(), c.asked ? 0u : 1u) << c.page;
        if (c.asked) {
            EXPECT_EQ(asked.Requests().at(0).text, "Your version of Zora-Mail is out of date.");
        }
    }
}

TEST_F(ProgramTest, TheChosenLanguageIsLaidOverEnglish) {
    folder_.Users({"alice"});
    folder_.Setup("alice", [](Settings& s) { s.LanguageName = "Deutsch"; });
    std::string lines;
    for (int i = 0; i < 7; ++i)
        lines += "header\r\n";
    folder_.Write("Languages/Deutsch.txt", lines + "761: \"Frage\"\r\n");
    QString caption;
    // Neither a valid row nor -1, so an index that was not read cannot pass for one that was.
    int index = -2;
    EXPECT_EQ(Run([&] {
                  caption = QString::fromStdString(QuestionCaption);
                  index = Form2->RadioGroup1->ItemIndex();
                  Form1->close();
              }),
              0);
    EXPECT_EQ(caption, "Frage");
    EXPECT_EQ(index, 0); // "Deutsch" sorts before "English"
    // The German file has no line for this entry, so the English text must still stand beneath it.
    EXPECT_EQ(LanguageTexts[0], "Copy");
}

// Both pictures are unreadable, but just the icon strip is needed: its failure shows one error
// box, gives exit code 1 and keeps the message loop from starting. In both cases the windows must
// be gone afterwards.
TEST_F(ProgramTest, ABrokenSplashIsNoMatterButABrokenIconStripEndsTheStart) {
    struct Case {
        const char* file;
        int code;
        bool ran;
    };
    for (const Case& c : {Case{"SplashScreen.jpg", 0, true}, Case{"IM1.bmp", 1, false}}) {
        test::ProgramFolderFixture folder;
        folder.Users({"alice"});
        folder.Setup("alice");
        folder.Write(c.file, "not a picture");
        auto answers = std::make_unique<AnsweredModalWindows>();
        AnsweredModalWindows& asked = *answers;
        SetModalWindows(std::move(answers));
        bool ran = false;
        EXPECT_EQ(RunMainRoutine({folder.Program(),
                                  {"zora-mail"},
                                  [&] {
                                      ran = true;
                                      Form1->close();
                                  }}),
                  c.code)
            << c.file;
        EXPECT_EQ(ran, c.ran) << c.file;
        EXPECT_EQ(asked.Requests().size(), c.ran ? 0u : 1u) << c.file; // the error box
        EXPECT_EQ(Form1, nullptr);
    }
}

TEST_F(ProgramTest, AfterALogoutTheMessagesStayInTheChosenLanguage) {
    folder_.Users({"alice"});
    folder_.Setup("alice", [](Settings& s) { s.LanguageName = "Deutsch"; });
    std::string lines;
    for (int i = 0; i < 7; ++i)
        lines += "header\r\n";
    folder_.Write("Languages/Deutsch.txt", lines + "102: \"Veraltet\"\r\n");
    // Serves the login after the logout; the first start needs none, as alice is the sole user and
    // has no password.
    Login(0);
    std::string first;
    std::string second;
    EXPECT_EQ(Run([&] {
                  // Entry 102 of the language file fills place 37 of the message table. It is read
                  // before and after the logout, because loading a profile again must not put the
                  // English texts back.
                  first = MessageTexts[37];
                  Form1->Logout1->trigger();
                  second = MessageTexts[37];
                  Form1->close();
              }),
              0);
    EXPECT_EQ(first, "Veraltet");
    EXPECT_EQ(second, "Veraltet");
}

TEST_F(ProgramTest, ReceiptRequestsOfEverySessionStayInTheFile) {
    folder_.Users({"alice"});
    folder_.Setup("alice", [](Settings& s) { s.CheckMailAtStart = true; });
    folder_.Write("alice/FolderSettings.dat", kInboxSettings);
    // Two complete runs on the same profile. The second server offers another mail id, so its mail
    // counts as new and adds a receipt request of its own.
    for (const std::string session : {"1", "2"}) {
        SCOPED_TRACE("session " + session);
        test::ScriptedPop3Peer server(
            OneMailServer("receipt-" + session,
                          "From: ann@example.org\r\nTo: me@example.org\r\nSubject: session " + session +
                              "\r\nDisposition-Notification-To: ann@example.org\r\n\r\nbody\r\n"));
        // Written anew in each pass because the server of that pass listens on a port of its own.
        folder_.Write("alice/MailAccount.dat", StringList(AccountLines(server.Port())).Text());
        EXPECT_EQ(Run([] {
                      WaitForTheCheck();
                      Form1->close();
                  }),
                  0);
    }
    const std::vector<std::string> receipts = SplitLines(folder_.Read("alice/ReceiptAddr.dat"));
    // Four lines per request, two requests: the subjects stand at 2 and 6, the first address at 1.
    // If the second session overwrote the file, there would be four lines.
    ASSERT_EQ(receipts.size(), 8u);
    EXPECT_EQ(receipts[2], "session 1");
    EXPECT_EQ(receipts[6], "session 2");
    EXPECT_EQ(receipts[1], "ann@example.org");
}

// The account file is broken in its second block. The start must report this once, keep the first
// account and still finish what comes later: the open folder, the timers and the hand-over file.
TEST_F(ProgramTest, ADamagedAccountFileIsReportedOnceAndTheStartGoesOn) {
    folder_.Users({"alice"});
    folder_.Setup("alice");
    StringList setup;
    setup.LoadFromFile(folder_.Program() + "alice/Setup.ini");
    setup[33] = "Inbox\\"; // the folder open at the last end
    setup.SaveToFile(folder_.Program() + "alice/Setup.ini");
    folder_.Write("alice/FolderSettings.dat", kInboxSettings);
    std::vector<std::string> lines = AccountLines(110, "Home");
    const std::vector<std::string> work = AccountLines(110, "Work");
    // Twenty lines are fewer than a whole block, so the file breaks off inside the second account.
    lines.insert(lines.end(), work.begin(), work.begin() + 20); // cut in the middle of "Work"
    const std::string cut = StringList(lines).Text();
    folder_.Write("alice/MailAccount.dat", cut);
    QString openFolder;
    bool treeShown = false, polling = false, handOverFile = false;
    std::vector<std::string> names;
    EXPECT_EQ(Run([&] {
                  openFolder = Form1->Panel4->text();
                  handOverFile = folder_.Exists("ZHandle.dat");
                  const FolderNode* inbox = FindFolderNode("Inbox\\");
                  treeShown = inbox != nullptr && Form1->TreeView1->ItemOf(inbox) != nullptr;
                  polling = Form1->Timer3->isActive() && Form1->Timer6->isActive();
                  StringList listed; // the accounts a check walks
                  // Walks the list the way a check does; a half-read account left in it could make
                  // this throw.
                  EXPECT_NO_THROW(FillAccountNames(listed));
                  names = listed.Lines();
                  Form1->close();
              }),
              0);
    EXPECT_EQ(openFolder, " Inbox\\");
    EXPECT_TRUE(treeShown);
    EXPECT_TRUE(polling);
    EXPECT_TRUE(handOverFile);
    EXPECT_EQ(names, std::vector<std::string>{"Home"});
    const std::vector<QString> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"MailAccount.dat\" is damaged")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("(account block 2)")));
    // The damaged file stays byte for byte as it was, so the end of the program must not write the
    // shortened list over it.
    EXPECT_EQ(folder_.Read("alice/MailAccount.dat"), cut);
}

TEST_F(ProgramTest, UnreadMarksTheFileDoesNotHoldYetAreWrittenAtTheEnd) {
    folder_.Users({"alice"});
    folder_.Setup("alice");
    TMailFile mail;
    mail.Subject = "late";
    mail.From = "ann@example.org";
    mail.Id = "id-late";
    EXPECT_EQ(Run([&] {
                  AppendUnreadMark(mail); // as a save thread does, leaving the file to its check
                  Form1->close();
              }),
              0);
    ASSERT_TRUE(folder_.Exists("alice/UnRead.dat"));
    const std::vector<std::string> unread = SplitLines(folder_.Read("alice/UnRead.dat"));
    // One mark takes four lines, with the subject first and the mail's id last.
    ASSERT_EQ(unread.size(), 4u);
    EXPECT_EQ(unread[0], "late");
    EXPECT_EQ(unread[3], "id-late");
}

TEST_F(ProgramTest, LogoutLeavesNothingOfTheOldProfileInSight) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("alice");
    folder_.Setup("bob");
    Login(0);
    struct Seen {
        int rows = -1, folders = -1;
        QString count, user, caption;
    };
    // Returns a copy of what the main window shows at the moment of the call, so the three states
    // can be compared after the windows are gone.
    const auto look = [] {
        return Seen{Form1->MessageList->rowCount(), Form1->TreeView1->topLevelItemCount(),
                    Form1->StatusText(0), Form1->StatusText(2), Form1->Panel4->text()};
    };
    Seen before, behindLogin, after;
    // The second answer in the queue, after the one for alice. It takes its snapshot while the
    // login window is open, when the old profile must already be cleared and the new one is not
    // yet loaded.
    OnLogin([&](TLoginForm& form) {
        behindLogin = look();
        form.SelectName(1);
        form.BitBtn1->click();
    });
    EXPECT_EQ(Run([&] {
                  Form1->FillMessageList("\\Inbox\\", "", false);
                  // Puts one row in by hand, since the profile has no mails; without it an empty
                  // list after the logout would prove nothing.
                  Form1->MessageList->SetRows({MessageRow{}});
                  Form1->ShowRowCount();
                  before = look();
                  Form1->Logout1->trigger();
                  after = look();
                  Form1->close();
              }),
              0);
    EXPECT_EQ(before.rows, 1);
    EXPECT_EQ(before.folders, 1);
    EXPECT_EQ(before.user, "alice");
    EXPECT_EQ(before.caption, " \\Inbox\\");
    EXPECT_EQ(behindLogin.rows, 0);
    EXPECT_EQ(behindLogin.folders, 0);
    EXPECT_EQ(behindLogin.count, "");
    EXPECT_EQ(behindLogin.user, "");
    EXPECT_EQ(behindLogin.caption, "Folders");
    EXPECT_EQ(after.user, "bob");
    EXPECT_EQ(after.folders, 1); // bob's own tree
    EXPECT_EQ(after.caption, "Folders");
}

TEST_F(ProgramTest, TheCalendarShowsTheProfilesEntriesReportsADamagedFileAndForgetsThemAtLogout) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("alice");
    folder_.Setup("bob");
    // The day count is cut to whole days, so the entry belongs to today, the day the calendar
    // shows after the start.
    const std::string today = FormatDayCount(std::trunc(NowDayCount()));
    // Two entries of six lines each. The first has a word in place of its date and must be
    // reported and left out, while the second still has to be read behind it.
    const std::string calendar =
        "soon\r\nBroken\r\n-1\r\n0\r\n\r\nTrue\r\n" + today + "\r\nToday\r\n-1\r\n0\r\n\r\nFalse\r\n";
    folder_.Write("alice/Calendar.dat", calendar);
    Login(0);
    std::vector<std::string> aliceDay, bobDay;
    OnLogin([](TLoginForm& form) {
        form.SelectName(1);
        form.BitBtn1->click();
    });
    EXPECT_EQ(Run([&] {
                  // Read before the logout for alice and again after it for bob, who has no
                  // calendar file; titles left over from alice would show up in his day.
                  for (const DayEntry& e : Form18->ShownDay().WholeDay)
                      aliceDay.push_back(e.TitleLine);
                  Form1->Logout1->trigger();
                  for (const DayEntry& e : Form18->ShownDay().WholeDay)
                      bobDay.push_back(e.TitleLine);
                  Form1->close();
              }),
              0);
    EXPECT_EQ(aliceDay, std::vector<std::string>{"Today"});
    EXPECT_TRUE(bobDay.empty());
    const std::vector<QString> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'soon', which is no date")))
        << messages[0].toStdString();
    EXPECT_EQ(folder_.Read("alice/Calendar.dat"), calendar) << "nothing is lost";
}

TEST_F(ProgramTest, TheSplashMakesWayForTheLoginWindow) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("alice");
    // The start needs a readable picture here, as a broken one would show no splash and make the
    // check pointless.
    QImage picture(377, 215, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder_.Program() + "SplashScreen.jpg")));
    // Starts as true, so a login window that did not come up fails the test.
    bool splashShown = true;
    OnLogin([&](TLoginForm& form) {
        // A splash window that is already released counts as gone just as a hidden one does.
        splashShown = Form3 != nullptr && Form3->isVisible();
        form.SelectName(0);
        form.BitBtn1->click();
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(ran_);
    EXPECT_FALSE(splashShown);
}

// ZORA_PROGRAM_FOLDER may name a folder with only the users in it.
TEST_F(ProgramTest, WhatTheProgramFolderLacksComesFromBesideTheExecutable) {
    // Takes away the one language file the fixture provides, so texts found later must come from
    // the executable's folder.
    std::filesystem::remove_all(folder_.Program() + "Languages");
    folder_.Users({"alice"});
    folder_.Setup("alice");
    // Passed to the start as its last value, the place to look in when the program folder lacks
    // something. It ends in a slash because names are appended to it directly.
    const std::string install = std::filesystem::path(ZORA_EXECUTABLE).parent_path().string() + "/";
    std::string caption;
    qsizetype images = 0;
    QStringList languages;
    EXPECT_EQ(RunMainRoutine({folder_.Program(),
                              {install + "zora-mail"},
                              [&] {
                                  caption = LanguageTexts[kQuestionCaptionEntry];
                                  images = Form1->ImageList1.size();
                                  languages = Form2->RadioGroup1->Items();
                                  Form1->close();
                              },
                              install}),
              0);
    // The text, icon strip, language list and window icon are checked together, as the program
    // folder supplies none of them.
    EXPECT_EQ(caption, "Zora-Mail");
    EXPECT_GT(images, 0);
    EXPECT_TRUE(languages.contains(QStringLiteral("English")));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_TRUE(Messages().empty());
}

} // namespace
} // namespace zora
