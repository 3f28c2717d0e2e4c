// The language texts reaching the windows: every row of the language tables
// finds its control in the windows that are built, and a language chosen in
// the options dialog reaches every open window.

#include "app/ui/program.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/language_entries.h"
#include "core/language_texts.h"
#include "core/string_list.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/language_apply.h"
#include "core/ui/options_dialog.h"
#include "core/ui/radio_group.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "platform/ui/url_text_view.h"
#include "store/ui/folder_tree_view.h"
#include "tests/app/program_folder.h"

#include <set>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Each test runs the whole program in this process on a temporary folder. Alice is the one user
// and has no password, so the start asks for no login window and the message loop begins at once.
// SetUp and TearDown put XDG_RUNTIME_DIR and the modal windows in place and take them back in
// pairs.
class LanguageWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder_.Runtime().c_str(), 1);
        // The set installed before comes back as the result; TearDown must reinstall it, or later
        // tests in this process would keep the answering windows.
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        folder_.Users({"alice"});
        folder_.Setup("alice");
    }
    void TearDown() override {
        SetModalWindows(std::move(previous_));
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Runs `running` inside the message loop and then closes the main window, which ends the loop
    // and yields the exit code. A failed ASSERT in `running` leaves just that lambda, so the close
    // still happens and the run does not hang. Values to check must be copied out there, because
    // the windows are released before this returns.
    int Run(const std::function<void()>& running) {
        return RunMainRoutine({folder_.Program(), {folder_.Program() + "zora-mail"}, [running] {
                                   running();
                                   Form1->close();
                               }});
    }

    test::ProgramFolderFixture folder_;
    std::unique_ptr<ModalWindows> previous_;
};

// Names a table row in a failure text: entry 285 for control X of window Form2 reads "285
// Form2.X".
std::string Describe(const LanguageAssignment& a) {
    return std::to_string(a.entry) + " " + a.window + "." + a.control;
}

// Rows of menu entries the main window does not have: the Windows Address
// Book import (no such library here) and a hidden entry without a command.
const std::set<std::string> kEntriesLeftOut = {"ImportWab1", "ImporteMail1"};

// Misses are gathered and not asserted one by one, so a single failure names every row that lost
// its control.
TEST_F(LanguageWindowsTest, EveryRowFindsItsControlInTheWindowsThatAreBuilt) {
    std::vector<std::string> missing;
    EXPECT_EQ(Run([&] {
                  for (const LanguageAssignment& a : FormAssignments()) {
                      QWidget* window = FindWindow(a.window);
                      // FindWindow gives null for a window that does not exist at this moment; its
                      // rows are passed over, so this covers the windows standing right after the
                      // start.
                      if (window == nullptr || kEntriesLeftOut.count(a.control) > 0) continue;
                      if (FindAssignmentTarget(*window, a) == nullptr) missing.push_back(Describe(a));
                  }
                  for (const ItemAssignment& items : ItemAssignments()) {
                      QWidget* window = FindWindow(items.window);
                      if (window == nullptr) continue;
                      // The lookup goes by object name, so renaming a control without its table
                      // row shows up here.
                      if (window->findChild<QWidget*>(QString::fromLatin1(items.control)) == nullptr)
                          missing.push_back(std::string(items.window) + "." + items.control);
                  }
              }),
              0);
    std::string all;
    for (const std::string& m : missing)
        all += m + "\n";
    EXPECT_TRUE(missing.empty()) << all;
}

// Captions double an ampersand meant as text ("exept "&&""): a label shows it once.
TEST_F(LanguageWindowsTest, LabelsShowADoubledAmpersandOnce) {
    std::vector<std::string> doubled;
    // Counts the labels really compared. Without it the test would pass unnoticed if the tables
    // had no text with "&&" on a plain label.
    int checked = 0;
    EXPECT_EQ(Run([&] {
                  for (const LanguageAssignment& a : FormAssignments()) {
                      QWidget* window = FindWindow(a.window);
                      if (window == nullptr) continue;
                      auto* label = qobject_cast<QLabel*>(FindAssignmentTarget(*window, a));
                      // A label with a buddy is left out: Qt reads an ampersand there as the
                      // shortcut mark, so the doubled form is right for it. A label without a
                      // buddy draws its text as it is and would show both signs.
                      if (label == nullptr || label->buddy() != nullptr ||
                          !AssignmentText(a).contains(QStringLiteral("&&")))
                          continue;
                      ++checked;
                      if (label->text().contains(QStringLiteral("&&"))) doubled.push_back(Describe(a));
                  }
              }),
              0);
    EXPECT_GT(checked, 0);
    std::string all;
    for (const std::string& d : doubled)
        all += d + "\n";
    EXPECT_TRUE(doubled.empty()) << all;
}

