#pragma once
// The message source window: a stored mail's text as it is kept, read-only.

#include <string>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zora {

class TForm23 : public QDialog {
public:
    explicit TForm23(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1; // "Close"

    // The caption (UTF-8) and the mail's text (bytes shown as Latin-1 where
    // they are not UTF-8, so that nothing is hidden).
    void ShowSource(const std::string& subject, const std::string& text);
};

extern TForm23* Form23;

} // namespace zora
