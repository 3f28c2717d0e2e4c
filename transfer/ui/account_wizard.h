#pragma once
// The account wizard (TForm29, "Account-Wizard"): a new account in five
// steps, shown without being modal and always on top, also on the first
// start of a profile without accounts. Its pages' tabs are hidden; buttons
// move between them. What Finish makes of the controls is
// transfer/wizard_account.h.

#include "transfer/wizard_account.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace zora {

class RadioGroup;

class TForm29 : public QDialog {
    Q_OBJECT
public:
    explicit TForm29(QWidget* parent = nullptr);

    QStackedWidget* PageControl1;
    // Page 0 "Personal settings:"
    QLineEdit *TntEdit1, *TntEdit2;
    QPushButton* TntBitBtn1; // Next
    // Page 1 "Account settings:"
    QLineEdit* TntEdit3;
    QPushButton *TntBitBtn4, *TntBitBtn3; // Back, Next
    // Page 2 "Login:"
    QLineEdit *TntEdit5, *TntEdit6;
    QCheckBox* TntCheckBox1;
    QPushButton *TntBitBtn6, *TntBitBtn5;
    // Page 3 "Mail-Server:"
    RadioGroup* RadioGroup2;
    QLineEdit *Edit6, *Edit8, *Edit7, *Edit14, *Edit20;
    QComboBox *ComboBox8, *ComboBox1;
    QPushButton *TntBitBtn8, *TntBitBtn7;
    // Page 4 "Finally:"
    QCheckBox *TntCheckBox2, *TntCheckBox3;
    QPushButton *TntBitBtn10, *TntBitBtn9; // Back, Finish

    WizardForm FormValues() const;

    // The name page's Next: a name that can be an account's and is not one yet.
    void TntEdit3Change();
    // The password field follows "Save password".
    void TntCheckBox1Click();
    void RadioGroup2Click();
    void ComboBox8Click();
    void ComboBox1Click();
    // Stores the account, or says why not and keeps the contents.
    void TntBitBtn9Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* AddPage(const QString& caption, const char* name, const char* groupName);
    void Reset();

    QList<QWidget*> serverControls_; // hidden for WebDav
    QLabel* label20_;
};

extern TForm29* Form29;

} // namespace zora
