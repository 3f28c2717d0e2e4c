// Every command of the main window run by name: each entry of its menus, of
// the list's, the folder tree's, the attachment list's and the tray's menus,
// the per-account entries and the tool strip's buttons, on a profile filled
// from dovecot. It runs three times: with a mail selected, with nothing
// selected, and during a check that a silent server holds, behind the options
// password. No command may crash, hang, open a modal window past the modal
// seam, leave the window unusable or lack a handler.

#include "app/ui/program.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/login_form.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "tests/app/program_folder.h"
#include "tests/support/peers.h"
#include "tests/support/silent_peer.h"
#include "tests/support/url_catcher.h"
#include "tests/tools/test_account.h"
#include "transfer/check_run.h"
#include "transfer/transfer_globals.h"
#include "transfer/ui/account_list_boxes.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

// The names the command tables require, by where they stand.
struct RequiredNames {
    const char* where;
    std::vector<const char*> names;
};
const std::vector<RequiredNames> kRequiredNames = {
    {"File",
     {"NewMail2", "Importeml1", "ImportContacts2", "Importcsv1", "html1", "eml1", "Print2", "Online1",
      "Logout1", "Exit2"}},
    {"Check Mail", {"Account1", "Accountwithheader1", "Checkallaccounts1", "Autocheckmail1", "Log1"}},
    {"Edit",
     {"SendAgain3", "DeleteMail2", "Replay1", "Replayall1", "Forward3", "Markallemailsasread1",
      "Selectall1"}},
    {"Search", {"Search3", "SearchMailsfrom1", "SearcheMailsrecievedfrom1"}},
    {"View",
     {"Viewasplaintext1", "ViewSource1", "DateWindow1", "ShowContacts1", "N18", "N22", "N32", "N42", "N52",
      "N61", "N71", "N81", "N91", "N101", "N111"}},
    {"PIM", {"Contacts2", "Groups2", "Calendar1", "NewsFeeds1"}},
    {"Options", {"Options5", "Accounts1", "Newaccount1", "Filter1"}},
    {"Help",
     {"N9", "Help1", "Forum1", "RegisterZoraMail2", "FailureReport1", "MakeaDonation1", "Checkforupdates1",
      "Stats1"}},
    {"tool strip",
     {"ToolButton1", "ToolButton8", "ToolButton2", "ToolButton3", "ToolButton6", "ToolButton4", "ToolButton9",
      "ToolButton5", "ToolButton10", "ToolButton13", "TntToolButton5", "ToolButton14", "TntToolButton2",
      "TntToolButton3", "TntEdit1"}},
    {"message list menu",
     {"AlleMailsnewerthenDays1",
      "AlleMailsnewerthen1",
      "AlleMailsnewerthen1day1",
      "AllunreadeMails1",
      "AllunreplyedeMails1",
      "AlleMails1",
      "N51",
      "N41",
      "N31",
      "N17",
      "N21",
      "ShoeeMailtrafficwiththatperson1",
      "Addtocontacts1",
      "Filter3",
      "Sendagain2",
      "Reply1",
      "Forward2",
      "Delete1",
      "Removecompletely1",
      "MarkasRead1",
      "SaveAttachments1",
      "MoveTo1",
      "DeletefromServer1",
      "Uploadonimapserver1",
      "Copymailaddress1",
      "Copyname1",
      "Visitdomain1",
      "Viewsource2",
      "Spam1",
      "Ham1",
      "AddtoSpamlist1",
      "Addtotrustedaddresses1",
      "DeletefromSpam1",
      "Deletefromtrustedaddresses1",
      "Filter2"}},
    {"attachment list menu", {"Save1", "Execute1", "Openwith1"}},
    {"tray menu", {"Calendar2"}},
};

