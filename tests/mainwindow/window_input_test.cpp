#include "compose/ui/compose_window.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/user_templates.h"
#include "feeds/ui/nf_form.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/window_files.h"
#include "platform/ui/url_text_view.h"
#include "tests/mainwindow/list_window_fixture.h"

#include <functional>

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace zora {
namespace {

class WindowInputTest : public test::ListWindowTest {
protected:
    // The base SetUp has to come first because form_ is used right after it. Many tests rely on
    // row 0, T0, being selected here and do not select it themselves.
    void SetUp() override {
        ListWindowTest::SetUp();
        form_->FillMessageList("\\Sent\\", "", false); // T0, T1, T2; T0 selected
        ActiveViewerIndex = -1;
    }
    // A slot can be empty or hold a window that was closed and only hidden, so a window counts as
    // open only if its pointer is set and it is visible. The result follows slot order.
    static std::vector<TZEditor*> OpenEditors() {
        std::vector<TZEditor*> open;
        for (const QPointer<TZEditor>& e : EditorWindows)
            if (e != nullptr && e->isVisible()) open.push_back(e);
        return open;
    }
    // OpenEditors returns a list of its own, so the loop does not walk EditorWindows while windows
    // are closing.
    static void CloseEditors() {
        for (TZEditor* e : OpenEditors())
            e->close();
    }
    static std::vector<TZViewer*> OpenViewers() {
        std::vector<TZViewer*> open;
        for (const QPointer<TZViewer>& v : ViewerWindows)
            if (v != nullptr && v->isVisible()) open.push_back(v);
        return open;
    }
    // With nothing selected, at(0) throws and the test fails there, instead of reading a row that
    // does not exist.
    std::string SelectedSubject() const {
        return std::string(form_->MessageList->Row(SelectedRows().at(0)).Subject());
    }
};

TEST_F(WindowInputTest, CtrlNRAndFOpenComposeWindowsFromEveryPane) {
    const struct {
        const char* pane;
        int key;
        std::initializer_list<int> selected;
        // Per window opened: the answered mail's subject and the replied Id.
        std::vector<std::pair<std::string, std::string>> opened;
        bool sendAgain;
    } cases[] = {
        {"ListView3", Qt::Key_N, {}, {{"", ""}}, false},
        {"ListView3", Qt::Key_R, {0, 2}, {{"T0", "1-<T0>"}, {"T2", "1-<T2>"}}, false},
        {"ListView3", Qt::Key_R, {}, {}, false}, // no row selected: nothing
        {"RichEdit1", Qt::Key_F, {1}, {{"", ""}}, false},
        {"TreeView1", Qt::Key_N, {}, {{"", ""}}, false},
        {"ListBox1", Qt::Key_R, {1}, {{"T1", "1-<T1>"}}, false},
        {"ListView1", Qt::Key_F, {0, 1}, {{"", ""}, {"", ""}}, false},
    };
    // One compose window opens per selected row for R and F, and exactly one for N whatever is
    // selected. Only R fills in the answered mail and the replied Id. The pane merely receives the
    // key; the rows come from the message list even when the focus is elsewhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pane) + " " + QKeySequence(c.key).toString().toStdString());
        Select(c.selected);
        auto* pane = form_->findChild<QWidget*>(QString::fromLatin1(c.pane));
        ASSERT_NE(pane, nullptr);
        QTest::keyClick(pane, static_cast<Qt::Key>(c.key), Qt::ControlModifier);
        const std::vector<TZEditor*> open = OpenEditors();
        ASSERT_EQ(open.size(), c.opened.size());
        for (std::size_t i = 0; i < open.size(); ++i) {
            EXPECT_EQ(open[i]->AnsweredMail.Subject, c.opened[i].first);
            EXPECT_EQ(open[i]->ReplyToId, c.opened[i].second);
            EXPECT_EQ(open[i]->SendAgain, c.sendAgain);
            EXPECT_TRUE(open[i]->isWindow());
        }
        // OpenEditors counts every visible compose window, so those of this case must be closed
        // before the next is counted.
        CloseEditors();
    }
    // Only Ctrl alone: with Shift too, or the search box, nothing opens.
    QTest::keyClick(form_->ListView3, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(form_->TntEdit1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(OpenEditors().empty());
}

// Guards against a chord that is acted on twice or missed. When Ctrl is let go first, the release
// of N no longer carries Ctrl, so the outcome must not depend on the modifiers of that last event.
TEST_F(WindowInputTest, ACtrlChordOpensOneComposeWindowWhicheverKeyIsLetGoFirst) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    // As X delivers them: each event carries the modifiers held before it.
    struct Event {
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        std::vector<Event> events;
    } chords[] = {
        {"letter let go first",
         {{true, Qt::Key_Control, none},
          {true, Qt::Key_N, ctrl},
          {false, Qt::Key_N, ctrl},
          {false, Qt::Key_Control, ctrl}}},
        {"Ctrl let go first",
         {{true, Qt::Key_Control, none},
          {true, Qt::Key_N, ctrl},
          {false, Qt::Key_Control, ctrl},
          {false, Qt::Key_N, none}}},
    };
    for (const char* pane : {"ListView3", "TreeView1", "RichEdit1"}) {
        for (const auto& chord : chords) {
            SCOPED_TRACE(std::string(pane) + ", " + chord.name);
            // The events go to the window, not to a widget, and Qt passes them to the one with the
            // focus; this is why the main window must also be active.
            form_->findChild<QWidget*>(QString::fromLatin1(pane))->setFocus();
            for (const Event& e : chord.events)
                QTest::simulateEvent(form_->windowHandle(), e.press, e.key, e.modifiers, QString(), false);
            EXPECT_EQ(OpenEditors().size(), 1u);
            CloseEditors();
            // The compose window may have taken the activation, and the next chord needs the main
            // window active again.
            form_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
    }
}

TEST_F(WindowInputTest, AReplyToAMailGoneFromTheIndexOpensNothing) {
    Select({0});
    {
        // The lock covers only the clearing and is given back before the clicks run the window's
        // own code.
        LockGuard lock(MailHeadLock);
        MailHeadList.Clear();
    }
    // T0 is still a row in the list, but its stored mail can no longer be found, so the reply has
    // nothing to answer.
    form_->ToolButton3->click();
    EXPECT_TRUE(OpenEditors().empty());
    form_->ToolButton2->click(); // a new mail needs no stored one
    EXPECT_EQ(OpenEditors().size(), 1u);
    CloseEditors();
}

TEST_F(WindowInputTest, AClosedComposeWindowsSlotIsTakenByAFreshWindow) {
    form_->ToolButton3->click(); // a reply to T0
    ASSERT_EQ(OpenEditors().size(), 1u);
    // A QPointer turns null when its object is destroyed, which lets the test tell a deleted
    // window from a hidden one.
    QPointer<TZEditor> first = OpenEditors()[0];
    // Read now, since the window is gone by the time the slot is compared.
    const int slot = first->SlotIndex;
    first->close();
    form_->ToolButton2->click();
    ASSERT_EQ(OpenEditors().size(), 1u);
    EXPECT_TRUE(first.isNull()); // the old window is gone, with its answered mail
    EXPECT_EQ(OpenEditors()[0]->SlotIndex, slot);
    EXPECT_TRUE(OpenEditors()[0]->ReplyToId.empty());
    CloseEditors();
}

TEST_F(WindowInputTest, AnswerButtonsOpenFilledComposeWindows) {
    // The three entries make up one template: the marker, the name and the body. That is why the
    // menu below has a single action. [%Text%] in the body is replaced by the text of the answered
    // mail.
    TemplateList = StringList({std::string(kUserTemplateMarker), "Short & sweet", "[%HTML%]Thanks![%Text%]"});
    form_->RebuildTemplateMenus();
    ASSERT_EQ(form_->PopupMenu8->actions().size(), 1);
    EXPECT_EQ(form_->ToolButton3->menu(), form_->PopupMenu8);
    const struct {
        const char* name;
        std::function<void()> click;
        std::string to, cc, subject, page;
        bool sendAgain;
        std::string replyToId;
    } cases[] = {
        {"reply", [&] { form_->ToolButton3->click(); }, "t0@from", "", "Re: T0", "&gt;&gt;Text of T0", false,
         "1-<T0>"},
        {"reply all", [&] { form_->ToolButton6->click(); }, "t0@from", "t0@to; ", "Re: T0",
         "&gt;&gt;Text of T0", false, "1-<T0>"},
        {"forward", [&] { form_->ToolButton4->click(); }, "", "", "Fw: T0", "Text of T0", false, ""},
        {"send again", [&] { form_->ToolButton9->click(); }, "T0@to", "", "T0", "Text of T0", true, ""},
        {"reply with a user template", [&] { form_->PopupMenu8->actions().at(0)->trigger(); }, "t0@from", "",
         "", "Thanks!Text of T0", false, "1-<T0>"},
    };
    // A reply goes to the sender in lower case, and reply all adds the recipient as "t0@to; ",
    // while send again keeps "T0@to" as it was. Forward and send again leave the replied Id empty.
    // The user template leaves the subject empty, too, and puts the mail's text in without the
    // ">>" quote marks, which appear as &gt;&gt; in the page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select({0});
        c.click();
        const std::vector<TZEditor*> open = OpenEditors();
        ASSERT_EQ(open.size(), 1u);
        TZEditor& e = *open[0];
        EXPECT_EQ(e.ComboBox2->currentText().toStdString(), c.to);
        EXPECT_EQ(e.Edit2->text().toStdString(), c.cc);
        EXPECT_EQ(e.Edit4->text().toStdString(), c.subject);
        EXPECT_EQ(e.SendAgain, c.sendAgain);
        EXPECT_EQ(e.ReplyToId, c.replyToId);
        std::string html;
        // The page loads in the background and GetEditorHtml throws until it is there, so the
        // check is repeated for up to 20 seconds. html is declared outside the lambda so that a
        // failure prints the last page seen.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                try {
                    html = GetEditorHtml(e);
                } catch (const std::exception&) {
                    return false; // not loaded yet
                }
                return html.find(c.page) != std::string::npos;
            },
            20000))
            << html;
        CloseEditors();
    }
    // The template list is global; emptying it and rebuilding the menus keeps the template out of
    // later tests and also shows that the reply button loses its menu.
    TemplateList.Clear();
    form_->RebuildTemplateMenus();
    EXPECT_EQ(form_->ToolButton3->menu(), nullptr);
}

