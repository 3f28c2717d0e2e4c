#pragma once
// The viewer window of a stored mail or a mail file. So far a shell: its controls come with the window
// itself.

#include "store/mail_records.h"

#include <QWidget>

namespace zora {

class TZViewer : public QWidget {
public:
    explicit TZViewer(QWidget* parent = nullptr);

    TMailFile ViewedMail; // the shown mail's header fields
    int SlotIndex = -1;   // its place in ViewerWindows
};

extern TZViewer* ZViewer;

} // namespace zora