// Menus whose entries are made at run time (accounts, folders, templates,
// attachments): their entries go by the menu's name and their caption.
const std::set<QString> kRunTimeMenus = {"Account1",
                                         "Accountwithheader1",
                                         "CheckMail1",
                                         "PopupMenu5",
                                         "SearchMailsfrom1",
                                         "SearcheMailsrecievedfrom1",
                                         "Uploadonimapserver1",
                                         "PopupMenu7",
                                         "PopupMenu8",
                                         "TntPopupMenu1"};

// Commands that end the session; they run after all the others.
const std::set<QString> kSessionEnds = {"Logout1", "Exit1", "Exit2"};
// Commands that change what the others need: the check button stops the held
// check, "Delete all eMails" empties the open folder.
const std::vector<QString> kRunLast = {"Deleteallemals1", "ToolButton1"};

// What a command opens with one mail selected: the window's object name and
// how many of them.
const std::map<std::string, std::pair<QString, int>> kOpens = {
    {"ToolButton2", {"ZEditor", 1}},   {"NewMail2", {"ZEditor", 1}},      {"NewMail1", {"ZEditor", 1}},
    {"ToolButton3", {"ZEditor", 1}},   {"Replay1", {"ZEditor", 1}},       {"Reply1", {"ZEditor", 1}},
    {"ToolButton6", {"ZEditor", 1}},   {"Replayall1", {"ZEditor", 1}},    {"ToolButton4", {"ZEditor", 1}},
    {"Forward3", {"ZEditor", 1}},      {"Forward2", {"ZEditor", 1}},      {"ToolButton9", {"ZEditor", 1}},
    {"SendAgain3", {"ZEditor", 1}},    {"Sendagain2", {"ZEditor", 1}},    {"Contacts2", {"Form5", 1}},
    {"ToolButton13", {"Form5", 1}},    {"Groups2", {"Form12", 1}},        {"Calendar1", {"Form18", 1}},
    {"Calendar2", {"Form18", 1}},      {"TntToolButton5", {"Form18", 1}}, {"NewsFeeds1", {"NFForm", 1}},
    {"ToolButton14", {"NFForm", 1}},   {"News1", {"NFForm", 1}},          {"Options5", {"Form2", 1}},
    {"Accounts1", {"Form28", 1}},      {"Newaccount1", {"Form29", 1}},    {"Log1", {"Form26", 1}},
    {"MakeaDonation1", {"Form14", 1}}, {"Filter1", {"Form15", 1}},        {"Importcsv1", {"IMContacts", 1}},
    {"Addtocontacts1", {"Form22", 1}},
};
// Commands on the selected mails: with none selected they open no window.
const std::set<std::string> kOnSelection = {"ToolButton3", "Replay1",     "Reply1",     "ToolButton6",
                                            "Replayall1",  "ToolButton4", "Forward3",   "Forward2",
                                            "ToolButton9", "SendAgain3",  "Sendagain2", "Addtocontacts1"};
// The commands behind the options password.
const std::set<std::string> kGated = {"Options5", "Accounts1", "Newaccount1"};

constexpr auto kCommandBound = 20s; // a command's own time, its windows answered
constexpr auto kHardBound = 90s;    // past this the event loop is stuck: the process ends
constexpr int kWorkBoundMs = 30000; // a check or send the command started

// QObject::receivers is protected; its member pointer taken through a
// subclass reaches it on any object.
struct SignalProbe : QObject {
    static int Receivers(const QObject* object, const char* signal) {
        return (object->*(&SignalProbe::receivers))(signal);
    }
};

struct Command {
    QString name;
    QPointer<QAction> action;
    QPointer<QAbstractButton> button;
    QPointer<QLineEdit> edit;
    std::vector<QPointer<QMenu>> menus; // outermost first, opened before the entry is chosen
    bool runTime = false;
};

// The menu a menu hangs in as a sub-menu, or nullptr.
QMenu* ParentMenu(QMenu* menu) {
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (auto* parent = qobject_cast<QMenu*>(o); parent != nullptr && parent != menu) return parent;
    return nullptr;
}

