#pragma once
// The compose window. So far a shell: its controls come with the window itself.

#include "store/mail_records.h"

#include <QWidget>

namespace zora {

class TZEditor : public QWidget {
public:
    explicit TZEditor(QWidget* parent = nullptr);

    TMailFile AnsweredMail; // the mail answered or sent again; empty otherwise
    std::string ReplyToId;  // the Id of the mail answered
    bool SendAgain = false;
    int SlotIndex = -1; // its place in EditorWindows
};

extern TZEditor* ZEditor;

} // namespace zora
