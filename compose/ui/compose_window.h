#pragma once
// The compose window. So far a shell with its account box: its other controls
// come with the window itself.

#include "store/mail_records.h"

#include <QWidget>

class QComboBox;

namespace zora {

class TZEditor : public QWidget {
public:
    explicit TZEditor(QWidget* parent = nullptr);

    QComboBox* ComboBox1; // the account the mail goes out from

    TMailFile AnsweredMail; // the mail answered or sent again; empty otherwise
    std::string ReplyToId;  // the Id of the mail answered
    bool SendAgain = false;
    int SlotIndex = -1; // its place in EditorWindows
};

extern TZEditor* ZEditor;

} // namespace zora