// A language file over English: lines 1-7 are not read.
std::string LanguageFile(const std::vector<std::pair<int, std::string>>& entries) {
    std::string text;
    for (int i = 0; i < 7; ++i)
        text += "header\r\n";
    for (const auto& [entry, value] : entries)
        text += std::to_string(entry) + ": \"" + value + "\"\r\n";
    return text;
}

// Takes the same snapshot after a good language, after a broken one and after the return to
// English. Two viewers are open, so a change that reached just the first window of a kind would be
// noticed.
TEST_F(LanguageWindowsTest, ALanguageChosenInTheOptionsReachesEveryOpenWindow) {
    folder_.Write("Languages/Deutsch.txt", LanguageFile({{4, "Betrachter"},
                                                         {490, "Neue Mail"},
                                                         {13, "Senden"},
                                                         {285, "Optionen"},
                                                         {322, "Allgemein"},
                                                         {544, "Gelesen"},
                                                         {546, "Betreff"}}));
    // A later bad line stops the load: the windows and the chosen language stay.
    folder_.Write("Languages/Kaputt.txt", LanguageFile({{285, "Kaputt"}}) + "x: \"bad\"\r\n");
    // One snapshot of the visible texts. The comparisons come after Run, when the windows are
    // gone, so the texts are held by value.
    struct Seen {
        QString viewerTitles[2], viewerHint, send, options, firstNode, readColumn, subjectColumn;
        int subjectVisual = -1;
        std::string language;
    } german, afterBad, english;
    EXPECT_EQ(Run([&] {
                  // The test owns both viewers and deletes them at the end of the callback, before
                  // Run closes the main window.
                  TZViewer* viewers[2] = {new TZViewer, new TZViewer};
                  for (TZViewer* v : viewers)
                      v->show();
                  TZEditor* editor = OpenNewMailEditor("", "", "", "", "", Form1);
                  ASSERT_NE(editor, nullptr);
                  QHeaderView* header = Form1->ListView3->header();
                  // moveSection works with visual places while 4 is the logical column, hence the
                  // conversion. Afterwards Subject stands at visual place 0 and keeps its logical
                  // number 4.
                  header->moveSection(header->visualIndex(4), 0); // the user puts Subject first
                  const auto look = [&](Seen& seen) {
                      for (int i = 0; i < 2; ++i)
                          seen.viewerTitles[i] = viewers[i]->windowTitle();
                      seen.viewerHint = viewers[0]->ToolButton2->toolTip();
                      seen.send = editor->findChild<QAbstractButton*>(QStringLiteral("SpeedButton5"))->text();
                      seen.options = Form2->windowTitle();
                      seen.firstNode = Form2->TreeView1->topLevelItem(0)->text(0);
                      // The model's headerData counts logical columns, so 0 and 4 stay Read and
                      // Subject however the user has moved them; the place on screen is noted
                      // separately through visualIndex.
                      const QAbstractItemModel* model = Form1->ListView3->model();
                      seen.readColumn = model->headerData(0, Qt::Horizontal).toString();
                      seen.subjectColumn = model->headerData(4, Qt::Horizontal).toString();
                      seen.subjectVisual = header->visualIndex(4);
                      seen.language = CurrentSettings()->LanguageName;
                  };
                  Form2->SelectLanguage("Deutsch");
                  look(german);
                  // This file holds a valid entry 285 before its bad line. If entries were applied
                  // while they are read, the options title would turn into "Kaputt", which the
                  // afterBad checks would catch.
                  Form2->SelectLanguage("Kaputt");
                  look(afterBad);
                  Form2->SelectLanguage("English");
                  look(english);
                  for (TZViewer* v : viewers)
                      delete v;
              }),
              0);
    EXPECT_EQ(german.viewerTitles[0], "Betrachter");
    EXPECT_EQ(german.viewerTitles[1], "Betrachter");
    EXPECT_EQ(german.viewerHint, "Neue Mail");
    EXPECT_EQ(german.send, "Senden");
    EXPECT_EQ(german.options, "Optionen");
    EXPECT_EQ(german.firstNode, "Allgemein");
    EXPECT_EQ(german.readColumn, "Gelesen");
    EXPECT_EQ(german.subjectColumn, "Betreff"); // found by its id, not where it stands
    EXPECT_EQ(german.subjectVisual, 0);
    EXPECT_EQ(german.language, "Deutsch");
    EXPECT_EQ(afterBad.options, "Optionen");
    EXPECT_EQ(afterBad.language, "Deutsch");
    // Back in English the texts must return from the English table; a window that skipped the
    // second change would still show the German ones.
    EXPECT_EQ(english.viewerTitles[1], "Viewer");
    EXPECT_EQ(english.send, "Send");
    EXPECT_EQ(english.options, "Options");
    EXPECT_EQ(english.firstNode, "General");
    EXPECT_EQ(english.subjectColumn, "Subject");
    EXPECT_EQ(english.language, "English");
}

