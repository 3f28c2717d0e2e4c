// The folder tree of the main window: clicks and keys open folders, mails
// dropped on a folder move there and stay there after a restart.

#include "platform/ui/url_text_view.h"
#include "store/mail_moves.h"
#include "store/unread_list.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTreeWidgetItemIterator>

namespace zora {
namespace {

// The tests start with "Inbox" open, holding In0 to In4 with three of them unread, and one read
// mail, Old, in "Archive". The captions expected below, such as "Inbox (3/5)", are unread and
// total counts of these mails.
class FolderTreePaneTest : public test::StoredMailWindowTest {
protected:
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            // The hour is "1" followed by i, so the mails are dated 10:00 to 14:00 and their order
            // by date is the order of their numbers.
            TMailFile m = File("From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: In" +
                               std::to_string(i) + "\r\nMessage-ID: <in" + std::to_string(i) +
                               "@example.test>\r\nDate: Tue, 17 Mar 2026 1" + std::to_string(i) +
                               ":00:00 +0000\r\n\r\nText " + std::to_string(i) + "\r\n");
            if (i % 2 == 0) AppendUnread(m); // In0, In2, In4 unread
        }
        File("From: carol@example.test\r\nSubject: Old\r\nMessage-ID: <old@example.test>\r\n\r\nOld\r\n",
             "Archive\\");
        RebuildFolderTree();
        form_->TreeView1->expandAll();
        form_->FillMessageList("Inbox\\", "", false);
    }

    QTreeWidgetItem* ItemOf(const std::string& folder) const {
        return form_->TreeView1->ItemOf(FindFolderNode(folder));
    }
    // The folder must be in the tree, as the node found is used without a check.
    std::string Caption(const std::string& folder) const { return FindFolderNode(folder)->Caption; }
    // The list's rows dropped on the folder's node, as the mouse lets go of them there.
    void DropOn(const std::string& folder) const {
        // Qt delivers drag events of a scrolling view to its viewport, so they are sent there.
        // They follow the order of a real drag: enter, move, drop. Qt drops only where the last
        // move was accepted, but sendEvent would deliver the drop anyway, hence the check of the
        // move in between.
        QWidget* viewport = form_->TreeView1->viewport();
        const QPoint at = form_->TreeView1->visualItemRect(ItemOf(folder)).center();
        // The events only borrow this pointer, so the data has to live until the drop has been
        // handled.
        std::unique_ptr<QMimeData> data(NewMailRowsDrag());
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
    }
    // The session ends and the next one loads the index from its file.
    void Restart() const {
        {
            // Emptying the list in memory makes sure that what is shown afterwards was read from
            // the file. The block gives the lock back before the loading starts.
            LockGuard lock(MailHeadLock);
            MailHeadList.Clear();
        }
        LoadMailHeadList();
        RebuildFolderTree();
    }
};

TEST_F(FolderTreePaneTest, AClickAndTheArrowKeysOpenEachFolder) {
    const QRect archive = form_->TreeView1->visualItemRect(ItemOf("Archive\\"));
    QTest::mouseClick(form_->TreeView1->viewport(), Qt::LeftButton, {}, archive.center());
    EXPECT_EQ(CurrentSettings()->CurrentFolder, "Archive\\");
    EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"Old"});

    form_->TreeView1->setFocus();
    form_->TreeView1->setCurrentItem(ItemOf("Archive\\"));
    // The nodes stand in the order "\", "Archive", "Inbox". From "Archive", Down opens "Inbox"
    // with 5 rows, Up goes back to "Archive" with 1, and Up again reaches the root, which lists
    // none.
    const struct {
        Qt::Key key;
        const char* folder;
        std::size_t rows;
    } steps[] = {{Qt::Key_Down, "Inbox\\", 5}, {Qt::Key_Up, "Archive\\", 1}, {Qt::Key_Up, "\\", 0}};
    for (const auto& step : steps) {
        QTest::keyClick(form_->TreeView1, step.key);
        EXPECT_EQ(CurrentSettings()->CurrentFolder, step.folder);
        EXPECT_EQ(ListedSubjects().size(), step.rows) << step.folder;
    }

    // A right click selects a node without opening it.
    const QRect inbox = form_->TreeView1->visualItemRect(ItemOf("Inbox\\"));
    QTest::mouseClick(form_->TreeView1->viewport(), Qt::RightButton, {}, inbox.center());
    EXPECT_EQ(FolderTreeNodes.Selected, FindFolderNode("Inbox\\"));
    // The root was the last folder opened by a key, and it stays the current one although the
    // selected node is now "Inbox".
    EXPECT_EQ(CurrentSettings()->CurrentFolder, "\\");
}

TEST_F(FolderTreePaneTest, DeleteInTheTreeOrTheTextViewDeletesTheListsMailsNotTheFolder) {
    // Row 1 is In1. The key then goes to the tree, where "Inbox" could be taken as the thing to
    // delete, so both the mail list and the folder are checked.
    Select({1});
    QTest::keyClick(form_->TreeView1, Qt::Key_Delete);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In0", "In2", "In3", "In4"}));
    ASSERT_NE(FindFolderNode("Inbox\\"), nullptr);
    EXPECT_EQ(CurrentSettings()->CurrentFolder, "Inbox\\");

    // With In1 gone, row 0 is still In0; this time the key goes to the text view.
    Select({0});
    QTest::keyClick(form_->RichEdit1, Qt::Key_Delete);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In2", "In3", "In4"}));
    form_->FillMessageList("Deleted\\", "", false);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In0", "In1"}));
}

