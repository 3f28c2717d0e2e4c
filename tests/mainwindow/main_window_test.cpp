/*
 * Takes the main window through its life: creation, hiding to the tray and coming back, closing,
 * pane sizes kept from one session to the next, and files or addresses handed over by a later
 * start of the program. A test host counts shutdowns and logouts, and TrayAvailable lets a test
 * pretend that a tray exists. Hand-overs are sent from a second thread while the test thread runs
 * the event loop in which the window answers. Settings, UserFolder and the lists of open windows
 * are global, so tests that point UserFolder at a temporary directory or open mail windows clear
 * these again at their end.
 */
#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contacts_window.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/window_files.h"
#include "platform/single_instance.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/url_text_view.h"
#include "store/store_globals.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

// The window has its maximized size, frame included.
bool FillsTheScreen(const QWidget& window) {
    // Only the size is compared, not the position. The available geometry leaves out the space
    // that the desktop keeps for its own bars.
    return window.frameGeometry().size() == window.screen()->availableGeometry().size();
}

class Form1Test : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WindowsEnding = false;
        form_ = std::make_unique<TForm1>();
        form_->SetHost(&host_);
        form_->show();
        // The tests look at visibility and window states, so they start only once the window
        // system has really shown the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        WindowTest::TearDown();
        WindowsEnding = false;
    }
    // Sets both switches together, so that a test does not depend on the default of the one it is
    // not about.
    static void Set(bool closeToTray, bool minimizeToTray) {
        ChangeSettings([&](Settings& s) {
            s.CloseToTray = closeToTray;
            s.MinimizeToTray = minimizeToTray;
        });
    }

    test::Host host_;
};

TEST_F(Form1Test, CreationLoadsTheEnglishTexts) {
    // The text is read from the global table after the window was built; the test itself loads no
    // language.
    EXPECT_EQ(LanguageTexts[kQuestionCaptionEntry], "Zora-Mail");
    EXPECT_EQ(form_->ListView3->model()->columnCount(), 10);
}

TEST_F(Form1Test, CloseToTrayOnlyHidesUntilExitIsChosen) {
    Set(true, true);
    form_->TrayAvailable = [] { return true; };
    // close() returns false because the window refuses the close event and hides instead, so the
    // host hears nothing yet.
    EXPECT_FALSE(form_->close());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.shutDowns, 0);
    form_->Show1->trigger();
    EXPECT_TRUE(form_->isVisible());
    // Exit gets past the close-to-tray setting that stopped the plain close above: the same window
    // now shuts down, once.
    form_->Exit1->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(host_.shutDowns, 1);
    EXPECT_FALSE(form_->Timer6->isActive());
}

TEST_F(Form1Test, APlainCloseShutsDown) {
    Set(false, true);
    // Started by hand, so that finding it stopped afterwards proves that the close did it.
    form_->Timer6->start();
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(host_.shutDowns, 1);
    EXPECT_FALSE(form_->Timer6->isActive());
}

TEST_F(Form1Test, NoCloseWhileTheMessageIndexIsBeingReplaced) {
    Set(false, true);
    // While this flag is false a close is refused outright, without hiding to the tray or telling
    // the host. The same call succeeds as soon as the flag is true again.
    MailHeadSaved = false;
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(host_.shutDowns, 0);
    MailHeadSaved = true;
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(host_.shutDowns, 1);
}

TEST_F(Form1Test, MinimiseHidesOnlyWithMinimizeToTrayAndATray) {
    struct Case {
        bool toTray, trayThere, hidden;
    };
    // Of the three combinations only the one with both the setting and a tray hides the window;
    // with either missing it stays merely minimized.
    for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
        Set(false, c.toTray);
        form_->TrayAvailable = [&] { return c.trayThere; };
        // Brings the window back from the case before, so each case starts from a normal, visible
        // window.
        form_->showNormal();
        form_->setWindowState(Qt::WindowMinimized);
        // The change of state reaches the window through the event loop, which has to run before
        // the result can be read.
        QTest::qWait(20);
        EXPECT_EQ(form_->isVisible(), !c.hidden) << c.toTray << c.trayThere;
    }
}

