// Send from a real compose window to the SMTP peer, offscreen: the send
// report shows the job, the window closes after a success and is given back
// with its text after a failure, holding only the addresses not reached
// when some were; nothing of it can be changed or stored while it sends;
// the store buttons file and close, or stay open with the error.

#include "compose/ui/compose_window.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/open_windows.h"
#include "core/language_texts.h"
#include "core/main_thread_queue.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/main_thread_waker.h"
#include "tests/support/paths.h"
#include "tests/support/peers.h"
#include "tests/transfer/send_fixture.h"
#include "transfer/send_jobs.h"
#include "transfer/ui/send_report.h"

#include <filesystem>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::PeerRecipient;
using test::ReceivedMailsTo;

// Drives a real compose window, with modal windows that answer by themselves and record what they
// were asked. The fixture owns the report and the editor, but the editor may be gone before a test
// ends.
class ComposeSendWindowTest : public test::SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        // Marks the test's thread as the main one before the waker is installed and any job can
        // start, because the windows live on this thread.
        SetMainThread();
        InstallMainThreadWaker();
        std::filesystem::create_directories(profile_.file("temp"));
        LoadEnglishTexts(test::ProgramDir());
        AddAccount("Work", "work@zora.test");
        auto answers = std::make_unique<AnsweredModalWindows>();
        // Ownership moves to SetModalWindows two lines below, so this plain pointer is kept for
        // reading the requests. It is valid only until TearDown puts the previous windows back.
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        report_ = new TForm17;
        editor_ = new TZEditor;
        EditorWindows.push_back(editor_);
        // The slot is the window's position in EditorWindows, where it is the only entry.
        editor_->SlotIndex = 0;
        editor_->resize(800, 600);
        editor_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_));
        // The spy has to exist before the document is attached, or a signal sent during that call
        // would be missed and the wait would run into its timeout.
        QSignalSpy loaded(editor_->WebBrowser1, &MailBrowser::DocumentLoaded);
        AttachEditorEvents(*editor_,
                           "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
                           "charset=utf-8\"></head><body><p>Hello from the window</p></body></html>");
        ASSERT_TRUE(loaded.wait(20000));
        editor_->ComboBox1->addItem(QStringLiteral("Work"));
        editor_->ComboBox1->setCurrentText(QStringLiteral("Work"));
        editor_->Edit4->setText(QStringLiteral("From the window"));
    }
    void TearDown() override {
        // After a successful send the window may already be destroyed. The QPointer is null then,
        // and nothing is deleted twice.
        if (editor_) {
            editor_->CloseConfirmed = true;
            delete editor_.data();
        }
        // The list holds plain pointers, so it is emptied once the window is gone.
        EditorWindows.clear();
        delete report_;
        SetModalWindows(std::move(previous_));
        SendTest::TearDown();
    }

    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
    TForm17* report_ = nullptr;
    QPointer<TZEditor> editor_;
};

TEST_F(ComposeSendWindowTest, SendShowsTheReportAndClosesTheWindowAfterSuccess) {
    const std::string to = PeerRecipient("window");
    editor_->ComboBox2->setCurrentText(QString::fromStdString(to));
    QTest::mouseClick(editor_->SpeedButton5, Qt::LeftButton);
    // The state during the send is checked right after the click, before qWaitFor lets the event
    // loop run again.
    EXPECT_TRUE(report_->isVisible());
    EXPECT_TRUE(report_->AnyJobVisible());
    EXPECT_FALSE(editor_->Panel1->isEnabled());
    editor_->close(); // refused while the job runs
    EXPECT_TRUE(editor_->isVisible());
    // The pointer is tested first, because a closed window can be hidden or already deleted when
    // the condition is next evaluated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor_ || !editor_->isVisible(); }, 30000));
    const auto mails = ReceivedMailsTo(to);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].data.find("Hello from the window"), std::string::npos);
    EXPECT_FALSE(report_->AnyJobVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !report_->isVisible(); }, 5000)); // closes after its delay
}

