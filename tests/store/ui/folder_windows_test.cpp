// The folder dialog, the "Move to" picker and the search window, offscreen,
// on a real profile folder.

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "core/ui/answered_modal_windows.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "store/ui/folder_dialog.h"
#include "store/ui/move_to_picker.h"
#include "store/ui/search_window.h"
#include "tests/store/store_fixture.h"

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

class FolderWindowsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        BuildMessageTable();
        answers_ = new AnsweredModalWindows;
        previous_ = SetModalWindows(std::unique_ptr<ModalWindows>(answers_));
        LoadMailHeadList();
        OpenMailFileStream();
        for (const char* f : {"Inbox\\", "Archive\\", "Inbox\\Sub\\"})
            ASSERT_TRUE(AddFolderSettings(f));
    }
    void TearDown() override {
        SetModalWindows(std::move(previous_));
        StoreTest::TearDown();
    }
    void File(const std::string& folder, int n, const std::string& subject, const std::string& body) {
        TMailFile m = test::FolderMail(folder, n);
        m.Subject = subject;
        AppendToMailStore(m, "Subject: x\r\nContent-Type: text/plain\r\n\r\n" + body);
        AddMailRecord(m, true);
    }
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
};

TEST_F(FolderWindowsTest, NewFolderBelowTheParentWithItsRules) {
    TForm7 dialog;
    dialog.ShowNewFolder("Inbox\\");
    EXPECT_TRUE(dialog.CheckBox5->isChecked());
    EXPECT_EQ(dialog.ComboBox1->currentText(), "Inbox\\");
    QTest::keyClicks(dialog.Edit1, "Ne(w\\s)");
    EXPECT_EQ(dialog.Edit1->text(), "News") << "the name keeps no \\, ( or )";
    dialog.CheckBox2->setChecked(true);
    dialog.Edit2->setText("30");
    dialog.CheckBox3->setChecked(true);
    dialog.Edit3->setText("7");
    dialog.CheckBox3->setChecked(false); // clearing sets -1, whatever the edit held
    EXPECT_EQ(dialog.Edit3->text(), "-1");
    dialog.ComboBox2->setEditText("Archive\\");
    dialog.BitBtn1Click();
    const TFolder saved = FolderSettingsOf("Inbox\\News\\");
    ASSERT_GE(FindFolderSettings("Inbox\\News\\"), 0);
    EXPECT_EQ(saved.DeleteAfterDays, 30);
    EXPECT_EQ(saved.MoveAfterDays, -1);
    EXPECT_EQ(saved.MoveTarget, "Archive\\");
    EXPECT_FALSE(dialog.isVisible());

    // At the root, and a parent that is no folder counts as the root.
    dialog.ShowNewFolder("\\");
    dialog.Edit1->setText("Top");
    dialog.BitBtn1Click();
    EXPECT_GE(FindFolderSettings("Top\\"), 0);
    dialog.ShowNewFolder("Nowhere\\");
    dialog.Edit1->setText("Second");
    dialog.BitBtn1Click();
    EXPECT_GE(FindFolderSettings("Second\\"), 0);
}

TEST_F(FolderWindowsTest, PropertiesRefuseAMoveToAnUnknownFolderAndABadDayCount) {
    TFolder f = FolderSettingsOf("Inbox\\Sub\\");
    f.MoveAfterDays = 5;
    f.MoveTarget = "Gone\\";
    f.AllowUrls = false;
    ASSERT_TRUE(SaveFolderSettings(f));
    TForm7 dialog;
    dialog.ShowProperties("Inbox\\Sub\\");
    EXPECT_EQ(dialog.Edit1->text(), "Sub");
    EXPECT_EQ(dialog.ComboBox1->currentText(), "Inbox\\");
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    EXPECT_TRUE(dialog.CheckBox3->isChecked());
    EXPECT_FALSE(dialog.CheckBox6->isChecked());
    dialog.BitBtn1Click();
    EXPECT_TRUE(dialog.isVisible()) << "saved with a move target that is no folder";
    ASSERT_EQ(answers_->Requests().size(), 1u);
    dialog.ComboBox2->setEditText("Archive\\");
    dialog.Edit3->setText("five");
    dialog.BitBtn1Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FolderSettingsOf("Inbox\\Sub\\").MoveTarget, "Gone\\");
    dialog.Edit3->setText("6");
    dialog.BitBtn1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(FolderSettingsOf("Inbox\\Sub\\").MoveAfterDays, 6);
    EXPECT_EQ(FolderSettingsOf("Inbox\\Sub\\").MoveTarget, "Archive\\");
}

TEST_F(FolderWindowsTest, MoveToPickerTakesOnlyAKnownFolder) {
    TForm9 picker;
    answers_->AnswerDialog([](QDialog& d) {
        auto& p = static_cast<TForm9&>(d);
        p.ComboBox1->setEditText("Unknown\\");
        p.BitBtn1->click(); // refused, stays open
        EXPECT_TRUE(p.isVisible());
        p.ComboBox1->setEditText("Archive\\");
        p.BitBtn1->click();
    });
    EXPECT_EQ(picker.ChooseFolder(), "Archive\\");
    EXPECT_EQ(picker.ComboBox1->count(), 3);
    // Closed without OK: no folder, nothing to move.
    answers_->AnswerDialog([](QDialog& d) { d.reject(); });
    EXPECT_EQ(picker.ChooseFolder(), "");
}

