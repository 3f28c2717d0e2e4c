/*
 * Checks the timed work of the main window: the auto-check countdown, the delayed marking of a
 * selected mail as read, the delayed preview and the hiding of the ticker. The handlers work on
 * program-wide state (settings, selected mail, unread list, folder tree), so the fixture sets that
 * state before it builds the window and clears much of it afterwards. Countdown and mark-as-read
 * handlers are called directly, which makes their effect immediate; the preview test waits for the
 * real timer. A test sets the globals, acts on the window, then reads back both globals and
 * widgets.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/ui/ticker_window.h"
#include "store/folder_tree.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/mainwindow/window_fixture.h"
#include "transfer/transfer_globals.h"

#include <filesystem>

#include <QAction>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAreArray;

// The row starts unread so that a change of its image can be seen. The recipient text is left
// empty, and the id also goes into sender and subject, which keeps the texts of two rows apart.
MessageRow Row(const std::string& id, const std::string& folder) {
    MessageRow r;
    r.Image = UnreadImage;
    r.Texts = RowTexts({id + "@from", "Subject " + id, "", folder, id, "39800.5"});
    return r;
}

// The unread list is flat: a mail takes four lines in a row, in this order, so removing one mail
// has to take out all four and leave its neighbours.
std::vector<std::string> Group(const MessageRow& r) {
    return {std::string(r.Subject()), std::string(r.From()), std::string(r.DateText()), std::string(r.Id())};
}

class MainTimersTest : public test::WindowTest {
protected:
    // Lists, index, settings and selection are set before the window is built, so it starts from
    // default settings and no selected mail.
    void SetUp() override {
        WindowTest::SetUp();
        CreateGlobalLists();
        test::StartEmptyIndex(profile_);
        PublishSettings(Settings{});
        SelectedMailId.clear();
        SelectedRowIndex = -1;
        form_ = std::make_unique<TForm1>();
    }
    // UserFolder is emptied as well, because the directory behind profile_ does not outlive the
    // test.
    void TearDown() override {
        WindowTest::TearDown();
        FolderTreeNodes.Clear();
        CreateGlobalLists();
        SelectedMailId.clear();
        UserFolder.clear();
    }

    test::TempDir profile_;
};

TEST_F(MainTimersTest, TheAutoCheckSwitchTogglesRestartsTheCountdownAndSavesTheSettings) {
    // The interval is text in minutes: 0.5 gives the 30 seconds expected below. The 7 is the rest
    // of an older countdown that switching on has to replace.
    ChangeSettings([](Settings& s) {
        s.AutoCheckEnabled = false;
        s.AutoCheckInterval = "0.5";
    });
    AutoCheckSeconds = 7;
    form_->Autocheckmail1->trigger();
    EXPECT_TRUE(CurrentSettings()->AutoCheckEnabled);
    EXPECT_TRUE(form_->Autocheckmail1->isChecked());
    EXPECT_EQ(AutoCheckSeconds, 30);
    EXPECT_TRUE(form_->Timer3->isActive());
    EXPECT_TRUE(std::filesystem::exists(profile_.file("Setup.ini")));

    form_->Autocheckmail1->trigger();
    EXPECT_FALSE(CurrentSettings()->AutoCheckEnabled);
    EXPECT_FALSE(form_->Autocheckmail1->isChecked());
}

TEST_F(MainTimersTest, TheCountdownRunsOnlyWhileTheSwitchIsOn) {
    for (const bool on : {false, true}) {
        ChangeSettings([on](Settings& s) { s.AutoCheckEnabled = on; });
        AutoCheckSeconds = 100;
        // One tick takes 10 off the countdown, so 100 becomes 90 with the switch on and stays 100
        // with it off.
        form_->Timer3Timer();
        EXPECT_EQ(AutoCheckSeconds, on ? 90 : 100) << on;
    }
}

struct MarkReadCase {
    const char* name;
    int selectedIndex;  // SelectedRowIndex
    std::string folder; // of the selected mail
    bool unread;        // its group stands in the unread list
    int markedRow;      // the row whose image becomes "read"; -1 none
    std::string inbox;  // the captions afterwards
    std::string outbox;
};

TEST_F(MainTimersTest, MarkReadRemovesTheUnreadMarkOfTheSelectedMail) {
    ChangeSettings([](Settings& s) { s.ShowFolderCounts = false; });
    const std::vector<MarkReadCase> cases = {
        {"the row at its index", 1, "\\Inbox\\", true, 1, "Inbox (1)", "Outbox (2)"},
        {"moved: the first row with the Id", 0, "\\Inbox\\", true, 1, "Inbox (1)", "Outbox (2)"},
        {"a to-send folder keeps its counter", 1, "\\Outbox\\", true, 1, "Inbox (2)", "Outbox (2)"},
        {"already read: nothing changes", 1, "\\Inbox\\", false, -1, "Inbox (2)", "Outbox (2)"},
    };
    for (const MarkReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        FolderTreeNodes.Clear();
        FolderNode& root = FolderTreeNodes.AddTopNode("\\");
        FolderTree::AddChild(root, "Inbox (2)");
        FolderTree::AddChild(root, "Outbox (2)");
        // The first folder of a pair is the one for mail to send. This entry makes the third case
        // keep "Outbox (2)" although the mail itself loses its unread mark.
        SendFolderPairs = StringList({"\\Outbox\\", "\\Sent\\"});
        const MessageRow other = Row("1-<a>", c.folder);
        const MessageRow shown = Row("1-<b>", c.folder);
        form_->MessageList->SetRows({other, shown});
        {
            LockGuard guard(UnreadLock);
            // The other mail stays unread in each case, so the list must end as exactly its four
            // lines.
            UnreadList.Lines() = Group(other);
            if (c.unread)
                for (const std::string& line : Group(shown))
                    UnreadList.Add(line);
        }
        // The id decides which mail is meant and the index is only where it was last seen. In the
        // second case index 0 holds the other mail, so row 1 has to be found by its id.
        SelectedMailId = shown.Id();
        SelectedRowIndex = c.selectedIndex;
        // A file left by the case before would hide whether this one saved the list.
        std::filesystem::remove(profile_.file("UnRead.dat"));

        form_->Timer2Timer();
        // The selection is used up even when the mail was already read and nothing else changes.
        EXPECT_TRUE(SelectedMailId.empty());
        EXPECT_THAT(UnreadList.Lines(), ElementsAreArray(Group(other)));
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(form_->MessageList->Row(r).Image, r == c.markedRow ? ReadImage : UnreadImage) << r;
        EXPECT_EQ(std::filesystem::exists(profile_.file("UnRead.dat")), c.markedRow >= 0);
        EXPECT_EQ(root.Children[0]->Caption, c.inbox);
        EXPECT_EQ(root.Children[1]->Caption, c.outbox);
    }
}

TEST_F(MainTimersTest, ASelectedRowIsShownAfterTheDelayWhenAutoViewIsOn) {
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    form_->MessageList->SetRows({Row("1-<a>", "\\Inbox\\"), Row("1-<b>", "\\Inbox\\")});
    std::vector<int> shown;
    // A recorder replaces the real preview, so the test sees which rows would be shown and how
    // often.
    form_->PreviewRow = [&shown](int row) { shown.push_back(row); };
    for (const bool autoView : {true, false}) {
        SCOPED_TRACE(autoView);
        shown.clear();
        ChangeSettings([autoView](Settings& s) { s.AutoView = autoView; });
        // The passes select row 1 and then row 0, because selecting the row that is already
        // current would signal no change and start no timer.
        form_->ListView3->selectionModel()->setCurrentIndex(form_->MessageList->index(autoView ? 1 : 0, 0),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        // The timer starts with auto view off too; the setting shows its effect only when the
        // timer fires.
        EXPECT_TRUE(form_->Timer8->isActive());
        EXPECT_TRUE(shown.empty()); // not at once: a key held down passes rows by
        QTest::qWait(400);
        EXPECT_FALSE(form_->Timer8->isActive());
        EXPECT_EQ(shown, autoView ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(MainTimersTest, SelectingAMailHidesTheTicker) {
    MInfo = new TMInfo;
    form_->MessageList->SetRows({Row("1-<a>", "\\Inbox\\")});
    {
        // The inner block ends the guard before the ticker is shown.
        LockGuard guard(TickerItemsLock);
        TickerItems.Lines() = {"me@example.org", "Lunch", "Bob"};
    }
    form_->ShowNewMailTicker();
    ASSERT_TRUE(MInfo->isVisible());
    form_->ListView3->selectionModel()->setCurrentIndex(
        form_->MessageList->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(MInfo->isVisible());
    delete MInfo;
    MInfo = nullptr;
}

} // namespace
} // namespace zora
