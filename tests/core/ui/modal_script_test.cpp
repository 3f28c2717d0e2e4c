/*
 * Loads small script texts and plays their answers back through the ModalWindows interface. Answer
 * lines form a queue that is used up in order as windows are requested, while "main" lines are
 * kept apart in mainActions. Most tests call the windows directly with a Fixture dialog, whose
 * object names are what the script lines refer to.
 */
#include "core/ui/modal_script.h"
#include "tests/support/temp_dir.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zora {
namespace {

using Kind = ModalRequest::Kind;

// A dialog with a field, a list and a button that accepts it.
struct Fixture : QDialog {
    // The member initialisers have already created the three widgets, with this dialog as their
    // parent, when the body runs. Script actions find the widgets by the object names set here.
    Fixture() {
        setObjectName(QStringLiteral("Fixture"));
        edit->setObjectName(QStringLiteral("Edit"));
        list->setObjectName(QStringLiteral("List"));
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        button->setObjectName(QStringLiteral("Go"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(list);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* edit = new QLineEdit(this);
    QListWidget* list = new QListWidget(this);
    QPushButton* button = new QPushButton(this);
};

// The folder is static and shared by the calls, so each call overwrites the script of the one
// before.
ModalScript Load(const std::string& text) {
    static test::TempDir dir;
    dir.write("script", text);
    return LoadModalScript(dir.file("script"));
}

TEST(ModalScript, AnswersTheWindowsInOrder) {
    const ModalScript script =
        Load("# a run\n\nok\nyes\nno\nfile /tmp/x.vcf\nnofile\ninput Bob Smith\ncancel\n"
             "main grab /tmp/m.png; close\n");
    ModalWindows& w = *script.windows;
    w.Message(nullptr, "c", "t", MessageKind::Information);
    EXPECT_TRUE(w.Question(nullptr, "c", "t"));
    EXPECT_FALSE(w.Question(nullptr, "c", "t"));
    EXPECT_EQ(w.ChooseOpenFile(nullptr, "c", "*"), QStringLiteral("/tmp/x.vcf"));
    EXPECT_EQ(w.ChooseOpenFile(nullptr, "c", "*"), std::nullopt);
    Fixture input;
    EXPECT_EQ(w.Exec(input), QDialog::Accepted);
    EXPECT_EQ(input.edit->text(), "Bob Smith");
    Fixture cancelled;
    EXPECT_EQ(w.Exec(cancelled), QDialog::Rejected);
    EXPECT_EQ(script.windows->Waiting(), 0u);
    ASSERT_EQ(script.mainActions.size(), 1u);
    // Actions are split at the semicolon and the space after it is dropped.
    EXPECT_EQ(script.mainActions[0], (WidgetActions{"grab /tmp/m.png", "close"}));
}

TEST(ModalScript, AThreeWayQuestionTakesYesNoAndCancel) {
    // The first three lines answer the three-way questions. The second "cancelbox" is used up by
    // the two-way question, which leaves nothing for the last call.
    const ModalScript script = Load("yes\nno\ncancelbox\ncancelbox\n");
    ModalWindows& w = *script.windows;
    EXPECT_EQ(w.QuestionWithCancel(nullptr, "c", "t"), QuestionChoice::Yes);
    EXPECT_EQ(w.QuestionWithCancel(nullptr, "c", "t"), QuestionChoice::No);
    EXPECT_EQ(w.QuestionWithCancel(nullptr, "c", "t"), QuestionChoice::Cancel);
    // A two-way question has no Cancel: it reads as No.
    EXPECT_FALSE(w.Question(nullptr, "c", "t"));
    // Unanswered: No, which neither deletes nor stops anything.
    EXPECT_EQ(w.QuestionWithCancel(nullptr, "c", "t"), QuestionChoice::No);
}

TEST(ModalScript, ADialogLineDrivesTheNamedWidgets) {
    // The text action takes everything up to the semicolon, so "two words" stays whole. Rows count
    // from 0, so row 1 is the item "b".
    const ModalScript script = Load("dialog text Edit two words; row List 1; click Go\n");
    Fixture dialog;
    EXPECT_EQ(script.windows->Exec(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.edit->text(), "two words");
    EXPECT_EQ(dialog.list->currentRow(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalScript, AnActionThatCannotRunCancelsTheDialog) {
    // "click Go" alone would accept the dialog. Rejected shows that a failed action outweighs the
    // rest of its line.
    const ModalScript script = Load("dialog click Missing; click Go\n");
    Fixture dialog;
    EXPECT_EQ(script.windows->Exec(dialog), QDialog::Rejected);
}

TEST(ModalScript, AWindowOfAnotherKindGetsTheCautiousAnswerAndKeepsTheScriptInStep) {
    const ModalScript script = Load("dialog click Go\nyes\n");
    // The question does not use up the dialog line. It gets No, is recorded as unanswered, and the
    // line waits for the dialog below, so "yes" still meets the second question.
    EXPECT_FALSE(script.windows->Question(nullptr, "Delete?", "Really?")); // a dialog was expected
    Fixture dialog;
    EXPECT_EQ(script.windows->Exec(dialog), QDialog::Accepted);
    EXPECT_TRUE(script.windows->Question(nullptr, "c", "t"));
    const auto& requests = script.windows->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].answered);
    EXPECT_EQ(requests[0].kind, Kind::Question);
    EXPECT_EQ(requests[0].text, "Really?");
    EXPECT_TRUE(requests[1].answered);
    // For a dialog the recorded text is its object name.
    EXPECT_EQ(requests[1].text, "Fixture");
}

TEST(ModalScript, UnreadableLinesAreNamed) {
    try {
        Load("ok\nplease click\n");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace zora
