/*
 * Runs the real input dialogs with AnsweredModalWindows installed in place of the normal modal
 * windows, so no user is needed. An answer has to be queued before the call that opens the dialog,
 * because that call returns only once the dialog is finished. The answers then type into the field
 * or measure the widgets, and the tests check the returned flag, the text and the geometry.
 */
#include "core/ui/answered_modal_windows.h"
#include "core/ui/input_box.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

class InputBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto answers = std::make_unique<AnsweredModalWindows>();
        answers_ = answers.get();
        // Ownership moves to SetModalWindows here; answers_ only observes the object and must not
        // be used after TearDown has swapped it out.
        previous_ = SetModalWindows(std::move(answers));
    }
    void TearDown() override { SetModalWindows(std::move(previous_)); }

    // Answers the next dialog by typing the keys into its field, then the final key.
    void Type(const QString& keys, Qt::Key last) {
        // The keys are captured by value because the answer runs after Type has returned.
        answers_->AnswerDialog([=](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            QTest::keyClicks(edit, keys);
            QTest::keyClick(edit, last);
        });
    }

    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
};

TEST_F(InputBoxTest, EnterAcceptsTheFieldAndEscapeLeavesTheTextAlone) {
    QString value = QStringLiteral("old");
    Type(QStringLiteral("new"), Qt::Key_Return);
    EXPECT_TRUE(InputQueryBox(QStringLiteral("Username"), QStringLiteral("Username:"), QString(), value));
    EXPECT_EQ(value, "new");

    Type(QStringLiteral("typed"), Qt::Key_Escape);
    EXPECT_FALSE(
        InputQueryBox(QStringLiteral("Username"), QStringLiteral("Username:"), QStringLiteral("d"), value));
    // The earlier "new" is still there although "typed" was in the field when Escape was pressed.
    EXPECT_EQ(value, "new");
    ASSERT_EQ(answers_->Requests().size(), 2u);
    EXPECT_EQ(answers_->Requests()[0].caption, "Username");
}

TEST_F(InputBoxTest, TheDefaultIsSelectedSoTypingReplacesIt) {
    QString text = QStringLiteral("default");
    Type(QStringLiteral("x"), Qt::Key_Return);
    EXPECT_TRUE(RunInputDialog(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("No"),
                               QStringLiteral("Yes"), text));
    // Without the selection the result would be "defaultx".
    EXPECT_EQ(text, "x");
}

TEST_F(InputBoxTest, NoMoreThan255Characters) {
    QString text;
    Type(QString(300, QLatin1Char('a')), Qt::Key_Return);
    EXPECT_TRUE(RunInputDialog(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("Cancel"),
                               QStringLiteral("Ok"), text));
    EXPECT_EQ(text.size(), 255);
}

TEST_F(InputBoxTest, ALongPromptWrapsWithinTheDialogAndPushesTheFieldDown) {
    struct Layout {
        QSize dialog;
        QRect label;
        QRect edit;
    };
    const auto layoutFor = [&](const QString& prompt) {
        Layout layout;
        // The references are good here because RunInputDialog runs the answer before layoutFor
        // returns. The answer only measures, so the result of the dialog does not matter.
        answers_->AnswerDialog([&](QDialog& dialog) {
            layout = {dialog.size(), dialog.findChild<QLabel*>()->geometry(),
                      dialog.findChild<QLineEdit*>()->geometry()};
        });
        QString text;
        RunInputDialog(QStringLiteral("C"), prompt, QStringLiteral("Cancel"), QStringLiteral("Ok"), text);
        return layout;
    };
    const Layout shortPrompt = layoutFor(QStringLiteral("Name:"));
    const Layout longPrompt =
        layoutFor(QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")));
    const QSize units = GetAverageCharSize(QFontMetrics(QDialog().font()));
    // Horizontal dialog units are quarters of the average character width, and the + 2 rounds to
    // the nearest pixel. With a width of 6 the label may take 164 * 6 / 4 = 246 pixels and the
    // dialog is 180 * 6 / 4 = 270.
    const int maxWidth = (164 * units.width() + 2) / 4;
    EXPECT_EQ(longPrompt.dialog.width(), (180 * units.width() + 2) / 4);
    EXPECT_EQ(longPrompt.dialog.width(), shortPrompt.dialog.width());
    EXPECT_LE(longPrompt.label.width(), maxWidth);
    EXPECT_GT(longPrompt.label.height(), 2 * shortPrompt.label.height());
    EXPECT_GT(longPrompt.edit.top(), shortPrompt.edit.top());
    // QRect::bottom() is the last row inside the label, so + 1 gives the first row below it and 5
    // is the gap. A label at 8 with height 39 has bottom() 46, which puts the field at 52.
    EXPECT_EQ(longPrompt.edit.top(), longPrompt.label.bottom() + 1 + 5);
    EXPECT_GT(longPrompt.dialog.height(), shortPrompt.dialog.height());
}

} // namespace
} // namespace zora