TEST_F(WindowInputTest, SpaceAndCtrlSpaceInEveryPaneWalkTheListAndWrap) {
    // Key clicks: the press must not change the selection the release starts from.
    const struct {
        const char* pane;
        Qt::KeyboardModifiers modifiers;
        int row;
    } steps[] = {{"ListView3", Qt::NoModifier, 1},      {"ListView3", Qt::ControlModifier, 0},
                 {"ListView3", Qt::ControlModifier, 2}, {"RichEdit1", Qt::NoModifier, 0},
                 {"TreeView1", Qt::ShiftModifier, 1},   {"ListBox1", Qt::ControlModifier, 0},
                 {"ListView1", Qt::NoModifier, 1}};
    // From row 0, Space goes to 1, Ctrl+Space back to 0 and then round to 2, and Space round to 0
    // again. Shift+Space counts as plain Space and gives 1; the last two steps give 0 and 1. Each
    // step starts from the row the one before it left.
    for (const auto& step : steps) {
        auto* pane = form_->findChild<QWidget*>(QString::fromLatin1(step.pane));
        QTest::keyClick(pane, Qt::Key_Space, step.modifiers);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{step.row})) << step.pane << " " << step.row;
        EXPECT_EQ(SelectedMailId, form_->MessageList->Row(step.row).Id());
    }
    EXPECT_TRUE(OpenViewers().empty()); // the panes only select
}

