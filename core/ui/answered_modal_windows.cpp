/*
 * Stands in for the person at the modal windows: the Answer methods append to one queue, and the
 * overrides take from its front through Take, which also records and logs the request. Answers
 * must be queued before the asking code runs, in the order in which it asks. An answer of another
 * kind at the front stays there and holds back those behind it. The overrides ignore the owner
 * window, and an unanswered request gets a fixed default instead of waiting.
 */
#include "core/ui/answered_modal_windows.h"

#include <QDialog>
#include <QLineEdit>
#include <QLoggingCategory>

namespace zora {

namespace {

Q_LOGGING_CATEGORY(lcModal, "zora.modal")

const char* KindName(ModalRequest::Kind kind) {
    switch (kind) {
    case ModalRequest::Kind::Message:
        return "message";
    case ModalRequest::Kind::Question:
        return "question";
    case ModalRequest::Kind::Dialog:
        return "dialog";
    case ModalRequest::Kind::File:
        return "file";
    case ModalRequest::Kind::Color:
        return "color";
    }
    return "";
}

} // namespace

void AnsweredModalWindows::AnswerMessage() {
    answers_.push_back({ModalRequest::Kind::Message, QuestionChoice::No, {}, {}, {}, {}});
}

void AnsweredModalWindows::AnswerQuestion(bool yes) {
    AnswerQuestion(yes ? QuestionChoice::Yes : QuestionChoice::No);
}

void AnsweredModalWindows::AnswerQuestion(QuestionChoice choice) {
    answers_.push_back({ModalRequest::Kind::Question, choice, {}, {}, {}, {}});
}

void AnsweredModalWindows::AnswerDialog(DialogAnswer answer) {
    answers_.push_back({ModalRequest::Kind::Dialog, QuestionChoice::No, std::move(answer), {}, {}, {}});
}

// Both file fields are filled, so the answer serves a chooser of one file and a chooser of
// several. The list is built first because `file` is moved from afterwards. Without a value the
// request counts as answered, with no file chosen.
void AnsweredModalWindows::AnswerFile(std::optional<QString> file) {
    QStringList files;
    if (file) files << *file;
    answers_.push_back({ModalRequest::Kind::File, QuestionChoice::No, {}, std::move(file), files, {}});
}

// A chooser of one file that meets this answer gets the first name of the list.
void AnsweredModalWindows::AnswerFiles(const QStringList& files) {
    std::optional<QString> first;
    if (!files.isEmpty()) first = files.front();
    answers_.push_back({ModalRequest::Kind::File, QuestionChoice::No, {}, first, files, {}});
}

void AnsweredModalWindows::AnswerColor(std::optional<QColor> color) {
    answers_.push_back({ModalRequest::Kind::Color, QuestionChoice::No, {}, {}, {}, color});
}

// Looks at the front of the queue alone. With a question answer waiting, a message request is
// recorded as unanswered and the question answer stays for a later question.
std::optional<AnsweredModalWindows::Answer>
AnsweredModalWindows::Take(ModalRequest::Kind kind, const QString& caption, const QString& text) {
    const bool answered = !answers_.empty() && answers_.front().kind == kind;
    requests_.push_back({kind, caption, text, answered});
    qCInfo(lcModal).noquote() << KindName(kind) << (answered ? "answered:" : "unanswered:") << caption << "|"
                              << text;
    if (!answered) return std::nullopt;
    // Moved out first, as pop_front destroys the element.
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void AnsweredModalWindows::Message(QWidget*, const QString& caption, const QString& text, MessageKind) {
    // The result is dropped, but the call still uses up a waiting message answer.
    Take(ModalRequest::Kind::Message, caption, text);
}

bool AnsweredModalWindows::Question(QWidget*, const QString& caption, const QString& text) {
    const auto answer = Take(ModalRequest::Kind::Question, caption, text);
    return answer && answer->choice == QuestionChoice::Yes;
}

QuestionChoice AnsweredModalWindows::QuestionWithCancel(QWidget*, const QString& caption,
                                                        const QString& text) {
    // Shares its kind with Question, so both draw on the same answers. Unanswered means No here,
    // not Cancel.
    const auto answer = Take(ModalRequest::Kind::Question, caption, text);
    return answer ? answer->choice : QuestionChoice::No;
}

// Rejected is set first, so it is the result unless the answer accepts the dialog or sets another.
// Accepting hides the dialog, so the visibility check below leaves that result alone and rejects
// just a dialog that is still open.
int AnsweredModalWindows::Exec(QDialog& dialog) {
    auto answer = Take(ModalRequest::Kind::Dialog, dialog.windowTitle(), dialog.objectName());
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // An empty std::function throws when called, hence the second test.
    if (answer && answer->dialog) answer->dialog(dialog);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

std::optional<QString> AnsweredModalWindows::ChooseOpenFile(QWidget*, const QString& caption,
                                                            const QString&) {
    auto answer = Take(ModalRequest::Kind::File, caption, QString());
    return answer ? answer->file : std::nullopt;
}

QStringList AnsweredModalWindows::ChooseOpenFiles(QWidget*, const QString& caption, const QString&) {
    auto answer = Take(ModalRequest::Kind::File, caption, QString());
    return answer ? answer->files : QStringList();
}

std::optional<QString> AnsweredModalWindows::ChooseSaveFile(QWidget*, const QString& caption,
                                                            const QString&) {
    auto answer = Take(ModalRequest::Kind::File, caption, QString());
    return answer ? answer->file : std::nullopt;
}

std::optional<QColor> AnsweredModalWindows::ChooseColor(QWidget*, const QColor&) {
    auto answer = Take(ModalRequest::Kind::Color, QStringLiteral("color"), QString());
    return answer ? answer->color : std::nullopt;
}

AnsweredModalWindows::DialogAnswer AcceptWithText(const QString& text) {
    // The text is captured by value because the answer runs later, when the caller's string may be
    // gone. A dialog without a line edit is accepted all the same.
    return [text](QDialog& dialog) {
        if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setText(text);
        dialog.accept();
    };
}

AnsweredModalWindows::DialogAnswer Cancel() {
    return [](QDialog& dialog) { dialog.reject(); };
}

} // namespace zora
