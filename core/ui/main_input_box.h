#pragma once
// The input box of the main window: the caller sets the caption, the prompt
// in TntLabel1 and the field TntEdit1 (optionally masked), sets
// InputCancelled and shows the box modally; afterwards InputCancelled false
// means confirmed and TntEdit1 holds the answer.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm30 : public QDialog {
    Q_OBJECT
public:
    explicit TForm30(QWidget* parent = nullptr);

    QLabel* TntLabel1;
    QLineEdit* TntEdit1;
    QPushButton* TntBitBtn1; // "OK"
    QPushButton* TntButton1; // "Cancel"
    bool InputCancelled = true;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TForm30* Form30;

} // namespace zora