// The default asks the desktop, and the offscreen one has no tray: a window
// minimized there stays where the user can bring it back.
TEST_F(Form1Test, WithoutATrayMinimiseAndCloseKeepTheWindowReachable) {
    // The test relies on the real tray query and means something only on a desktop without a tray.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Set(true, true);
    form_->setWindowState(Qt::WindowMinimized);
    QTest::qWait(20);
    EXPECT_TRUE(form_->isVisible());
    // Close-to-tray is switched on, yet without a tray the close goes through and shuts down,
    // since a hidden window could not be brought back.
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(host_.shutDowns, 1);
}

// From the tray, by its menu or by a later start, the window comes back as it went.
TEST_F(Form1Test, AMaximizedWindowComesBackFromTheTrayMaximized) {
    Set(true, true);
    form_->TrayAvailable = [] { return true; };
    // The second way is what a later start sends: the program's name with no argument after it.
    const std::function<void()> ways[] = {[&] { form_->Show1->trigger(); },
                                          [&] { form_->WMCopyData("prog|"); }};
    for (const auto& bringBack : ways) {
        form_->showMaximized();
        // The maximized flag can be set before the window has its new size, so the wait is for the
        // size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FillsTheScreen(*form_); }, 3000));
        form_->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form_->isHidden(); }, 3000));
        bringBack();
        EXPECT_TRUE(form_->isVisible());
        EXPECT_TRUE(form_->isMaximized());
        // Looks again a little later, to catch a size that changes only after the window is shown.
        QTest::qWait(50);
        EXPECT_TRUE(FillsTheScreen(*form_));
        form_->close(); // to the tray again
        ASSERT_TRUE(form_->isHidden());
        // The window went to the tray by minimizing the first time and by closing the second; both
        // have to remember that it was maximized.
        bringBack();
        EXPECT_TRUE(form_->isVisible());
        EXPECT_TRUE(form_->isMaximized());
    }
    // Without a tray the window is only minimized; a later start brings it back too.
    form_->TrayAvailable = [] { return false; };
    form_->showMinimized();
    QTest::qWait(20);
    ASSERT_TRUE(form_->isMinimized());
    form_->WMCopyData("prog|");
    EXPECT_FALSE(form_->isMinimized());
    // Minimizing kept the maximized state underneath, and the return must not drop it.
    EXPECT_TRUE(form_->isMaximized());
}

// These build their own windows.
using Form1FirstShow = test::WindowTest;
using Form1PaneSizes = test::WindowTest;

TEST_F(Form1FirstShow, StartMinimizedHidesTheWindowOnceAfterASecond) {
    for (const bool minimized : {false, true}) {
        // The setting is in place before the window is built, as it would be at a real start.
        ChangeSettings([&](Settings& s) { s.StartMinimized = minimized; });
        TForm1 form;
        form.show();
        // The timer that hides the window runs only when the program is to start minimized.
        EXPECT_EQ(form.Timer1->isActive(), minimized);
        if (minimized)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
        else
            QTest::qWait(1200);
        form.show(); // a later show stays
        // Waits longer than the one-second delay again, so a timer started anew by the second show
        // would be caught hiding the window.
        QTest::qWait(1200);
        EXPECT_TRUE(form.isVisible()) << minimized;
    }
}