// The settings the windows show take effect at login.
TEST_F(LanguageWindowsTest, TheLoadedSettingsShowInTheWindows) {
    // Replaces the Setup.ini that SetUp wrote, so these values are the ones loaded at login.
    folder_.Setup("alice", [](Settings& s) {
        s.DateWindowVisible = true;
        s.ShowContacts = false;
        s.TickerTransparency = 100;
        s.TickerWidth = "320";
        s.TickerHeight = "60";
        s.TickerSpeed = "35";
        s.MessageListFontSize = 14;
        s.UiFontSize = 11;
        s.ViewerWordWrap = false;
    });
    // The starting values are the opposite of what is expected, or zero, so the test fails if the
    // callback does not run.
    bool datePanel = false, contacts = true, wraps = true;
    double opacity = 1;
    QSize ticker;
    int speed = 0, listSize = 0, treeSize = 0;
    EXPECT_EQ(Run([&] {
                  // isHidden tells whether the control itself was hidden, while isVisible would
                  // also depend on its parents being on screen.
                  datePanel = !Form1->Panel9->isHidden();
                  contacts = !Form1->ListBox1->isHidden();
                  wraps = Form1->RichEdit1->lineWrapMode() != QTextEdit::NoWrap;
                  opacity = MInfo->windowOpacity();
                  ticker = MInfo->size();
                  speed = Form1->Timer5->interval();
                  listSize = Form1->ListView3->font().pointSize();
                  treeSize = Form1->TreeView1->font().pointSize();
              }),
              0);
    EXPECT_TRUE(datePanel);
    EXPECT_FALSE(contacts);
    EXPECT_FALSE(wraps);
    // A transparency of 100 is an opacity of 0. Zero survives Qt's rounding of the opacity to a
    // byte, so an exact comparison holds.
    EXPECT_EQ(opacity, 0.0);
    EXPECT_EQ(ticker, QSize(320, 60));
    // The ticker's speed text is used directly as the timer's interval, in milliseconds.
    EXPECT_EQ(speed, 35);
    EXPECT_EQ(listSize, 14);
    EXPECT_EQ(treeSize, 11);
}

// The language list sorts without regard to case.
TEST_F(LanguageWindowsTest, TheLanguageListSortsWithoutRegardToCase) {
    folder_.Write("Languages/deutsch.txt", LanguageFile({}));
    folder_.Write("Languages/Zulu.txt", LanguageFile({}));
    QStringList items;
    EXPECT_EQ(Run([&] { items = Form2->RadioGroup1->Items(); }), 0);
    // By byte value the capitals would come first and give English, Zulu, deutsch. Ignoring case
    // puts deutsch in front. English is there because the fixture copies its file.
    EXPECT_EQ(items, (QStringList{"deutsch", "English", "Zulu"}));
}

// The dialogs take their saved sizes at login and leave theirs at the end.
TEST_F(LanguageWindowsTest, DialogsKeepTheirSizesInTheWindowFile) {
    // Indexes count from zero, and width comes before height in each pair. The remaining lines are
    // filled up so that the pairs stand at their places.
    std::vector<std::string> lines(73, "0");
    lines[7] = "700", lines[8] = "500";   // the options dialog
    lines[43] = "420", lines[44] = "310"; // the tips window
    lines[67] = "";
    lines[68] = "False";
    lines[72] = "F";
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    folder_.Write("alice/WindowProperties.dat", text);
    QSize options, tips;
    EXPECT_EQ(Run([&] {
                  options = Form2->size();
                  tips = FindWindow("Form21")->size();
                  // Changes the options dialog after its loaded size was read, so the file written
                  // at the end must differ from the one loaded: 720 by 510 in place of 700 by 500.
                  Form2->resize(720, 510);
              }),
              0);
    EXPECT_EQ(options, QSize(700, 500));
    EXPECT_EQ(tips, QSize(420, 310));
    StringList saved;
    saved.SetText(folder_.Read("alice/WindowProperties.dat"));
    // Stops here if the file is too short, since the checks below index into it up to 43.
    ASSERT_GT(saved.Count(), 44u);
    EXPECT_EQ(saved[7], "720");
    EXPECT_EQ(saved[8], "510");
    // The tips window was not resized, so its loaded width must come back unchanged.
    EXPECT_EQ(saved[43], "420");
}

} // namespace
} // namespace zora
