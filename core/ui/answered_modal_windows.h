#pragma once
// Modal windows answered without a person: each request takes the next
// waiting answer of its kind, in the order the answers were given, and is
// written down. A request with no answer of its kind next in line gets the
// cautious default (OK, No, dialog cancelled, no file) and is marked
// unanswered, so a run without a person always goes on.

#include "core/ui/modal_windows.h"

#include <deque>
#include <functional>
#include <vector>

#include <QString>

namespace zora {

struct ModalRequest {
    enum class Kind { Message, Question, Dialog, File, Color };
    Kind kind;
    QString caption; // the box's caption, the dialog's title
    QString text;    // the box's text, the dialog's object name
    bool answered;
};

class AnsweredModalWindows : public ModalWindows {
public:
    // Drives a dialog that is shown (not modal) while the answer runs; a
    // dialog still open afterwards is cancelled.
    using DialogAnswer = std::function<void(QDialog&)>;

    void AnswerMessage();
    void AnswerQuestion(bool yes);
    // Answers a question with Yes, No and Cancel; a Yes or No answer given
    // by AnswerQuestion answers one too.
    void AnswerQuestion(QuestionChoice choice);
    void AnswerDialog(DialogAnswer answer);
    // Answers a file chooser; several files answer a chooser of several.
    void AnswerFile(std::optional<QString> file);
    void AnswerFiles(const QStringList& files);
    void AnswerColor(std::optional<QColor> color);

    const std::vector<ModalRequest>& Requests() const { return requests_; }
    // Answers not taken yet.
    std::size_t Waiting() const { return answers_.size(); }

    void Message(QWidget* owner, const QString& caption, const QString& text, MessageKind kind) override;
    bool Question(QWidget* owner, const QString& caption, const QString& text) override;
    QuestionChoice QuestionWithCancel(QWidget* owner, const QString& caption, const QString& text) override;
    int Exec(QDialog& dialog) override;
    std::optional<QString> ChooseOpenFile(QWidget* owner, const QString& caption,
                                          const QString& filter) override;
    QStringList ChooseOpenFiles(QWidget* owner, const QString& caption, const QString& filter) override;
    std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& caption,
                                          const QString& filter) override;
    std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;

private:
    struct Answer {
        ModalRequest::Kind kind;
        QuestionChoice choice = QuestionChoice::No;
        DialogAnswer dialog;
        std::optional<QString> file;
        QStringList files;
        std::optional<QColor> color;
    };
    // The next answer when it is of this kind.
    std::optional<Answer> Take(ModalRequest::Kind kind, const QString& caption, const QString& text);

    std::deque<Answer> answers_;
    std::vector<ModalRequest> requests_;
};

// A dialog answer that puts the text into the dialog's first line edit and
// accepts the dialog.
AnsweredModalWindows::DialogAnswer AcceptWithText(const QString& text);
// A dialog answer that cancels the dialog.
AnsweredModalWindows::DialogAnswer Cancel();

} // namespace zora