// A session as the start-up runs it: the layout and the saved sizes are
// applied to the hidden window, which is shown after; the end saves them.
TEST_F(Form1PaneSizes, ASessionEndsWithThePaneSizesItStartedWith) {
    test::TempDir profile;
    // File names are appended straight to this path, so it needs the slash at its end.
    UserFolder = profile.path() + "/";
    CurrentWindowProperties = WindowProperties{};
    struct Panes {
        QList<int> columns, rows, folders;
    };
    // Every call builds a window and destroys it at its end, so sizes can pass to the next session
    // only through the saved state. They are read after the window is shown and used, just before
    // saving.
    const auto session = [](const std::function<void(TForm1&)>& use) {
        TForm1 form;
        // The layout comes first because it sets default sizes, which the loaded ones then
        // replace.
        form.SetLayout(10);
        form.LoadWindowSizes();
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::processEvents();
        use(form);
        const Panes shown{form.Splitter1->sizes(), form.Splitter2->sizes(), form.Splitter4->sizes()};
        form.SaveSessionState();
        return shown;
    };
    const Panes first = session([](TForm1& form) {
        const QList<int> columns = form.Splitter1->sizes();
        // With nothing saved, the folder column gets a quarter of the width and the list a third
        // of the height, give or take 4 pixels. For columns that add up to 897 the first may be
        // 220 to 228 wide.
        EXPECT_NEAR(columns[0], (columns[0] + columns[1]) / 4, 4);
        const QList<int> rows = form.Splitter2->sizes();
        EXPECT_NEAR(rows[0], (rows[0] + rows[1]) / 3, 4);
    });
    const auto same = [](const Panes& a, const Panes& b, const char* what) {
        EXPECT_EQ(a.columns, b.columns) << what;
        EXPECT_EQ(a.rows, b.rows) << what;
        EXPECT_EQ(a.folders, b.folders) << what;
    };
    same(session([](TForm1&) {}), first, "the layout's sizes");
    // A splitter may scale the numbers it is given to the room it has, so later sessions are
    // compared with the sizes read back here and not with these literals.
    const Panes dragged = session([](TForm1& form) {
        form.Splitter1->setSizes({300, 597});
        form.Splitter2->setSizes({120, 400});
        form.Splitter4->setSizes({250, 200});
    });
    same(session([](TForm1&) {}), dragged, "the sizes the user chose");
    // A third start finds sizes that creep by a pixel each time they are loaded and saved.
    same(session([](TForm1&) {}), dragged, "a third start");
    UserFolder.clear();
    CurrentWindowProperties = WindowProperties{};
}

// The saved sizes come from the maximized window, so they must be applied to
// the maximized window and not to the normal one the maximize then stretches.
TEST_F(Form1PaneSizes, AMaximizedWindowStartsWithThePaneSizesItEndedWith) {
    test::TempDir profile;
    UserFolder = profile.path() + "/";
    CurrentWindowProperties = WindowProperties{};
    // Here the callback shows the window itself: the first session maximizes it explicitly, while
    // the restarts call a plain show() and so must get the maximized state from what was saved.
    const auto session = [](const std::function<void(TForm1&)>& use) {
        TForm1 form;
        form.SetLayout(10);
        form.LoadWindowSizes();
        use(form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized() && FillsTheScreen(form); }, 3000));
        QTest::qWait(50);
        const int folderWidth = form.Splitter1->sizes()[0];
        const int listHeight = form.Splitter2->sizes()[0];
        form.SaveSessionState();
        return std::pair{folderWidth, listHeight};
    };
    const auto first = session([](TForm1& form) {
        form.showMaximized();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 3000));
        QTest::qWait(50);
        for (auto [splitter, first] : {std::pair{form.Splitter1, 180}, std::pair{form.Splitter2, 150}}) {
            const QList<int> sizes = splitter->sizes();
            // The second size is the rest of the old sum, so the splitter has nothing to scale:
            // 220 and 680 become 180 and 720. That is why exact values can be expected afterwards.
            splitter->setSizes({first, sizes[0] + sizes[1] - first});
        }
    });
    EXPECT_EQ(first, (std::pair{180, 150}));
    // The restarts touch no pane; each loads what the one before saved, so an error that adds up
    // would show.
    for (int restart = 1; restart <= 3; ++restart)
        EXPECT_EQ(session([](TForm1& form) { form.show(); }), first) << "restart " << restart;
    UserFolder.clear();
    CurrentWindowProperties = WindowProperties{};
}

TEST_F(Form1Test, LogoutAsksTheHostToStartAgain) {
    form_->Logout1->trigger();
    EXPECT_EQ(host_.logouts, 1);
}