TEST_F(FolderTreePaneTest, ThreeOfFiveDroppedMailsAreInTheirFolderAfterARestart) {
    ASSERT_EQ(ListedSubjects(), (std::vector<std::string>{"In0", "In1", "In2", "In3", "In4"}));
    // Rows 0, 2 and 3 are In0, In2 and In3. That leaves In1 and the unread In4, so "Inbox" shows
    // 1/2. "Archive" had the read mail Old and gains three mails, two of them unread, so it shows
    // 2/4.
    Select({0, 2, 3}); // In0 and In2 unread
    DropOn("Archive\\");
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In1", "In4"}));
    EXPECT_EQ(form_->FirstSelectedRow(), 0); // the row that took the first one's place
    // Copies are kept, because Restart rebuilds the tree and the captions made from the loaded
    // index are compared with these.
    const std::string inbox = Caption("Inbox\\"), archive = Caption("Archive\\");
    EXPECT_EQ(inbox, "Inbox (1/2)");
    EXPECT_EQ(archive, "Archive (2/4)");

    Restart();
    EXPECT_EQ(Caption("Inbox\\"), inbox);
    EXPECT_EQ(Caption("Archive\\"), archive);
    form_->FillMessageList("Archive\\", "", false);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In0", "In2", "In3", "Old"}));
    EXPECT_TRUE(form_->TreeView1->ItemOf(FindFolderNode("Archive\\"))->font(0).bold());
}

// Drawn bold while mails are dragged over it, a folder with unread mail
// would not show which node takes the drop.
TEST_F(FolderTreePaneTest, AFolderIsNotBoldWhileItIsTheDropTarget) {
    QWidget* viewport = form_->TreeView1->viewport();
    // Looks the item up at each call, so the font read is the one the tree has now.
    const auto bold = [&](const std::string& folder) { return ItemOf(folder)->font(0).bold(); };
    ASSERT_TRUE(bold("Inbox\\"));
    std::unique_ptr<QMimeData> data(NewMailRowsDrag());
    const auto moveOver = [&](const std::string& folder) {
        const QPoint at = form_->TreeView1->visualItemRect(ItemOf(folder)).center();
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
    };
    // The drag enters over "Inbox" before any move, as in a real drag. All the events of this test
    // share the one data object.
    QDragEnterEvent enter(form_->TreeView1->visualItemRect(ItemOf("Inbox\\")).center(),
                          Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    moveOver("Inbox\\");
    EXPECT_FALSE(bold("Inbox\\"));
    moveOver("Archive\\"); // on to a folder without unread mail
    EXPECT_TRUE(bold("Inbox\\"));
    moveOver("Inbox\\");
    // The drag goes away without a drop, and the folder under it has to get its bold font back all
    // the same.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_TRUE(bold("Inbox\\"));
    // A drop ends it too, also one that moves nothing (onto the open folder).
    moveOver("Inbox\\");
    QDropEvent drop(form_->TreeView1->visualItemRect(ItemOf("Inbox\\")).center(), Qt::CopyAction, data.get(),
                    Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(bold("Inbox\\"));
}

TEST_F(FolderTreePaneTest, DragEventsOverTheTreeAreCountedUpToForty) {
    DragOverCount = 0;
    std::unique_ptr<QMimeData> data(NewMailRowsDrag());
    const QPoint at = form_->TreeView1->visualItemRect(ItemOf("Inbox\\")).center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(form_->TreeView1->viewport(), &enter);
    EXPECT_EQ(DragOverCount, 1);
    // The enter event was the first, so i is the number of events sent so far. The counter reads
    // 40 at i = 40, falls to 0 at 41 and has climbed to 4 at 45.
    for (int i = 2; i <= 45; ++i) {
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(form_->TreeView1->viewport(), &move);
        EXPECT_EQ(DragOverCount, i <= 40 ? i : i - 41) << i; // the 41st repaints and starts again
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(form_->TreeView1->viewport(), &leave);
    // The leave event is counted too, which takes the 4 to 5.
    EXPECT_EQ(DragOverCount, 5);
    DragOverCount = 0;
}

TEST_F(FolderTreePaneTest, ADropMovesOnlyWhatItCanAndNothingOntoTheOpenFolder) {
    Select({0, 1});
    DropOn("Inbox\\"); // the open folder
    EXPECT_EQ(ListedSubjects().size(), 5u);
    EXPECT_EQ(Caption("Inbox\\"), "Inbox (3/5)");

    // A row whose mail is gone from the index moves nothing and stays.
    Select({1});
    // Takes In1 out of the index behind the list's back: its row is still shown and can be
    // selected, but there is no record left to move.
    MailSelectionList gone = SelectionOfRows(form_->SelectedRows());
    RemoveMailRecords(gone);
    Select({0, 1});
    DropOn("Archive\\");
    // Of the two selected rows only In0 was moved. In1 keeps its row, so one missing mail does not
    // stop the others.
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"In1", "In2", "In3", "In4"}));
}

} // namespace
} // namespace zora
