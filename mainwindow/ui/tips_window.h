#pragma once
// The tips of the day: "Next tip" shows a tip chosen at random and takes it
// out of the list, so that each is shown once a session; "Close" saves the
// settings, which hold "Show again?".

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace zora {

class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);

    QTextEdit* Memo1;
    QPushButton* BitBtn2; // "Next tip"
    QPushButton* BitBtn1; // "Close"
    QCheckBox* CheckBox1; // "Show again?": ShowTipsAtStart

    void BitBtn2Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TForm21* Form21;

} // namespace zora
