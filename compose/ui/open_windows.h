#pragma once
// The open compose and viewer windows, and how a new one gets its window: a
// closed window is only hidden and its slot is taken again. Main thread only.

#include "compose/answer_page.h"
#include "store/mail_records.h"

#include <cstddef>
#include <string>
#include <vector>

#include <QPointer>

class QWidget;

namespace zora {

class TZEditor;
class TZViewer;

// The size of every new compose and viewer window.
extern int EditorWidth;
extern int EditorHeight;

// Slots in order of opening; a slot whose window is gone or hidden is free.
// The last entry is a spare, never in use: the arrays grow by two entries.
extern std::vector<QPointer<TZEditor>> EditorWindows;
extern std::vector<QPointer<TZViewer>> ViewerWindows;

// The fields that find a stored mail in the message index.
struct StoredMailKey {
    std::string Id;
    std::string DateText; // the index's date line
    std::string From;
    std::string Subject;
    std::string ToAddress;
};

// Opens a compose window owned by `owner`: a new mail for New, else an
// answer, forward or copy of the stored mail of `key`, filled from the
// built-in template of the mode or the user template of that name. A mail
// that is no longer in the index, or whose stored copy cannot be read, opens
// nothing (nullptr) and says so. A hidden compose window's slot is taken by
// a new window.
TZEditor* OpenAnswerEditor(const StoredMailKey& key, AnswerMode mode, QWidget* owner,
                           const std::string& templateName = {});

// Resets a compose window before it is filled: the menu switches from the
// options, the fields and lists emptied, the slot noted.
void InitEditorWindow(TZEditor& editor, int slot);

// A compose window for a new mail: recipient, subject and either a body
// (plain text, the template unused) or attachments (paths separated by ";",
// only existing files taken); the account, when empty, is DefaultAccountName.
TZEditor* OpenNewMailEditor(const std::string& accountName, const std::string& to, const std::string& subject,
                            const std::string& body, const std::string& attachmentFiles, QWidget* owner);

// Refills the account box of the compose window in that slot with the
// account names, sorted; nothing for a free slot.
void FillEditorAccountCombo(std::size_t editorIndex);

// The first hidden viewer, reused as it is, or a new one owned by `owner`.
TZViewer* TakeViewerSlot(QWidget* owner);

// A message file (".eml") in a viewer: its view file is written into the
// profile's "temp" folder (with its attachments) and the viewer shows it.
// A file that does not exist, or cannot be read, opens nothing (nullptr)
// and says so.
TZViewer* OpenMailViewer(const std::string& emlPath, QWidget* owner);

// An attachment written to a file, opened as a person expects: a ".eml" in a
// viewer window, any other file in the desktop's program for its type, never
// as a program of its own (its execute bits go first, whatever the mail's
// part said). A file that no program opens is told in a box of `owner`.
void OpenAttachmentFile(const std::string& path, QWidget* owner);

} // namespace zora
