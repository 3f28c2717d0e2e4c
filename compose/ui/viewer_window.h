#pragma once
// The viewer window of a stored mail or a mail file. So far a shell: its controls come with the window
// itself.

#include "store/mail_records.h"

#include <string>

#include <QWidget>

namespace zora {

class TZViewer : public QWidget {
public:
    explicit TZViewer(QWidget* parent = nullptr);

    TMailFile ViewedMail;      // the shown mail's header fields
    std::string ViewFile;      // the page or text file shown
    std::string OutsideFileId; // "ASDFASDF" for a message file, empty for a stored mail
    int SlotIndex = -1;        // its place in ViewerWindows
};

extern TZViewer* ZViewer;

} // namespace zora
