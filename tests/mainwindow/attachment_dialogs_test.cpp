// The attachment question and the folder chooser: what their buttons
// answer, what closing them answers, and the chooser's "New folder".

#include "core/ui/answered_modal_windows.h"
#include "core/ui/main_input_box.h"
#include "mainwindow/ui/attachment_question.h"
#include "mainwindow/ui/folder_chooser.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(AttachmentQuestion, EachButtonGivesItsChoiceAndEscapeKeepsTheCallers) {
    TForm13 form;
    const struct {
        QPushButton* button;
        int choice;
    } cases[] = {{form.TntBitBtn2, 0}, {form.TntBitBtn1, 1}, {form.TntBitBtn3, -1}};
    for (const auto& c : cases) {
        // 5 is none of the three choices, so a button that left the field alone would fail the
        // check.
        form.AttachmentChoice = 5;
        form.show();
        c.button->click();
        EXPECT_EQ(form.AttachmentChoice, c.choice);
        EXPECT_FALSE(form.isVisible());
    }
    form.AttachmentChoice = -1;
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.AttachmentChoice, -1);
    EXPECT_FALSE(form.isVisible());

    // A name from a mail is shown as text, never as markup.
    form.TntLabel3->setText(QStringLiteral("<b>x</b>.exe"));
    EXPECT_EQ(form.TntLabel3->textFormat(), Qt::PlainText);
}

// Runs the chooser with scripted answers in place of real modal windows. The global Form30 points
// at a member here, so TearDown clears it before that member is destroyed.
class FolderChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The replaced windows are kept so that TearDown can put them back for later tests.
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        Form30 = &input_;
        chooser_.SetPath(QString::fromStdString(folder_.path()));
    }
    void TearDown() override {
        Form30 = nullptr;
        SetModalWindows(std::move(previous_));
    }
    // The cast holds only between SetUp and TearDown, while the installed modal windows are the
    // scripted ones.
    AnsweredModalWindows& Answers() { return static_cast<AnsweredModalWindows&>(Modal()); }

    test::TempDir folder_;
    TForm30 input_;
    TForm8 chooser_;
    std::unique_ptr<ModalWindows> previous_;
};

TEST_F(FolderChooserTest, OnlyOkWithAFolderConfirms) {
    // Starting from false proves that the show itself sets the flag. Closing leaves it set, and
    // the click on BitBtn1 further down clears it.
    FolderDialogCancelled = false;
    chooser_.show(); // a show starts cancelled
    EXPECT_TRUE(FolderDialogCancelled);
    chooser_.close(); // the window's close button
    EXPECT_TRUE(FolderDialogCancelled);

    chooser_.show();
    chooser_.BitBtn1->click();
    EXPECT_FALSE(FolderDialogCancelled);
    EXPECT_EQ(chooser_.Path(), QString::fromStdString(folder_.path()));
}

TEST_F(FolderChooserTest, NewFolderIsMadeInsideTheSelectedFolderOnly) {
    const struct {
        const char* typed;
        const char* made; // relative to the selected folder; empty: nothing made
    } cases[] = {
        {"Invoices", "Invoices"}, {"2026/March", ""}, // refused with a message, as the two below
        {"../escaped", ""},       {"a/../../up", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        // A made folder becomes the selected path, so without this reset the case after "Invoices"
        // would start inside it.
        chooser_.SetPath(QString::fromStdString(folder_.path()));
        // The answers are queued before Newfolder1Click, because the input box opens and is
        // answered inside that call.
        Answers().AnswerDialog([typed = QString::fromLatin1(c.typed)](QDialog& box) {
            auto& input = static_cast<TForm30&>(box);
            input.TntEdit1->setText(typed);
            input.TntBitBtn1->click(); // OK
        });
        // The names refused with a message are the ones with a slash. The empty name makes nothing
        // either, but no message is expected for it.
        const bool refused = QString::fromLatin1(c.typed).contains(QLatin1Char('/'));
        if (refused) Answers().AnswerMessage();
        chooser_.Newfolder1Click();
        // Nothing left waiting means that the input box, and the message where one was queued,
        // really came up.
        EXPECT_EQ(Answers().Waiting(), 0u) << c.typed;
        if (refused) {
            EXPECT_EQ(Answers().Requests().back().kind, ModalRequest::Kind::Message) << c.typed;
            // For "2026/March" not even the first part may be left behind.
            EXPECT_FALSE(std::filesystem::exists(folder_.file("2026"))) << c.typed;
        }
        if (*c.made != '\0') {
            EXPECT_TRUE(std::filesystem::is_directory(folder_.file(c.made))) << c.typed;
            EXPECT_EQ(chooser_.Path(), QString::fromStdString(folder_.file(c.made))) << c.typed;
        }
    }
    // "../escaped" climbs one level; "a/../../up" enters a, comes back and then climbs. Both would
    // land beside the selected folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.path()).parent_path() / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.path()).parent_path() / "up"));

    // Cancelled, nothing is made.
    const auto before = std::distance(std::filesystem::directory_iterator(folder_.path()), {});
    // "Never" would do as a folder name, so it is the reject that keeps it from being made.
    Answers().AnswerDialog([](QDialog& box) {
        static_cast<TForm30&>(box).TntEdit1->setText(QStringLiteral("Never"));
        box.reject(); // closed without OK
    });
    chooser_.Newfolder1Click();
    EXPECT_FALSE(std::filesystem::exists(folder_.file("Never")));
    // The count also catches a folder made under another name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), before);
}

} // namespace
} // namespace zora