TEST_F(FolderWindowsTest, SearchWindowListsSortsMovesAndSaves) {
    File("Inbox\\", 1, "Budget plan", "first\r\n..\r\n...dots\r\n.\r\n"); // as stored: dot-stuffed
    File("Archive\\", 2, "Old budget", "second\r\n");
    File("Inbox\\", 3, "Holiday", "budget inside\r\n");
    TForm10 window;
    window.ShowSearch();
    EXPECT_EQ(window.ComboBox1->itemText(0), "All");

    window.Edit1->clear();
    window.Button1Click();
    ASSERT_EQ(answers_->Requests().size(), 1u) << "an empty text searches nothing";
    EXPECT_EQ(window.ListView2->topLevelItemCount(), 0);

    window.Edit1->setText("BUDGET");
    window.Button1Click();
    EXPECT_EQ(window.ListView2->topLevelItemCount(), 2);
    window.CheckBox1->setChecked(false);
    window.Button1Click();
    ASSERT_EQ(window.ListView2->topLevelItemCount(), 3);
    EXPECT_TRUE(window.StatusBar1->text().startsWith("3"));
    // Newest first, then by subject both ways.
    EXPECT_EQ(window.ListView2->topLevelItem(0)->text(3), "Holiday");
    window.ListView2->sortItems(3, Qt::AscendingOrder);
    EXPECT_EQ(window.ListView2->topLevelItem(0)->text(3), "Budget plan");
    window.ListView2->sortItems(3, Qt::DescendingOrder);
    EXPECT_EQ(window.ListView2->topLevelItem(0)->text(3), "Old budget");
    window.ListView2->sortItems(0, Qt::AscendingOrder); // equal images: a strict order keeps it sane
    EXPECT_EQ(window.ListView2->topLevelItemCount(), 3);

    // Save as eml: F0.eml and F1.eml, un-stuffed.
    window.ListView2->sortItems(3, Qt::AscendingOrder);
    window.ListView2->topLevelItem(0)->setSelected(true);
    window.ListView2->topLevelItem(1)->setSelected(true);
    answers_->AnswerFile(QString::fromStdString(profile_.file("F.eml")));
    window.Saveaseml1Click();
    EXPECT_EQ(answers_->Requests().back().text, "Finished.");
    EXPECT_NE(profile_.read("F0.eml").find("\r\n.\r\n..dots\r\n"), std::string::npos)
        << profile_.read("F0.eml");
    EXPECT_TRUE(std::filesystem::exists(profile_.file("F1.eml")));

    // A mail gone since the search is named, not reported as saved.
    DeleteStoredMail(test::RecordWithId(test::FolderMail("", 1).Id));
    answers_->AnswerFile(QString::fromStdString(profile_.file("G.eml")));
    window.Saveaseml1Click();
    EXPECT_NE(answers_->Requests().back().text.indexOf("Not saved"), -1)
        << answers_->Requests().back().text.toStdString();

    // Move the second to the archive.
    window.ListView2->clearSelection();
    window.ListView2->topLevelItem(1)->setSelected(true);
    TForm9 picker;
    Form9 = &picker;
    answers_->AnswerDialog([](QDialog& d) {
        static_cast<TForm9&>(d).ComboBox1->setEditText("Archive\\");
        static_cast<TForm9&>(d).BitBtn1->click();
    });
    window.MoveTo1Click();
    Form9 = nullptr;
    EXPECT_EQ(test::RecordWithId(test::FolderMail("", 3).Id).Folder, "Archive\\");
    EXPECT_EQ(window.ListView2->topLevelItem(1)->text(6), "Archive\\");
    // "Add to contacts" waits for its hook.
    EXPECT_FALSE(window.Addtocontacts1->isEnabled());
}

TEST_F(FolderWindowsTest, SearchResultKeysShowTheRowAndDragsAreRefused) {
    for (int n = 1; n <= 3; ++n)
        File("Inbox\\", n, "Report " + std::to_string(n), "text\r\n");
    TForm10 window;
    std::vector<std::string> shown;
    window.Hooks.ShowMail = [&shown](const MessageRowFields& row, bool inViewer) {
        shown.push_back(row.Subject + (inViewer ? " in viewer" : ""));
    };
    int drags = 0;
    window.Hooks.CountDragOver = [&drags] { return ++drags % 3 == 0; };
    window.ShowSearch();
    window.Edit1->setText("report");
    window.Button1Click();
    ASSERT_EQ(window.ListView2->topLevelItemCount(), 3);
    QTreeWidget* list = window.ListView2;
    list->setFocus();
    const auto subject = [list](int row) { return list->topLevelItem(row)->text(3).toStdString(); };

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> shown; // after the key, from none
        int selected;
        bool open;
    };
    list->setCurrentItem(list->topLevelItem(0));
    for (const Case& c : {Case{"down", Qt::Key_Down, {}, {subject(1)}, 1, true},
                          Case{"ctrl+a", Qt::Key_A, Qt::ControlModifier, {}, 3, true},
                          Case{"escape", Qt::Key_Escape, {}, {subject(1)}, 3, false}}) {
        SCOPED_TRACE(c.name);
        shown.clear();
        QTest::keyClick(list, c.key, c.modifiers);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(list->selectedItems().size(), c.selected);
        EXPECT_EQ(window.isVisible(), c.open);
    }
    // A held key shows only the row it stops on.
    window.show();
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(0));
    shown.clear();
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Down, {}, QString(), true);
    QCoreApplication::sendEvent(list, &repeated);
    EXPECT_TRUE(shown.empty());

    // Nothing dropped on the window; every event over it is counted.
    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    const QPoint at = window.Edit1->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
    QDragMoveEvent move(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(window.Edit1->text(), "report");
    EXPECT_EQ(drags, 2);
}

} // namespace
} // namespace zora