std::vector<QPointer<QMenu>> MenuChain(QMenu* menu) {
    std::vector<QPointer<QMenu>> chain;
    for (QMenu* m = menu; m != nullptr && chain.size() < 8; m = ParentMenu(m))
        chain.insert(chain.begin(), m);
    return chain;
}

bool InRunTimeMenu(const std::vector<QPointer<QMenu>>& chain) {
    for (const QPointer<QMenu>& m : chain)
        if (kRunTimeMenus.count(m->objectName()) > 0) return true;
    return false;
}

// The window a menu belongs to: its first owner that is no menu.
QWidget* MenuOwnerWindow(QMenu* menu) {
    QWidget* w = menu->parentWidget();
    while (qobject_cast<QMenu*>(w) != nullptr)
        w = w->parentWidget();
    return w != nullptr ? w->window() : nullptr;
}

bool OwnName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Every command of the window, in the order of its menus and buttons.
std::vector<Command> MainWindowCommands(TForm1& form) {
    std::vector<QMenu*> menus;
    for (QAction* top : form.menuBar()->actions())
        if (top->menu() != nullptr) menus.push_back(top->menu());
    for (QMenu* m : form.findChildren<QMenu*>())
        if (std::find(menus.begin(), menus.end(), m) == menus.end() && MenuOwnerWindow(m) == &form)
            menus.push_back(m);

    std::vector<Command> commands;
    std::set<QAction*> seen;
    std::set<QMenu*> walked;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        if (!walked.insert(menu).second) return;
        const std::vector<QPointer<QMenu>> chain = MenuChain(menu);
        // A menu of the window's own, or a sub-menu of one.
        bool own = false;
        for (const QPointer<QMenu>& m : chain)
            own = own || OwnName(m->objectName());
        if (!own) return;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu() != nullptr) {
                walk(a->menu());
                continue;
            }
            if (!seen.insert(a).second) continue;
            Command c;
            c.action = a;
            c.menus = chain;
            c.runTime = InRunTimeMenu(chain);
            c.name = c.runTime || a->objectName().isEmpty() ? menu->objectName() + "/" + a->text().remove('&')
                                                            : a->objectName();
            commands.push_back(c);
        }
    };
    for (QMenu* m : menus)
        walk(m);

    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        if (b->window() != &form || !OwnName(b->objectName()) || qobject_cast<QToolButton*>(b) == nullptr)
            continue;
        Command c;
        c.name = b->objectName();
        c.button = b;
        commands.push_back(c);
    }
    Command search;
    search.name = QStringLiteral("TntEdit1");
    search.edit = form.TntEdit1;
    commands.push_back(search);
    return commands;
}

// Why a command does nothing when chosen; empty when it has a handler.
std::string Unwired(const Command& c) {
    if (c.edit != nullptr) return {};
    if (c.button != nullptr) {
        const auto* tool = qobject_cast<const QToolButton*>(c.button.data());
        for (const char* signal :
             {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))})
            if (SignalProbe::Receivers(tool, signal) > 0) return {};
        if (tool->menu() != nullptr && tool->popupMode() == QToolButton::InstantPopup) return {};
        if (tool->defaultAction() != nullptr) return {}; // the action is a command of its own
        return "a button without a handler";
    }
    // Every menu that holds an entry listens to it itself.
    const QAction* a = c.action;
    int menus = 0;
    for (QObject* o : a->associatedObjects())
        if (qobject_cast<QMenu*>(o) != nullptr || qobject_cast<QMenuBar*>(o) != nullptr) ++menus;
    if (SignalProbe::Receivers(a, SIGNAL(triggered(bool))) +
            SignalProbe::Receivers(a, SIGNAL(toggled(bool))) >
        menus)
        return {};
    if (a->actionGroup() != nullptr &&
        SignalProbe::Receivers(a->actionGroup(), SIGNAL(triggered(QAction*))) > 0)
        return {};
    for (const QPointer<QMenu>& m : c.menus)
        if (SignalProbe::Receivers(m, SIGNAL(triggered(QAction*))) > 0) return {};
    return "an entry without a handler";
}