TEST_F(WindowInputTest, TabMovesBetweenTheListAndThePreview) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->ListView3->setFocus();
    // With only two stops, Tab and Shift+Tab do the same: each takes the focus to the other pane.
    for (const bool backwards : {false, true}) {
        const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(form_->ListView3, Qt::Key_Tab, modifiers);
        EXPECT_TRUE(form_->RichEdit1->hasFocus()) << backwards;
        QTest::keyClick(form_->RichEdit1, Qt::Key_Tab, modifiers);
        EXPECT_TRUE(form_->ListView3->hasFocus()) << backwards;
    }
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0})); // the list's own Tab did not move its row
}

TEST_F(WindowInputTest, ADoubleClickShowsEachSelectedMailInAViewerThatSpaceAndEscapeDrive) {
    const QRect row1 = form_->ListView3->visualRect(form_->MessageList->index(1, list_column::Subject));
    // The single click moves the selection from T0 to T1, as the first half of a real double click
    // does.
    QTest::mouseClick(form_->ListView3->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(form_->ListView3->viewport(), Qt::LeftButton, {}, row1.center());
    ASSERT_EQ(OpenViewers().size(), 1u);
    TZViewer* viewer = OpenViewers()[0];
    EXPECT_EQ(viewer->ViewedMail.Subject, "T1");
    EXPECT_EQ(viewer->ViewedMail.Id, "1-<T1>");

    // Space in the viewer: the next mail, in that same viewer; Ctrl+Space the previous one.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } steps[] = {{Qt::Key_Space, Qt::NoModifier, "T2"},
                 {Qt::Key_Space, Qt::NoModifier, "T0"},
                 {Qt::Key_Space, Qt::ControlModifier, "T2"}};
    // The viewer starts at T1, so Space shows T2, then wraps to T0, and Ctrl+Space wraps back to
    // T2. The list's selection moves along with it.
    for (const auto& step : steps) {
        // Only a release is sent, without a press: it is the release that the viewer acts on.
        QTest::keyRelease(viewer, static_cast<Qt::Key>(step.key), step.modifiers);
        EXPECT_EQ(SelectedSubject(), step.shown);
        EXPECT_EQ(viewer->ViewedMail.Subject, step.shown);
        // SetUp put -1 here, so this shows that the key made the viewer the active one.
        EXPECT_EQ(ActiveViewerIndex, viewer->SlotIndex);
        EXPECT_EQ(OpenViewers().size(), 1u);
    }
    QTest::keyRelease(viewer, Qt::Key_Escape);
    EXPECT_TRUE(OpenViewers().empty());

    // Two selected rows: two viewers, the hidden one taken again as it is.
    Select({0, 2});
    // Called directly because a real mouse click on a row would first reduce the selection to that
    // row.
    form_->ListView3DblClick();
    const std::vector<TZViewer*> open = OpenViewers();
    ASSERT_EQ(open.size(), 2u);
    // Escape only hid the viewer, and the same object is used again, unlike a closed compose
    // window, which is replaced by a new one.
    EXPECT_EQ(open[0], viewer);
    EXPECT_EQ(open[0]->ViewedMail.Subject, "T0");
    EXPECT_EQ(open[1]->ViewedMail.Subject, "T2");
    for (TZViewer* v : open)
        v->close();
}

