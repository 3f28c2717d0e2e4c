#pragma once
// The about box. Creating it at start-up runs the second start-up stage.
// So far a shell with its title and "OK".

#include <QDialog>

class QLabel;
class QPushButton;

namespace zora {

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);

    QLabel* Label5;       // the product name and version
    QPushButton* BitBtn1; // "OK"
};

extern TInfoForm* InfoForm;

} // namespace zora