// Ends the process when the main thread stays inside one command: a hang
// that no event loop breaks would otherwise hold the test until CTest's bound.
class HangWatch {
public:
    HangWatch() : thread_([this] { Watch(); }) {}
    ~HangWatch() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Arm(const std::string& what) {
        std::lock_guard lock(mutex_);
        what_ = what;
        deadline_ = std::chrono::steady_clock::now() + kHardBound;
        armed_ = true;
    }
    void Disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, 200ms);
            if (armed_ && std::chrono::steady_clock::now() > deadline_) {
                std::fprintf(stderr, "the command %s did not return: the main thread hangs\n", what_.c_str());
                std::abort();
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string what_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

enum class State { Selected, NoSelection, Busy };

const char* StateName(State s) {
    switch (s) {
    case State::Selected:
        return "one mail selected";
    case State::NoSelection:
        return "nothing selected";
    case State::Busy:
        return "check running, options password on";
    }
    return "";
}

std::string Mail(const std::string& subject, bool attachment) {
    std::string head = "From: \"Sender " + subject +
                       "\" <sender@example.org>\r\nTo: <me@localhost>\r\nSubject: " + subject +
                       "\r\nMessage-ID: <" + subject +
                       "@example.org>\r\nDate: Sat, 26 Dec 2026 10:00:00 +0000\r\n"
                       "MIME-Version: 1.0\r\n";
    if (!attachment) return head + "Content-Type: text/plain\r\n\r\nThe text of " + subject + ".\r\n";
    return head +
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: text/plain\r\n\r\n"
           "The text of " +
           subject +
           ".\r\n--b1\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
           "Content-Disposition: attachment; filename=\"notes.txt\"\r\n\r\nSome notes.\r\n"
           "--b1\r\nContent-Type: application/pdf; name=\"paper.pdf\"\r\nContent-Transfer-Encoding: "
           "base64\r\n"
           "Content-Disposition: attachment; "
           "filename=\"paper.pdf\"\r\n\r\nJVBERi0xLjQKJSVFT0YK\r\n--b1--\r\n";
}

// The folders a mail is looked for in, first the account's incoming ones.
const std::vector<std::string> kMailFolders = {"Pop\\",           "Imap\\",      "Pop\\Deleted\\",
                                               "Imap\\Deleted\\", "Pop\\Spam\\", "Imap\\Spam\\"};

class CommandSweepTest : public ::testing::TestWithParam<State> {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder_.Runtime().c_str(), 1);
        ::setenv("SSL_CERT_FILE", test::PeerValue("CA_FILE").c_str(), 1);
        auto answers = std::make_unique<AnsweredModalWindows>();
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "Open");
        folder_.Users({"sweep"});
        folder_.Setup("sweep", [](Settings& s) {
            s.AutoCheckEnabled = false;
            s.ShowAttachmentBox = true;
            s.CloseToTray = false;
            if (GetParam() == State::Busy) {
                s.OptionsPasswordEnabled = true;
                s.OptionsPassword = "gate";
            }
        });
    }
    void TearDown() override {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        SetModalWindows(std::move(previous_));
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    void Fail(const QString& name, const std::string& what) {
        failures_.push_back(std::string(StateName(GetParam())) + ": " + name.toStdString() + ": " + what);
    }

    // Two dovecot accounts, checked once: POP3 with four mails, two of them
    // with attachments, and IMAP with two.
    void FillProfile() {
        const test::MailUser pop = test::NewMailUser("sweep-pop");
        const test::MailUser imap = test::NewMailUser("sweep-imap");
        test::DeliverMessage(pop.maildir, Mail("Plain one", false));
        test::DeliverMessage(pop.maildir, Mail("Attached one", true));
        test::DeliverMessage(pop.maildir, Mail("Plain two", false));
        test::DeliverMessage(pop.maildir, Mail("Attached two", true));
        test::DeliverMessage(imap.maildir, Mail("Imap plain", false));
        test::DeliverMessage(imap.maildir, Mail("Imap attached", true));
        for (TMailAccount a : {test::DovecotPop3Account("Pop", pop.name, pop.password, false),
                               test::DovecotImapAccount("Imap", imap.name, imap.password, false)}) {
            a.SmtpHost = test::PeerValue("HOST");
            a.SmtpPort = test::PeerPort("SMTP_NOTLS_PORT");
            test::AddAccountWithFolders(a);
        }
        AccountListChanged();
        StartMailCheck(CheckAllCommand, false, false);
        ASSERT_TRUE(QTest::qWaitFor([] { return !CheckRunning && RunningWorkerCount() == 0; }, kWorkBoundMs));
        ASSERT_FALSE(CheckFailed);
        LockGuard lock(MailHeadLock);
        ASSERT_EQ(MailHeadList.Records().size(), 6u);
    }

    // A third account on a server that never answers, its check started and held.
    void HoldACheck() {
        TMailAccount a = test::DovecotPop3Account("Stalled", "nobody", "none", false);
        a.IncomingPort = silent_.Port();
        test::AddAccountWithFolders(a);
        AccountListChanged();
        StartMailCheck("Stalled", false, false);
        ASSERT_TRUE(CheckRunning);
        ASSERT_FALSE(Form1->CheckRun->CheckButtonIdle());
    }

    void OpenFolder(const std::string& path) {
        FolderNode* node = FindFolderNode(path);
        if (node == nullptr) return;
        FolderTreeNodes.Selected = node;
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->ItemOf(node));
        Form1->ListView1Click();
    }

    // The state a command starts from: a folder with mail open, then either a
    // mail (one with attachments where there is one) selected and shown with
    // its first attachment chosen, or nothing selected anywhere.
    void Prepare() {
        // The silent server's read time-out ends the held check: it is held again.
        if (GetParam() == State::Busy && !CheckRunning) StartMailCheck("Stalled", false, false);
        for (const std::string& path : kMailFolders) {
            OpenFolder(path);
            if (!Form1->MessageList->Rows().empty()) break;
        }
        QItemSelectionModel* selection = Form1->ListView3->selectionModel();
        selection->clearSelection();
        Form1->ListView1->clearSelection();
        if (GetParam() == State::NoSelection) {
            Form1->TreeView1->clearSelection();
            FolderTreeNodes.Selected = nullptr;
            return;
        }
        const std::vector<MessageRow>& rows = Form1->MessageList->Rows();
        if (rows.empty()) return;
        int row = 0;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (rows[r].Subject().find("ttached") != std::string_view::npos) {
                row = r;
                break;
            }
        selection->select(Form1->MessageList->index(row, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Form1->ShowRowInPreview(row, false, -1);
        if (Form1->ListView1->count() > 0) Form1->ListView1->item(0)->setSelected(true);
    }

    // A run-time entry made again since the commands were listed (the
    // preview lists a mail's attachments anew each time it shows one, a
    // change of the accounts rebuilds their menus): found by menu and caption.
    static void Resolve(Command& c) {
        if (!c.runTime || c.action != nullptr) return;
        const qsizetype slash = c.name.indexOf(QLatin1Char('/'));
        auto* menu = Form1->findChild<QMenu*>(c.name.left(slash));
        if (menu == nullptr) return;
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == c.name.mid(slash + 1)) {
                c.action = a;
                c.menus = MenuChain(menu);
                return;
            }
    }

    static std::set<QWidget*> VisibleWindows() {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != Form1 && qobject_cast<QMenu*>(w) == nullptr) shown.insert(w);
        return shown;
    }

    // Runs one command as a person would: its menus opened, the entry chosen
    // or the button pressed; then its work waited for, its windows closed and
    // the main window looked at.
    void Run(Command c) {
        const std::string name = c.name.toStdString();
        std::fprintf(stderr, "sweep (%s): %s\n", StateName(GetParam()), name.c_str());
        Prepare();
        Resolve(c);
        if (c.action == nullptr && c.button == nullptr && c.edit == nullptr) return; // no longer made
        const std::set<QWidget*> before = VisibleWindows();
        const std::size_t workers = RunningWorkerCount();
        const std::size_t sends = RunningSendCount();
        const std::size_t requests = answers_->Requests().size();

        // A modal window or a menu opened past the seam would wait for a
        // person: it is noted and closed.
        bool inCommand = false;
        QTimer breaker;
        breaker.setInterval(250);
        QObject::connect(&breaker, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Fail(c.name, "opened the modal window " + modal->objectName().toStdString() + " (" +
                                 modal->metaObject()->className() + ") past the modal seam");
                modal->close();
            }
            // A menu shown while the command has not returned waits for a person.
            if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && inCommand) {
                Fail(c.name, std::string("opened the menu ") + popup->objectName().toStdString() +
                                 " past the modal seam");
                popup->close();
            }
        });
        breaker.start();

        watch_.Arm(name);
        inCommand = true;
        QElapsedTimer took;
        took.start();
        for (const QPointer<QMenu>& m : c.menus)
            if (m != nullptr) emit m->aboutToShow();
        if (c.action != nullptr) {
            c.action->trigger();
        } else if (c.button != nullptr) {
            c.button->click();
        } else if (c.edit != nullptr) {
            c.edit->setText(QStringLiteral("attached"));
            QTest::keyClick(c.edit, Qt::Key_Return);
            c.edit->clear();
            QTest::keyClick(c.edit, Qt::Key_Return);
        }
        inCommand = false;
        if (took.elapsed() > std::chrono::milliseconds(kCommandBound).count())
            Fail(c.name, "took " + std::to_string(took.elapsed()) + " ms");
        for (const QPointer<QMenu>& m : c.menus)
            if (m != nullptr) emit m->aboutToHide();

        QTest::qWait(30);
        if (!QTest::qWaitFor([&] { return RunningWorkerCount() <= workers && RunningSendCount() <= sends; },
                             kWorkBoundMs))
            Fail(c.name, "its check or send did not end");
        watch_.Disarm();
        breaker.stop();

        CheckOpened(c, before, requests);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // a drop-down the command showed
        for (QWidget* w : VisibleWindows())
            if (before.count(w) == 0) {
                w->close();
                if (w->isVisible()) w->hide();
            }
        CheckUsable(c);
    }

    void CheckOpened(const Command& c, const std::set<QWidget*>& before, std::size_t requests) {
        const std::string name = c.name.toStdString();
        std::map<QString, int> opened;
        for (QWidget* w : VisibleWindows())
            if (before.count(w) == 0) ++opened[w->objectName()];
        const auto expected = kOpens.find(name);
        switch (GetParam()) {
        case State::Selected:
            if (expected != kOpens.end() && opened[expected->second.first] != expected->second.second)
                Fail(c.name, "opened " + std::to_string(opened[expected->second.first]) + " windows " +
                                 expected->second.first.toStdString() + ", not " +
                                 std::to_string(expected->second.second));
            break;
        case State::NoSelection:
            if (kOnSelection.count(name) > 0 && expected != kOpens.end() &&
                opened[expected->second.first] != 0)
                Fail(c.name, "opened " + expected->second.first.toStdString() + " with no mail selected");
            break;
        case State::Busy:
            if (kGated.count(name) > 0) {
                if (expected != kOpens.end() && opened[expected->second.first] != 0)
                    Fail(c.name, "passed the options password without it");
                bool asked = false;
                for (std::size_t i = requests; i < answers_->Requests().size(); ++i)
                    asked = asked || answers_->Requests()[i].text == QLatin1String("Form30");
                if (!asked) Fail(c.name, "did not ask for the options password");
            }
            break;
        }
    }

    void CheckUsable(const Command& c) {
        if (Form1 == nullptr) {
            Fail(c.name, "ended the main window");
            return;
        }
        if (!Form1->isVisible() || Form1->isMinimized()) {
            Fail(c.name, "left the main window hidden");
            Form1->showNormal();
        }
        if (!Form1->isEnabled() || !Form1->ListView3->isEnabled() || !Form1->menuBar()->isEnabled())
            Fail(c.name, "left the main window disabled");
        if (QApplication::overrideCursor() != nullptr) {
            Fail(c.name, "left a busy cursor");
            while (QApplication::overrideCursor() != nullptr)
                QApplication::restoreOverrideCursor();
        }
        if (QApplication::activeModalWidget() != nullptr) Fail(c.name, "left a modal window open");
    }

    // Logout and the end: logout logs in again (and is refused while the
    // check runs), then the session ends by one of the exits.
    void EndSession(const std::vector<Command>& commands) {
        std::map<QString, Command> ends;
        for (const Command& c : commands)
            if (kSessionEnds.count(c.name) > 0) ends[c.name] = c;
        if (ends.count("Logout1") > 0) {
            const bool busy = GetParam() == State::Busy;
            if (!busy)
                answers_->AnswerDialog([](QDialog& login) {
                    auto& form = static_cast<TLoginForm&>(login);
                    form.SelectName(0);
                    form.BitBtn1->click();
                });
            const std::size_t requests = answers_->Requests().size();
            Run(ends["Logout1"]);
            bool refused = false;
            for (std::size_t i = requests; i < answers_->Requests().size(); ++i)
                refused = refused || answers_->Requests()[i].text.toStdString() == MessageTexts[34];
            if (busy && !refused) Fail("Logout1", "was not refused while the check runs");
            if (!busy && answers_->Waiting() != 0) Fail("Logout1", "did not show the login window");
            if (Form1 != nullptr && Form1->StatusText(2) != QLatin1String("sweep"))
                Fail("Logout1", "left the profile");
        }
        if (GetParam() == State::Busy) {
            Form1->ToolButton1->click(); // a press while busy asks the check to stop
            if (!QTest::qWaitFor([] { return !CheckRunning && RunningWorkerCount() == 0; }, kWorkBoundMs))
                Fail("ToolButton1", "did not stop the held check");
        }
        const QString exit = GetParam() == State::NoSelection ? "Exit1" : "Exit2";
        if (ends.count(exit) == 0) {
            Form1->close();
            return;
        }
        std::fprintf(stderr, "sweep (%s): %s\n", StateName(GetParam()), exit.toLatin1().constData());
        watch_.Arm(exit.toStdString());
        for (const QPointer<QMenu>& m : ends[exit].menus)
            if (m != nullptr) emit m->aboutToShow();
        ends[exit].action->trigger();
        exitTriggered_ = true;
    }

    void Sweep() {
        std::fprintf(stderr, "sweep (%s): filling the profile\n", StateName(GetParam()));
        for (QWidget* w : VisibleWindows())
            w->hide(); // the wizard of a profile without accounts
        FillProfile();
        if (HasFatalFailure()) return;
        {
            LockGuard lock(MailHeadLock);
            recordsBefore_ = MailHeadList.Records().size();
        }
        if (GetParam() == State::Busy) {
            HoldACheck();
            if (HasFatalFailure()) return;
        }
        Prepare(); // the preview's attachment entries exist while a mail is shown
        std::vector<Command> commands = MainWindowCommands(*Form1);
        CheckNames(commands);

        std::vector<Command> order;
        std::vector<Command> last;
        for (const Command& c : commands) {
            if (kSessionEnds.count(c.name) > 0) continue;
            if (const std::string why = Unwired(c); !why.empty()) {
                Fail(c.name, why);
                continue;
            }
            if (std::find(kRunLast.begin(), kRunLast.end(), c.name) != kRunLast.end())
                last.push_back(c);
            else
                order.push_back(c);
        }
        std::sort(last.begin(), last.end(), [](const Command& a, const Command& b) {
            return std::find(kRunLast.begin(), kRunLast.end(), a.name) <
                   std::find(kRunLast.begin(), kRunLast.end(), b.name);
        });
        order.insert(order.end(), last.begin(), last.end());
        for (const Command& c : order) {
            Run(c);
            if (Form1 == nullptr) return;
        }
        ran_ = order.size();
        if (GetParam() == State::NoSelection) {
            LockGuard lock(MailHeadLock);
            if (MailHeadList.Records().size() != recordsBefore_)
                Fail("the sweep", "changed the stored mail with nothing selected");
        }
        CheckDesktopHandOvers();
        EndSession(commands);
    }

    // What went to the desktop: web pages with a host, new mails, and files
    // only from the profile's own folder (an attachment written out to open).
    void CheckDesktopHandOvers() {
        const QString profile = QString::fromStdString(UserFolder);
        for (const QUrl& url : desktop_.urls) {
            const QString scheme = url.scheme();
            const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                             !url.host().isEmpty();
            const bool file = scheme == QLatin1String("file") && url.toLocalFile().startsWith(profile) &&
                              !url.toLocalFile().contains(QLatin1String("/../"));
            if (!web && !file && scheme != QLatin1String("mailto"))
                Fail("the sweep", "handed the desktop " + url.toString().toStdString());
        }
    }

    // Every name the tables require stands in the window, reachable from a
    // menu, the tool strip or a context menu.
    void CheckNames(const std::vector<Command>& commands) {
        std::set<QString> names;
        for (const Command& c : commands)
            names.insert(c.name);
        for (QMenu* m : Form1->findChildren<QMenu*>())
            names.insert(m->objectName());
        for (const RequiredNames& group : kRequiredNames)
            for (const char* name : group.names) {
                if (names.count(QString::fromLatin1(name)) == 0)
                    Fail(name, std::string("missing from the ") + group.where);
            }
    }

    test::ProgramFolderFixture folder_;
    test::SilentPeer silent_;
    test::UrlCatcher desktop_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
    HangWatch watch_;
    std::vector<std::string> failures_;
    std::size_t recordsBefore_ = 0;
    std::size_t ran_ = 0;
    bool exitTriggered_ = false;
};

TEST_P(CommandSweepTest, EveryCommandRunsByNameAndLeavesTheWindowUsable) {
    const int code = RunMainRoutine({folder_.Program(),
                                     {folder_.Program() + "zora-mail"},
                                     [this] {
                                         Sweep();
                                         if (!exitTriggered_ && Form1 != nullptr) Form1->close();
                                     },
                                     {}});
    watch_.Disarm();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Form1, nullptr); // the exit ended the program
    EXPECT_GT(ran_, 0u);
    std::string all;
    for (const std::string& f : failures_)
        all += f + "\n";
    EXPECT_TRUE(failures_.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(States, CommandSweepTest,
                         ::testing::Values(State::Selected, State::NoSelection, State::Busy),
                         [](const ::testing::TestParamInfo<State>& state) {
                             switch (state.param) {
                             case State::Selected:
                                 return std::string("OneMailSelected");
                             case State::NoSelection:
                                 return std::string("NothingSelected");
                             case State::Busy:
                                 return std::string("CheckRunningBehindThePassword");
                             }
                             return std::string();
                         });

} // namespace
} // namespace zora