TEST_F(WindowInputTest, NavigationKeysHandOverOnlyTheRowReachedOnTheirRelease) {
    form_->FillMessageList("\\Inbox\\", "", false); // S100 selected
    form_->ListView3->setCurrentIndex(form_->MessageList->index(0, 0));
    // The counter is a running total, so the checks below compare against its value at this point.
    const int before = SelectionsSinceShow;
    // Three presses without a release stand for a key held down: the list moves its selection at
    // each one, but the mail is not handed over yet.
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::keyPress(form_->ListView3, Qt::Key_PageDown);
    ASSERT_GT(SelectedRows().at(0), 0);
    EXPECT_EQ(SelectedMailId, "1-<S100>"); // nothing handed over while the key is held
    EXPECT_EQ(SelectionsSinceShow, before);
    QTest::keyRelease(form_->ListView3, Qt::Key_PageDown);
    EXPECT_EQ(SelectedMailId, form_->MessageList->Row(SelectedRows().at(0)).Id());
    // Three steps through the list count as one handover, for the row where the key was let go.
    EXPECT_EQ(SelectionsSinceShow, before + 1);

    // Ctrl+A selects all quietly; the Edit menu's Select all hands each row over.
    QTest::keyClick(form_->ListView3, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows().size(), 60u);
    EXPECT_EQ(SelectionsSinceShow, before + 1);
    // Clears the quiet selection first, so that Select all has all 60 rows to select anew.
    form_->ListView3->clearSelection();
    form_->Selectall1->trigger();
    EXPECT_EQ(SelectedRows().size(), 60u);
    // One handover from Page Down and 60 from Select all make 61.
    EXPECT_EQ(SelectionsSinceShow, before + 61);
    form_->ListView3->clearSelection();
    EXPECT_TRUE(SelectedMailId.empty());
}

