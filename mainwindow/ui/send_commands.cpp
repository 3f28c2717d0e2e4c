// The main window's part in sending: the send-all button and the answer to
// read-receipt requests.

#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/log_window.h"
#include "mainwindow/ui/main_window.h"
#include "store/folder_tree.h"
#include "transfer/outbox_send.h"
#include "transfer/read_receipts.h"
#include "transfer/send_jobs.h"

#include <QToolButton>

namespace zora {

namespace {

// An index into MessageTexts, read when the receipt question is asked.
constexpr std::size_t kAskReceiptText = 24;

// A line of the sends in the log window at once: the session log reaches it
// otherwise only at the end of a mail check.
void AddSendLogLine(const std::string& line) {
    // The line goes into the session log first, so it is kept even while no log window exists to
    // take it.
    zora::AddLogLine(line);
    if (Form26 != nullptr) Form26->TakeSessionLog();
}

} // namespace

// The button is disabled before the run starts and enabled again on one of two paths: when
// RunEnded is called, or at once when StartSendAll returns false.
void TForm1::ToolButton8Click() {
    ToolButton8->setEnabled(false);
    OutboxRunWindow window;
    window.AddLogLine = AddSendLogLine;
    // A moved mail only updates the count; the message list itself is filled once, when the run
    // has ended.
    window.MailMoved = [this] { ShowRowCount(); };
    window.RunEnded = [this](int, int failed, const std::string& summary) {
        ToolButton8->setEnabled(true);
        FillMessageList(CurrentSettings()->CurrentFolder, "", false);
        ForgetPreviewOfGoneMail();
        // A failed rebuild is shown and goes no further, so the summary of failed mails below
        // still appears.
        try {
            zora::RebuildFolderTree();
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromStdString(e.what()));
        }
        // With failed at 0 the summary is dropped; with 2 failures one message tells of both.
        if (failed > 0)
            Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromStdString(summary),
                            MessageKind::Information);
    };
    if (!StartSendAll(std::move(window))) ToolButton8->setEnabled(true);
}

void TForm1::InstallSendingHandlers() {
    SetMailFiledHandler([this] { FillMessageList(CurrentSettings()->CurrentFolder, "", false); });
    SetSendLogHandler(AddSendLogLine);
    HandleReceiptRequest = [this](const MessageRowFields& mail) {
        AnswerReceiptRequest(
            mail,
            [this] {
                // Any result other than Yes and No, whatever way the question was closed, counts
                // as Cancel.
                switch (Modal().QuestionWithCancel(this, QString::fromStdString(QuestionCaption),
                                                   QString::fromStdString(MessageTexts[kAskReceiptText]))) {
                case QuestionChoice::Yes:
                    return ReceiptAnswer::Yes;
                case QuestionChoice::No:
                    return ReceiptAnswer::No;
                default:
                    return ReceiptAnswer::Cancel;
                }
            },
            [](const std::string& error) {
                // An empty error writes no line to the log.
                if (!error.empty()) AddSendLogLine("Read receipt not sent: " + error);
            });
    };
}

} // namespace zora
