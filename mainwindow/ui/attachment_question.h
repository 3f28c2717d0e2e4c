#pragma once
// The attachment question (TForm13): the name and type of an attachment and
// the choice to save it, open it or do nothing. The caller sets TntLabel3,
// TntLabel4 and AttachmentChoice := -1, shows it modally and reads
// AttachmentChoice: 0 save, 1 open, -1 cancel. Escape closes it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zora {

class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);

    QLabel* TntLabel3;       // the file name
    QLabel* TntLabel4;       // its type
    QPushButton* TntBitBtn2; // "Save"
    QPushButton* TntBitBtn1; // "Open"
    QPushButton* TntBitBtn3; // "Cancel"
    int AttachmentChoice = -1;

private:
    void Choose(int choice);
};

extern TForm13* Form13;

} // namespace zora