TEST_F(WindowInputTest, ACloseDuringASendIsRefusedWithAMessageAndTheTimersRunOn) {
    form_->Timer3->start();
    form_->Timer6->start();
    for (const bool exit : {false, true}) {
        {
            // While this token exists the program counts as sending. It ends with the inner block,
            // so each round has its own send.
            SendJobToken send;
            if (exit)
                form_->Exit1->trigger();
            else
                form_->close();
            EXPECT_TRUE(form_->isVisible()) << exit;
            EXPECT_EQ(host_.shutDowns, 0);
            // The list of message boxes grows over both rounds: one after the close, two after
            // Exit.
            ASSERT_EQ(Answers().Requests().size(), exit ? 2u : 1u);
            EXPECT_EQ(Answers().Requests().back().text.toStdString(), MessageTexts[34]);
            EXPECT_EQ(Answers().Requests().back().caption.toStdString(), InfoCaption);
            // Timer4 is not started by this test, so it must have been running already; a refused
            // close has to leave it alone just like the other two.
            for (QTimer* timer : {form_->Timer3, form_->Timer4, form_->Timer6})
                EXPECT_TRUE(timer->isActive()) << timer->objectName().toStdString();
            EXPECT_FALSE(form_->Timer9->isActive()); // refused, not deferred
        }
    }
    // With no token left the same call closes the window, and the host is told to shut down
    // exactly once, so the refused attempts left nothing pending.
    EXPECT_TRUE(form_->close()); // the send has ended
    EXPECT_EQ(host_.shutDowns, 1);
}

TEST_F(WindowInputTest, TheTrayMenu) {
    // The entries have to be there before the menu is about to show, because that is when the
    // first one gets its text from the language table. The account name "Work" stays as it is.
    form_->CheckRun->CheckMail1->addAction(QStringLiteral("all"))->setData(QStringLiteral("x"));
    form_->CheckRun->CheckMail1->addAction(QStringLiteral("Work"))->setData(QStringLiteral("Work"));
    for (const bool ticker : {true, false}) {
        ChangeSettings([&](Settings& s) { s.TickerAlwaysVisible = ticker; });
        // Sending the signal by hand refreshes the menu without popping it up, so no open menu has
        // to be dealt with.
        emit form_->PopupMenu4->aboutToShow();
        EXPECT_EQ(form_->Showticker1->isChecked(), ticker);
    }
    EXPECT_EQ(form_->CheckRun->CheckMail1->actions()[0]->text().toStdString(), LanguageTexts[295]);
    EXPECT_EQ(form_->CheckRun->CheckMail1->actions()[1]->text(), QStringLiteral("Work"));

    // Show ticker turns the option round and keeps it in "Setup.ini".
    for (const bool expected : {true, false}) {
        // The loop above left the option off, so the first trigger turns it on and the second off
        // again.
        form_->Showticker1->trigger();
        EXPECT_EQ(CurrentSettings()->TickerAlwaysVisible, expected);
        EXPECT_EQ(form_->Showticker1->isChecked(), expected);
        const std::string setup = profile_.read("Setup.ini");
        std::size_t line = 0, at = 0;
        for (; line < 148; ++line)
            at = setup.find("\r\n", at) + 2;
        EXPECT_EQ(setup.substr(at, setup.find("\r\n", at) - at), expected ? "True" : "False");
    }

    form_->NewMail1->trigger();
    EXPECT_EQ(OpenEditors().size(), 1u);
    CloseEditors();

    TNFForm news;
    // The global points at a window on this test's stack, so it must be null again before the test
    // returns.
    NFForm = &news;
    form_->News1->trigger();
    EXPECT_TRUE(news.isVisible());
    // Hidden in between, so that the second check proves that the other menu entry shows the
    // window by itself.
    news.hide();
    form_->NewsFeeds1->trigger(); // PIM, News Feeds
    EXPECT_TRUE(news.isVisible());
    NFForm = nullptr;

    // Minimised to the tray, Show brings the window back.
    ChangeSettings([](Settings& s) { s.MinimizeToTray = true; });
    // Stands in for the real question whether there is a tray, so the result does not depend on
    // the desktop the test runs on.
    form_->TrayAvailable = [] { return true; };
    form_->setWindowState(Qt::WindowMinimized);
    // The window does not have to be hidden at once after the state change, so the test waits for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->isVisible(); }, 1000));
    form_->Show1->trigger();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->isMinimized());
}

