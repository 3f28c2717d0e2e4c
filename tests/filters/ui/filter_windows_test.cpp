// The filter list TForm15 and the rule editor TForm24, offscreen: new rules,
// editing from a sorted list, up, down, delete, and a rule the editor will
// not store.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/ui/answered_modal_windows.h"
#include "filters/ui/filter_list_window.h"
#include "filters/ui/filter_rule_editor.h"
#include "store/folder_settings.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;

// Drives the two filter windows as a user would and compares the rows on screen with FilterRules
// and the saved Actions.dat. The fixture owns both windows and publishes them through the globals
// Form15 and Form24. Dialogs are modal, so a test first hands AnswerDialog a callback that fills
// in and confirms the editor, and then triggers the action that opens it. Rules are stored as a
// flat list of six lines each, which is why the tests index and count in sixes.
class FilterWindowsTest : public test::StoreTest {
protected:
    // The order matters: the base fixture comes first, then the English texts that later checks
    // compare with. The rule and template lists are globals and are emptied so that nothing
    // carries over from an earlier test. One template named "Away" and two folders give the
    // editor's lists something to offer.
    void SetUp() override {
        StoreTest::SetUp();
        LoadEnglishTexts(test::ProgramDir());
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        FilterRules = StringList();
        TemplateList = StringList();
        for (const char* line : {"$$$&New Template$$$$&", "Away", "I am away."})
            TemplateList.Add(line);
        AddFolderSettings("Inbox\\");
        AddFolderSettings("Archive\\");
        list_ = std::make_unique<TForm15>();
        editor_ = std::make_unique<TForm24>();
        Form15 = list_.get();
        Form24 = editor_.get();
        EditRuleIndex = -1;
    }
    // The global pointers are cleared here because the windows they point to die with the fixture.
    // The earlier modal handler goes back in before the base class tears down.
    void TearDown() override {
        Form15 = nullptr;
        Form24 = nullptr;
        FilterRules = StringList();
        TemplateList = StringList();
        SetModalWindows(std::move(previous_));
        StoreTest::TearDown();
    }
    // The cast holds only between SetUp and TearDown, while the AnsweredModalWindows installed
    // there is the current handler.
    AnsweredModalWindows& Answers() { return static_cast<AnsweredModalWindows&>(Modal()); }

