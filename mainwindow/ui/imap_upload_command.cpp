// The main window's "Upload on imap-server": the selected mails appended to
// a mailbox of an IMAP account, on a worker with a connection of its own.

#include "core/language_texts.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/main_window.h"
#include "transfer/account_list.h"
#include "transfer/send_jobs.h"
#include "transfer/transfer_globals.h"
#include "transfer/upload_to_imap.h"

#include <QAction>
#include <QPointer>

namespace zora {

namespace {

constexpr std::size_t kMailMovesText = 34;

} // namespace

void TForm1::Uploadonimapserver1Click(QAction* item) {
    const QStringList target = item != nullptr ? item->data().toStringList() : QStringList();
    if (target.size() != 2) return;
    // The check's own sync may be changing the same mailboxes. The auto-check
    // countdown goes on: the upload shares no connection with a check.
    if (CheckRunning) {
        Modal().Message(this, QString::fromStdString(InfoCaption),
                        QString::fromStdString(MessageTexts[kMailMovesText]), MessageKind::Information);
        return;
    }
    auto run = std::make_shared<ImapUploadRun>();
    run->Rows = SelectedRows();
    if (run->Rows.empty()) return;
    GetAccountByName(target[0].toStdString(), run->Account);
    run->Mailbox = target[1].toStdString();
    run->Login = ImapAccountLoginNow(run->Account, passwordPrompt_);
    run->ReportJob = NewSendJob(run->Account.Name, UploadStatus(run->Mailbox), -1, run->Rows.front().Subject);
    StartImapUpload(run, [window = QPointer<TForm1>(this)](const ImapUploadRun& done) {
        const std::string report = ImapUploadReport(done);
        if (done.End == ImapUploadEnd::Finished)
            AddLogLine("Uploaded " + std::to_string(done.Uploaded) + " of " +
                       std::to_string(done.Rows.size()) + " mails to \"" + done.Mailbox + "\" (" +
                       done.Account.Name + ")");
        else
            AddLogLine(report + ": " + done.Account.Name + ", " + done.Mailbox);
        for (const std::string& line : done.NotUploaded)
            AddLogLine("Not uploaded: " + line);
        if (!report.empty() && window != nullptr)
            Modal().Message(window, QString::fromStdString(InfoCaption), QString::fromStdString(report),
                            MessageKind::Error);
    });
}

} // namespace zora