TEST_F(WindowInputTest, NewMailsOnTopTurnsTheSortAndTheMailLoadedFirst) {
    SortColumn = list_column::Date;
    const struct {
        bool onTop;
        std::vector<std::string> order;
        int loaded;
    } cases[] = {{true, {"T2", "T1", "T0"}, 0}, {false, {"T0", "T1", "T2"}, 2}};
    // With new mails on top, SortToggle is false and T2 stands in row 0; otherwise it is true and
    // T2 is in row 2. T2 is the mail selected either way.
    for (const auto& c : cases) {
        ChangeSettings([&](Settings& s) { s.NewMailsOnTop = c.onTop; });
        form_->NewMailsOnTopChanged(c.onTop);
        EXPECT_EQ(SortToggle, !c.onTop);
        // Shows another folder in between, so that the next fill counts as a change of folder and
        // picks the mail to load afresh.
        form_->FillMessageList("\\Inbox\\", "", false);
        form_->FillMessageList("\\Sent\\", "", false); // a folder newly opened
        EXPECT_EQ(ListedSubjects(), c.order) << c.onTop;
        EXPECT_EQ(SelectedRows(), (std::vector<int>{c.loaded})) << c.onTop; // the newest mail
        EXPECT_EQ(SelectedSubject(), "T2");
    }
}

TEST_F(WindowInputTest, DeleteAsksFirstOnlyInADeletedItemsFolder) {
    ChangeSettings([](Settings& s) { s.AskBeforeDeleting = true; });
    const struct {
        bool deletedItemsFolder;
        bool yes;
        bool asked;
        std::vector<std::string> left; // in the list, and in the folder after a refill
    } cases[] = {
        {false, false, false, {"T1", "T2"}}, // moved to the deleted items without a question
        {true, false, true, {"T0", "T1", "T2"}},
        {true, true, true, {"T1", "T2"}},
    };
    for (const auto& c : cases) {
        // Each case deletes or may delete T0, so all start from a new index with the same three
        // mails.
        test::StartEmptyIndex(profile_);
        for (int i = 0; i < 3; ++i) {
            TMailFile m = test::ListMail("T" + std::to_string(i), 39900 + i, "\\Sent\\");
            AddMailRecord(m, false);
        }
        {
            LockGuard lock(MailHeadLock);
            DeletedFoldersList = c.deletedItemsFolder ? StringList({"\\Sent\\", "Acc"}) : StringList();
        }
        form_->FillMessageList("\\Sent\\", "", false);
        Select({0});
        // Requests keeps the boxes of earlier cases, so only the growth from here on is compared.
        const std::size_t asked = Answers().Requests().size();
        // The answer must be ready before the key press, as the question comes up while the key is
        // handled. It is prepared only where a question is expected.
        if (c.asked) Answers().AnswerQuestion(c.yes);
        QTest::keyClick(form_->ListView3, Qt::Key_Delete);
        EXPECT_EQ(Answers().Requests().size() - asked, c.asked ? 1u : 0u);
        EXPECT_EQ(ListedSubjects(), c.left);
        // Filling the list again from the index shows that the mail left the folder itself and not
        // only the rows on display.
        form_->FillMessageList("\\Sent\\", "", false);
        EXPECT_EQ(ListedSubjects(), c.left);
    }
    LockGuard lock(MailHeadLock);
    DeletedFoldersList.Clear();
}

