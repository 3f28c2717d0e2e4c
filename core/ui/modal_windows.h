#pragma once
// The one door through which every modal window of the program opens:
// message boxes, questions, file choosers and modal dialogs. For a person
// they are the real windows; a test or a run without a person puts answers
// in their place (core/ui/answered_modal_windows.h), so nothing ever waits
// for someone who is not there.

#include <memory>
#include <optional>

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace zora {

enum class MessageKind { Information, Error };

enum class QuestionChoice { Yes, No, Cancel };

class ModalWindows {
public:
    virtual ~ModalWindows() = default;

    // A box with one OK button.
    virtual void Message(QWidget* owner, const QString& caption, const QString& text, MessageKind kind) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool Question(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A box with Yes, No and Cancel.
    virtual QuestionChoice QuestionWithCancel(QWidget* owner, const QString& caption,
                                              const QString& text) = 0;
    // Shows the dialog modally and returns its result (QDialog::Accepted or
    // QDialog::Rejected).
    virtual int Exec(QDialog& dialog) = 0;
    // A file to open; nothing when cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* owner, const QString& caption,
                                                  const QString& filter) = 0;
    // Files to open, several at once; empty when cancelled.
    virtual QStringList ChooseOpenFiles(QWidget* owner, const QString& caption, const QString& filter) = 0;
    // A file to save into; nothing when cancelled.
    virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& caption,
                                                  const QString& filter) = 0;
    // A colour, starting from `initial`; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;
};

// The door in force: the real windows unless answers were put in.
ModalWindows& Modal();

// Puts another door in force and returns the previous one; nullptr puts the
// real windows back.
std::unique_ptr<ModalWindows> SetModalWindows(std::unique_ptr<ModalWindows> windows);

// A plain message box titled with the application's name.
void ShowMessage(const QString& text);
// A message box for an error that ended a step.
void ShowErrorMessage(const QString& text);

} // namespace zora