    // A new rule entered through "Set new action" and saved.
    void NewRule(int kind, int condition, const QString& value, int action, const QString& parameter = {}) {
        Answers().AnswerDialog([&](QDialog&) {
            TForm24& e = *Form24;
            e.ComboBox5->setCurrentIndex(kind);
            e.ComboBox6->setCurrentIndex(0);
            e.ComboBox1->setCurrentIndex(condition);
            // The change handlers are called by hand after an index is set. They refill the value
            // and parameter boxes, so typing must come after them or the text would be replaced.
            e.ComboBox1Change();
            // A null QString leaves the editor's own proposal in place, which some tests check; an
            // empty but non-null string would be typed in and clear the box.
            if (!value.isNull()) e.ComboBox4->setEditText(value);
            e.ComboBox2->setCurrentIndex(action);
            e.ComboBox2Change();
            if (!parameter.isNull()) e.ComboBox3->setEditText(parameter);
            e.BitBtn1->click();
        });
        list_->BitBtn1Click();
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int i = 0; i < list_->ListView1->topLevelItemCount(); ++i)
            texts.push_back(list_->ListView1->topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    // Takes the row as displayed, which differs from the rule's number once the list is sorted.
    // The old selection is cleared so that exactly one row is selected.
    void SelectRow(int row) {
        list_->ListView1->clearSelection();
        list_->ListView1->topLevelItem(row)->setSelected(true);
    }

    std::unique_ptr<TForm15> list_;
    std::unique_ptr<TForm24> editor_;
    std::unique_ptr<ModalWindows> previous_;
};

// The six lines of a rule are the index of ComboBox5, of ComboBox6, the condition, the value, the
// action and the parameter. The first rule therefore reads 1, 0, 1, "cheap offer", 5, "-", with
// its value turned to lower case. The second shows that folder proposals are sorted: Archive comes
// first although SetUp added Inbox before it.
TEST_F(FilterWindowsTest, NewRulesAreStoredListedAndSaved) {
    NewRule(1, 1, QStringLiteral("Cheap OFFER"), 5);    // words, to the spam folder ("-")
    NewRule(0, 5, QString(), 1);                        // in folder (first), move (first folder)
    NewRule(4, 15, QString(), 14, QStringLiteral("5")); // priority
    NewRule(0, 16, QString(), 0);                       // unread: reply with the first template
    EXPECT_THAT(FilterRules.Lines(), ElementsAre("1", "0", "1", "cheap offer", "5", "-",       //
                                                 "0", "0", "5", "Archive\\", "1", "Archive\\", //
                                                 "4", "0", "15", "1", "14", "5",               //
                                                 "0", "0", "16", "-", "0", "Away"));
    EXPECT_EQ(ReadFileToString(UserFolder + "Actions.dat"), FilterRules.Text());
    EXPECT_THAT(Column(0), ElementsAre("0", "1", "2", "3"));
    EXPECT_EQ(Column(2)[0], "Accounts");
    EXPECT_EQ(Column(1)[2], LanguageTexts[43]);
    EXPECT_EQ(Column(5)[0], LanguageTexts[733]);
}

TEST_F(FilterWindowsTest, ARuleWithAnEmptyFieldIsNotStoredAndTheEditorSaysWhy) {
    Answers().AnswerDialog([&](QDialog& dialog) {
        TForm24& e = *Form24;
        e.ComboBox5->setCurrentIndex(0);
        e.ComboBox6->setCurrentIndex(0);
        e.ComboBox1->setCurrentIndex(0);
        e.ComboBox4->setEditText(QStringLiteral("a@b"));
        e.ComboBox2->setCurrentIndex(1);
        // The parameter is the one field left empty; sender and action are filled, so the refusal
        // can only be about it.
        e.ComboBox3->setEditText(QString());
        e.BitBtn1->click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    });
    list_->BitBtn1Click();
    EXPECT_TRUE(FilterRules.Empty());
    ASSERT_FALSE(Answers().Requests().empty());
    // Several requests may have been recorded, so one that mentions the parameter is enough. The
    // search word is English, which relies on the texts loaded in SetUp.
    bool told = false;
    for (const ModalRequest& r : Answers().Requests())
        told = told || r.text.contains(QStringLiteral("parameter"));
    EXPECT_TRUE(told);
}

TEST_F(FilterWindowsTest, OpeningARowOfASortedListEditsThatRule) {
    // Twelve rules are needed because the numbers sort as text: "10" and "11" come before "2", so
    // a displayed row and its rule number drift apart. With fewer than eleven rules both orders
    // would agree and a mix-up would go unnoticed.
    for (int i = 0; i < 12; ++i)
        for (const std::string& line :
             {std::string("0"), std::string("0"), std::string("0"), "sender" + std::to_string(i) + "@x",
              std::string("2"), std::string("-")})
            FilterRules.Add(line);
    list_->LoadFilterRules();
    list_->ListView1ColumnClick(0); // the first click on "Nr" sorts descending
    EXPECT_EQ(Column(0).front(), "9");
    list_->ListView1ColumnClick(0);
    EXPECT_THAT(Column(0), ElementsAre("0", "1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"));
    SelectRow(2); // rule 10
    Answers().AnswerDialog([&](QDialog&) {
        EXPECT_EQ(Form24->ComboBox4->currentText(), QStringLiteral("sender10@x"));
        EXPECT_EQ(Form24->ComboBox3->currentText(), QStringLiteral("-"));
        Form24->ComboBox4->setEditText(QStringLiteral("changed@x"));
        Form24->BitBtn1->click();
    });
    list_->Open1Click();
    EXPECT_EQ(FilterRules.Count(), 72u) << "replaced, not added";
    EXPECT_EQ(FilterRules[60 + 3], "changed@x");
    EXPECT_EQ(Column(0).front(), "0") << "refilled in file order";
}

// Up1Click raises a rule's number and Down1Click lowers it. Starting from a, b, c, raising row 0
// gives b, a, c; lowering row 0 has no effect; lowering row 2 gives b, c, a; deleting row 1 leaves
// b, a.
TEST_F(FilterWindowsTest, UpDownAndDeleteActOnTheSelectedRule) {
    for (const char* name : {"a", "b", "c"})
        for (const char* line : {"0", "0", "0", name, "2", "-"})
            FilterRules.Add(line);
    list_->LoadFilterRules();
    SelectRow(0);
    list_->Up1Click(); // one place later
    EXPECT_THAT(Column(4), ElementsAre("b", "a", "c"));
    SelectRow(0);
    list_->Down1Click(); // rule 0 stays
    EXPECT_THAT(Column(4), ElementsAre("b", "a", "c"));
    SelectRow(2);
    list_->Down1Click();
    EXPECT_THAT(Column(4), ElementsAre("b", "c", "a"));
    SelectRow(1);
    list_->Lschen1Click();
    EXPECT_THAT(Column(4), ElementsAre("b", "a"));
    EXPECT_EQ(ReadFileToString(UserFolder + "Actions.dat"), FilterRules.Text());
    list_->ListView1->clearSelection();
    list_->Lschen1Click(); // nothing selected: nothing happens
    // Two rules of six lines remain.
    EXPECT_EQ(FilterRules.Count(), 12u);
}

TEST_F(FilterWindowsTest, TheEditorsListsFollowTheChoices) {
    TForm24& e = *editor_;
    e.ComboBox1->setCurrentIndex(15);
    e.ComboBox1Change();
    EXPECT_EQ(e.ComboBox4->count(), 5);
    e.ComboBox1->setCurrentIndex(5);
    e.ComboBox1Change();
    EXPECT_EQ(e.ComboBox4->currentText(), QStringLiteral("Archive\\"));
    e.ComboBox1->setCurrentIndex(8);
    e.ComboBox1Change();
    EXPECT_EQ(e.ComboBox4->currentText(), QStringLiteral("-"));
    // Index -1 means that no action is chosen; the parameter box then shows a language text
    // instead of a proposal.
    e.ComboBox2->setCurrentIndex(-1);
    e.ComboBox2Change();
    EXPECT_EQ(e.ComboBox3->currentText().toStdString(), LanguageTexts[618]);
    e.ComboBox2->setCurrentIndex(0);
    e.ComboBox2Change();
    EXPECT_EQ(e.ComboBox3->currentText(), QStringLiteral("Away"));
    // The texts are replaced as a whole, so a changed copy goes back through Assign. The condition
    // box must then show the new wording without losing the selected index.
    std::vector<std::string> texts = LanguageTexts.Texts();
    texts[807] = "Betreff enthält";
    LanguageTexts.Assign(texts);
    e.FillLanguageTexts();
    EXPECT_EQ(e.ComboBox1->itemText(18), QStringLiteral("Betreff enthält")) << "the new language's text";
    EXPECT_EQ(e.ComboBox1->currentIndex(), 8) << "the choice stays";
    // LanguageTexts is global, so the changed wording is undone here.
    LoadEnglishTexts(test::ProgramDir());

    e.show();
    e.resize(400, 300);
    // Qt delivers the resize to a visible window through its event handling, so pending events run
    // before the width is measured. The box is expected 50 pixels narrower than the 400 pixel
    // window.
    QApplication::processEvents();
    EXPECT_EQ(e.ComboBox1->width(), 350);
    e.hide();
}

// The display name is dropped and the address turned to lower case before the editor opens, with
// kind 1 and condition 0 preselected. The test chooses just the action, and "-" is stored as its
// parameter.
TEST_F(FilterWindowsTest, ARuleForASenderStartsFromTheSendersAddress) {
    Answers().AnswerDialog([&](QDialog&) {
        EXPECT_EQ(Form24->ComboBox5->currentIndex(), 1);
        EXPECT_EQ(Form24->ComboBox1->currentIndex(), 0);
        EXPECT_EQ(Form24->ComboBox4->currentText(), QStringLiteral("ann@example.com"));
        Form24->ComboBox2->setCurrentIndex(2);
        Form24->ComboBox2Change();
        Form24->BitBtn1->click();
    });
    NewRuleForSender("\"Ann\" <Ann@Example.com>");
    EXPECT_THAT(FilterRules.Lines(), ElementsAre("1", "0", "0", "ann@example.com", "2", "-"));
    EXPECT_THAT(Column(4), ElementsAre("ann@example.com"));
    list_->hide();
}

} // namespace
} // namespace zora