TEST_F(WindowInputTest, TheCalendarShowsTheMailsOfTheDayClicked) {
    form_->FillMessageList("\\Inbox\\", "", false);
    const CalendarTime day = DecodeDayCount(39810);
    const QDate date(day.Year, day.Month, day.Day);
    form_->MonthCalendar1->setSelectedDate(date);
    // Setting the date in code does not send clicked, which Qt sends only for a mouse click, so
    // the test sends it itself.
    emit form_->MonthCalendar1->clicked(date);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"S110"}));
    // The status text begins with the number of mails listed.
    EXPECT_EQ(form_->StatusText(0).left(1), QStringLiteral("1"));
}

TEST_F(WindowInputTest, TheSizesOfTheOpenViewerAndComposeWindowAreKept) {
    WindowProperties p;
    form_->StoreWindowProperties(p);
    EXPECT_EQ(p.Sizes[window_line::ViewerSize], 0); // none open, none created at start
    EXPECT_EQ(p.Sizes[window_line::EditorSize], 0);

    form_->ListView3DblClick();
    form_->ToolButton2->click();
    ASSERT_EQ(OpenViewers().size(), 1u);
    ASSERT_EQ(OpenEditors().size(), 1u);
    const QSize screen = form_->screen()->availableGeometry().size();
    // A new compose window takes the global default size, cut down to the screen where it is too
    // large.
    EXPECT_EQ(OpenEditors()[0]->size(), QSize(EditorWidth, EditorHeight).boundedTo(screen));
    OpenViewers()[0]->resize(333, 444);
    OpenEditors()[0]->resize(555, 666);
    form_->StoreWindowProperties(p);
    // Places 63 and 64 hold the viewer's width and height, 65 and 66 those of the compose window;
    // the end of the range, 67, is not included.
    EXPECT_EQ(std::vector<int>(p.Sizes.begin() + 63, p.Sizes.begin() + 67),
              (std::vector<int>{333, 444, 555, 666}));
    CloseEditors();

    // Read back, the compose size is that of every new compose window.
    const int width = EditorWidth, height = EditorHeight;
    // Puts the stored 555 by 666 into EditorWidth and EditorHeight, which is why both were saved
    // first and are restored at the end.
    form_->ApplyWindowProperties(p);
    form_->ToolButton2->click();
    ASSERT_EQ(OpenEditors().size(), 1u);
    // This takes a screen with room for 555 by 666, since new windows are cut down to fit.
    EXPECT_EQ(OpenEditors()[0]->size(), QSize(555, 666));
    CloseEditors();
    OpenViewers()[0]->close();
    EditorWidth = width;
    EditorHeight = height;
}

TEST_F(WindowInputTest, NewComposeAndViewerWindowsStayInsideTheScreen) {
    const QRect area = form_->screen()->availableGeometry();
    const int width = EditorWidth, height = EditorHeight;
    // The width fits and the height does not, so the test can tell cutting one side from scaling
    // or resetting both. On an area 1000 high, the height asked for is 1190.
    EditorWidth = area.width() / 2;
    EditorHeight = area.height() + 190; // a size kept on a taller screen
    form_->ToolButton2->click();
    form_->ListView3DblClick();
    ASSERT_EQ(OpenEditors().size(), 1u);
    ASSERT_EQ(OpenViewers().size(), 1u);
    for (QWidget* w : {static_cast<QWidget*>(OpenEditors()[0]), static_cast<QWidget*>(OpenViewers()[0])}) {
        // The frame includes the title bar and borders, so the whole window has to fit, not just
        // its contents. The width check below is on the contents alone.
        EXPECT_LE(w->frameGeometry().height(), area.height());
        EXPECT_EQ(w->width(), area.width() / 2); // what fits is kept
    }
    CloseEditors();
    OpenViewers()[0]->close();
    // Later tests open compose windows too and must not inherit the oversized height.
    EditorWidth = width;
    EditorHeight = height;
}

} // namespace
} // namespace zora
