#pragma once
// The new-mail ticker: a small window at the lower right of the screen above
// the others, the sender of the current entry in its upper line, the texts of
// the new entries moving through its lower line (the main window's marquee
// fills them).

#include <QWidget>

class QLabel;

namespace zora {

class TMInfo : public QWidget {
public:
    explicit TMInfo(QWidget* parent = nullptr);

    QLabel* Label4; // sender line
    QLabel* Label3; // moving line

    // Keeps the window inside the screen's work area on the right and at the bottom.
    void KeepInWorkArea();

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TMInfo* MInfo;

} // namespace zora