TEST_F(ComposeSendWindowTest, AFailedSendGivesTheWindowBackWithItsText) {
    const std::string refused = PeerRecipient("reject");
    editor_->ComboBox2->setCurrentText(QString::fromStdString(refused));
    QTest::mouseClick(editor_->SpeedButton5, Qt::LeftButton);
    // The send button is enabled again only when the window is given back, so it serves as the
    // sign that the job has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor_->SpeedButton5->isEnabled(); }, 30000));
    QTest::qWait(600); // past the close timer a success would have started
    ASSERT_TRUE(editor_);
    EXPECT_TRUE(editor_->isVisible());
    EXPECT_TRUE(editor_->Panel1->isEnabled());
    EXPECT_EQ(editor_->ComboBox2->currentText().toStdString(), refused);
    EXPECT_EQ(editor_->Edit4->text(), QStringLiteral("From the window"));
    ASSERT_FALSE(answers_->Requests().empty());
    // The server's reply code has to reach the user, not just a general failure text.
    const std::string shown = answers_->Requests().back().text.toStdString();
    EXPECT_NE(shown.find("550"), std::string::npos) << shown;
}

TEST_F(ComposeSendWindowTest, APartlyFailedSendKeepsOnlyTheAddressesNotReached) {
    // The refused address stands first in To, with an accepted one after it and another in Cc. The
    // refusal must not keep the mail from those two, and afterwards To holds only the refused
    // address and Cc is empty.
    const std::string refused = PeerRecipient("reject"), reached = PeerRecipient("reached"),
                      cc = PeerRecipient("cc"), fixed = PeerRecipient("fixed");
    editor_->ComboBox2->setCurrentText(QString::fromStdString(refused + "; " + reached));
    editor_->Edit2->setText(QString::fromStdString(cc));
    QTest::mouseClick(editor_->SpeedButton5, Qt::LeftButton);
    // While it sends, the mail can be neither changed nor stored.
    EXPECT_FALSE(editor_->SpeedButton3->isEnabled());
    EXPECT_FALSE(editor_->SpeedButton4->isEnabled());
    EXPECT_FALSE(editor_->Edit2->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor_->SpeedButton5->isEnabled(); }, 30000));
    EXPECT_TRUE(editor_->SpeedButton3->isEnabled());
    EXPECT_TRUE(editor_->Edit2->isEnabled());
    EXPECT_EQ(editor_->ComboBox2->currentText().toStdString(), refused);
    EXPECT_TRUE(editor_->Edit2->text().isEmpty());
    EXPECT_EQ(ReceivedMailsTo(reached).size(), 1u);
    EXPECT_EQ(ReceivedMailsTo(cc).size(), 1u);
    ASSERT_FALSE(answers_->Requests().empty());
    EXPECT_NE(answers_->Requests().back().text.toStdString().find(refused), std::string::npos);

    // Sent again with the address mended: only that one gets it.
    editor_->ComboBox2->setCurrentText(QString::fromStdString(fixed));
    QTest::mouseClick(editor_->SpeedButton5, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor_ || !editor_->isVisible(); }, 30000));
    EXPECT_EQ(ReceivedMailsTo(fixed).size(), 1u);
    // The counts must stay at one. A second send that still used the old recipients would bring
    // them to two.
    EXPECT_EQ(ReceivedMailsTo(reached).size(), 1u);
    EXPECT_EQ(ReceivedMailsTo(cc).size(), 1u);
}

TEST_F(ComposeSendWindowTest, SaveInDraftFilesAndCloses) {
    int refills = 0;
    // Counts how often the handler is told of a filed mail. One saved draft must report exactly
    // once.
    SetMailFiledHandler([&] { ++refills; });
    // Nothing is sent here, so the addresses need not exist at the peer. The record must keep them
    // as typed, separator included.
    editor_->ComboBox2->setCurrentText(QStringLiteral("a@x; b@x"));
    QTest::mouseClick(editor_->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor_ || !editor_->isVisible(); }, 5000));
    const auto records = test::IndexRecords();
    ASSERT_EQ(records.size(), 1u);
    // The draft goes below the folder named after the account chosen in the window, here "Work".
    EXPECT_EQ(records[0].Folder, "Work\\Drafts\\");
    EXPECT_EQ(records[0].ToAddress, "a@x; b@x");
    EXPECT_EQ(refills, 1); // the main window's list shows the new draft
    // The handler holds a reference to the local counter, so it must not outlive this test.
    SetMailFiledHandler({});
}

} // namespace
} // namespace zora
