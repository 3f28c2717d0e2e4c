#pragma once
// The about box: the product name and version, the credits scrolling in a
// text panel, the maker's web address (a setting of the installation).
// Creating it at start-up runs the second start-up stage.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zora {

class TTextPanel;

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);

    QLabel* Label5;         // the product name and version
    TTextPanel* TextPanel1; // the credits
    QLabel* Label2;         // the maker's web address: a click opens it
    QPushButton* BitBtn1;   // "OK"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString makerPage_;
};

extern TInfoForm* InfoForm;

} // namespace zora