// The windows a hand-over opened: Form1, their owner, is not this test's window.
void DeleteOpenedWindows() {
    // A QPointer turns null when its window is destroyed, and deleting null does nothing, so spare
    // and outdated slots need no check.
    for (QPointer<TZEditor>& editor : EditorWindows)
        delete editor.data();
    for (QPointer<TZViewer>& viewer : ViewerWindows)
        delete viewer.data();
    // Emptied so that the next test finds its first window in the first slot again.
    EditorWindows.clear();
    ViewerWindows.clear();
}

TEST_F(Form1Test, HandOversAreServedWhileTheWindowRuns) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    test::TempDir profile; // the mailto's compose windows write their pages there
    UserFolder = profile.path() + "/";
    // Built after the runtime directory was redirected, so that its socket lies in the temporary
    // directory.
    auto server = std::make_unique<HandOverServer>();
    // The path is copied now because the server is handed to the window on the next line.
    const std::string path = server->Path();
    form_->ListenForHandOver(std::move(server));
    const auto send = [&] {
        // Sending blocks until the window answers or 5 seconds pass. On this thread it would stop
        // the event loop that has to give the answer.
        return std::async(std::launch::async, [&] { return SendHandOver(path, "prog|mailto:a@b|", 5s); });
    };
    const auto answered = [](std::future<HandOverResult>& sent, int ms) {
        // Asks the future without waiting, so that the time goes to the event loop, which serves
        // the request between the polls.
        return QTest::qWaitFor([&] { return sent.wait_for(0ms) == std::future_status::ready; }, ms);
    };
    auto sent = send();
    ASSERT_TRUE(answered(sent, 5000));
    EXPECT_EQ(sent.get(), HandOverResult::Done);

    // During a login the hand-over waits, and is served once the window can.
    form_->HoldHandOvers(true);
    form_->hide();
    sent = send();
    // Half a second is well within the sender's 5, so the same request is still waiting when the
    // hold ends and can be answered with Done.
    EXPECT_FALSE(answered(sent, 500));
    EXPECT_TRUE(form_->isHidden());
    form_->HoldHandOvers(false);
    ASSERT_TRUE(answered(sent, 5000));
    EXPECT_EQ(sent.get(), HandOverResult::Done);
    // Serving the request also brings the hidden window back.
    EXPECT_TRUE(form_->isVisible());
    DeleteOpenedWindows();
    ::unsetenv("XDG_RUNTIME_DIR");
    UserFolder.clear();
}

TEST_F(Form1Test, AHandedOverMailFileOpensAViewerAndAMailtoAComposeWindow) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    test::TempDir profile;
    UserFolder = profile.path() + "/";
    std::filesystem::create_directories(UserFolder + "temp");
    auto server = std::make_unique<HandOverServer>();
    const std::string path = server->Path();
    form_->ListenForHandOver(std::move(server));
    const std::string eml = test::SourceDir() + "/tests/data/preview/newsletter.eml";
    auto sent = std::async(std::launch::async, [&] {
        // One hand-over carries several arguments, each ended by a bar; here one opens a viewer
        // and the other a compose window. In the subject %20%26%20 stands for a blank, an
        // ampersand and a blank.
        return SendHandOver(path, "prog|" + eml + "|mailto:Bob@Example.net?subject=Tents%20%26%20more|", 5s);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.wait_for(0ms) == std::future_status::ready; }, 5000));
    EXPECT_EQ(sent.get(), HandOverResult::Done);
    const auto visible = [](const auto& windows) {
        // Takes the window class from the list's element type, so one helper serves viewers and
        // editors. The expression inside decltype is not evaluated, so an empty list does no harm.
        std::vector<std::remove_cvref_t<decltype(*windows[0].data())>*> open;
        for (const auto& w : windows)
            if (w != nullptr && w->isVisible()) open.push_back(w.data());
        return open;
    };
    ASSERT_EQ(visible(ViewerWindows).size(), 1u);
    // A mail opened from a file carries this fixed id.
    EXPECT_EQ(visible(ViewerWindows)[0]->OutsideFileId, "ASDFASDF");
    TZViewer& viewer = *visible(ViewerWindows)[0];
    EXPECT_TRUE(std::filesystem::is_regular_file(viewer.ViewFile));
    EXPECT_EQ(viewer.Label2->text(), QStringLiteral("\"Example Outdoor News\" <news@mailer.example.com>"));
    EXPECT_TRUE(viewer.Label8->text().startsWith(QStringLiteral("Spring sale")))
        << viewer.Label8->text().toStdString();
    EXPECT_EQ(viewer.EmbeddedWB1->ShownFile().toStdString(), viewer.ViewFile);
    // Asks whether the widget would show inside its viewer, whatever the viewer's own state. The
    // newsletter uses the browser pane, and the plain text pane stays hidden.
    EXPECT_TRUE(viewer.EmbeddedWB1->isVisibleTo(&viewer));
    EXPECT_FALSE(viewer.RichEdit1->isVisibleTo(&viewer));
    ASSERT_EQ(visible(EditorWindows).size(), 1u);
    TZEditor& editor = *visible(EditorWindows)[0];
    EXPECT_EQ(editor.ComboBox2->currentText(), QStringLiteral("bob@example.net"));
    EXPECT_EQ(editor.Edit4->text(), QStringLiteral("Tents & more"));
    DeleteOpenedWindows();
    ::unsetenv("XDG_RUNTIME_DIR");
    UserFolder.clear();
}

