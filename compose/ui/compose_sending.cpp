// The compose window's Send, "Save in Draft" and "Save in to send": the
// window's texts collected once, then sent on a worker with a job in the
// send report, or filed at once. A failure gives the window back with its
// text; a success closes it.

#include "compose/charset_choice.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_surface.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "transfer/account_list.h"
#include "transfer/composed_mail_store.h"
#include "transfer/composed_send.h"
#include "transfer/send_jobs.h"

#include <optional>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zora {

namespace {

constexpr std::size_t kChooseAccountText = 3;
constexpr std::size_t kNoSubjectQuestion = 355;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// What sending and storing take from the window; nothing when a check
// stopped it (the user was told).
std::optional<ComposedMail> Collect(TZEditor& w) {
    if (!w.CheckAttachmentsAccessible()) return std::nullopt;
    TMailAccount account;
    GetAccountByName(Utf8(w.ComboBox1->currentText()), account);
    if (account.Name == NoAccountName) {
        Modal().Message(&w, QString::fromStdString(InfoCaption),
                        QString::fromStdString(MessageTexts[kChooseAccountText]), MessageKind::Information);
        return std::nullopt;
    }
    if (CurrentSettings()->AskBeforeSendingWithoutSubject && w.Edit4->text().isEmpty() &&
        !Modal().Question(&w, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(LanguageTexts[kNoSubjectQuestion])))
        return std::nullopt;
    ComposedMail c;
    try {
        c.Mail.HtmlBody.SetText(GetEditorHtml(w));
        StringList lines;
        std::string text;
        LoadEditorHtml(w, lines, text, true);
        c.Mail.TextBody = PlainTextForSending(text);
        c.Mail.CharsetMode = ChooseCharsetMode(w.Unicode1->isChecked(), w.HTML1->isChecked(), text);
    } catch (const std::exception& e) {
        Modal().Message(&w, QString::fromStdString(InfoCaption), QString::fromStdString(e.what()),
                        MessageKind::Error);
        return std::nullopt;
    }
    c.AccountName = account.Name;
    c.Mail.ToText = Utf8(w.ComboBox2->currentText());
    c.Mail.CcText = Utf8(w.Edit2->text());
    c.Mail.BccText = Utf8(w.Edit3->text());
    c.Mail.Subject = Utf8(w.Edit4->text());
    c.Mail.References = w.ReplyToId;
    for (const std::string& path : w.AttachmentPaths())
        c.Mail.AttachmentText += path + "; ";
    c.Mail.RelatedFiles = w.RelatedFiles;
    c.Mail.IsHtml = w.HTML1->isChecked();
    c.Mail.Priority = w.PriorityFromMenu();
    c.Mail.ZipAttachments = w.Zipattachments1->isChecked();
    c.Mail.WantReceipt = w.Readingconfirmation1->isChecked();
    c.SourceMail = w.AnsweredMail;
    c.SendAgain = w.SendAgain;
    return c;
}

// After a run that reached some of the To addresses, the window keeps only
// the others, and no CC or BCC (they rode with a copy that went out): a
// second Send reaches only those not reached yet. A mail sent again is gone
// from its folder by then.
std::string KeepOnlyFailedRecipients(TZEditor& w, const SendMThread& run) {
    if (run.RecipientList.Empty()) return {};
    std::string to;
    for (const std::string& address : run.FailedRecipients)
        to += (to.empty() ? "" : "; ") + address;
    w.ComboBox2->setCurrentText(QString::fromStdString(to));
    w.Edit2->clear();
    w.Edit3->clear();
    if (w.SendAgain) {
        w.SendAgain = false;
        w.AnsweredMail = TMailFile();
    }
    return "\n\nThe others got the mail; the window now holds only the addresses it did not reach.";
}

void Store(TZEditor& w, StoreTarget target) {
    std::optional<ComposedMail> composed = Collect(w);
    if (!composed) return;
    const std::string error = StoreComposedMail(*composed, target);
    if (!error.empty()) {
        Modal().Message(&w, QString::fromStdString(QuestionCaption), QString::fromStdString(error),
                        MessageKind::Error);
        return;
    }
    MailFiled();
    w.Timer1->start();
}

} // namespace

void TZEditor::StartSend() {
    std::optional<ComposedMail> composed = Collect(*this);
    if (!composed) return;
    SpeedButton5->setEnabled(false);
    EnableEditing(false);
    auto run = std::make_shared<SendMThread>();
    run->EditorIndex = SlotIndex;
    run->ReportJob =
        NewSendJob(composed->AccountName, composed->Mail.ToText, SlotIndex, composed->Mail.Subject);
    ReportJob = run->ReportJob;
    run->Composed = std::move(*composed);
    Sending = true;
    StartSendThread(run, [window = QPointer<TZEditor>(this)](SendMThread& done) {
        if (!window) return;
        window->Sending = false;
        if (done.Succeeded) {
            window->Timer1->start();
            return;
        }
        const std::string note = KeepOnlyFailedRecipients(*window, done);
        Modal().Message(window, QString::fromStdString(QuestionCaption),
                        QString::fromStdString(done.ErrorText + note), MessageKind::Error);
        window->Timer3->start();
    });
}

void TZEditor::EnableEditing(bool enabled) {
    Panel1->setEnabled(enabled);
    Panel4->setEnabled(enabled);
    ToolBar2->setEnabled(enabled);
    StandardToolBar->setEnabled(enabled);
    WebBrowser1->setEnabled(enabled);
    File1->setEnabled(enabled);
    Options1->setEnabled(enabled);
}

void TZEditor::SpeedButton3Click() {
    Store(*this, StoreTarget::Draft);
}

void TZEditor::SpeedButton4Click() {
    Store(*this, StoreTarget::ToSend);
}

} // namespace zora
