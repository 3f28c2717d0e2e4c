#pragma once
// The log window: the session log's lines, moved here at the end of each
// mail check.

#include <QDialog>

class QPlainTextEdit;

namespace zora {

class TForm26 : public QDialog {
public:
    explicit TForm26(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;

    // Appends the lines of SessionLog and empties it.
    void TakeSessionLog();
};

extern TForm26* Form26;

} // namespace zora