TEST_F(Form1Test, TheContactListWritesToAContactAndAHandedOverCardOpensTheEditor) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    test::TempDir profile;
    UserFolder = profile.path() + "/";
    std::filesystem::create_directories(UserFolder + "temp");
    LoginPassword.clear();
    OpenContactFile();
    ContactRecord ann, none;
    SetContactField(ann, ContactField::Name, "Ann Lee");
    SetContactField(ann, ContactField::Mail, "ann@example.org");
    SetContactField(none, ContactField::Name, "No Mail");
    ContactFile.Append({ann, none});
    Form5 = new TForm5;
    Form22 = new TForm22;
    RefreshContactList();
    // Two contacts were stored, but the one without an address is left out, as nothing could be
    // written to it.
    ASSERT_EQ(form_->ListBox1->count(), 1);
    form_->ListBox1->setCurrentRow(0);
    // Setting the current row does not count as a click, so the signal is sent by hand.
    emit form_->ListBox1->itemClicked(form_->ListBox1->item(0));
    EXPECT_TRUE(form_->ListBox1->selectedItems().isEmpty());
    // one compose window, in the first slot (a spare slot follows the ones in use)
    ASSERT_EQ(
        std::count_if(EditorWindows.begin(), EditorWindows.end(), [](const auto& e) { return !e.isNull(); }),
        1);
    ASSERT_FALSE(EditorWindows[0].isNull());
    EXPECT_EQ(EditorWindows[0]->ComboBox2->currentText(), QStringLiteral("ann@example.org"));

    auto server = std::make_unique<HandOverServer>();
    const std::string path = server->Path();
    form_->ListenForHandOver(std::move(server));
    QString shownName;
    // Registered before the card is sent, because the editor opens as a modal dialog while the
    // hand-over is served. The answer notes the name shown and presses the button that closes it.
    Answers().AnswerDialog([&](QDialog& dialog) {
        shownName = static_cast<TForm22&>(dialog).Edit9->text();
        static_cast<TForm22&>(dialog).BitBtn1->click();
    });
    const std::string card = test::SourceDir() + "/tests/data/addressbook/chloe-v40.vcf";
    auto sent = std::async(std::launch::async, [&] { return SendHandOver(path, "prog|" + card + "|", 5s); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.wait_for(0ms) == std::future_status::ready; }, 5000));
    // The sender gets Done only after the dialog was answered, all within its 5 seconds.
    EXPECT_EQ(sent.get(), HandOverResult::Done);
    EXPECT_EQ(shownName, QStringLiteral("Chloé Dubois"));
    // The two contacts from above and the one from the card.
    EXPECT_EQ(ContactFile.ReadAll().size(), 3u);
    delete Form22;
    delete Form5;
    Form22 = nullptr, Form5 = nullptr;
    ContactFile.Close();
    DeleteOpenedWindows();
    ::unsetenv("XDG_RUNTIME_DIR");
    UserFolder.clear();
}

} // namespace
} // namespace zora
