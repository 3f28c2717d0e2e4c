#pragma once
// The options dialog. So far it holds the page tree, the page control with
// the Language, Security, Attachments and Trusted addresses pages and the
// "Save and Close" button; its other pages come with the options themselves.

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace zora {

class RadioGroup;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;       // the page tree
    QStackedWidget* PageControl1; // the pages, tabs hidden
    QWidget* LanguagePage;
    RadioGroup* RadioGroup1; // one item per language file
    QWidget* SecurityPage;
    QWidget* AttachmentsPage;
    QListWidget* ListBox6; // the warn list (WarnExtensions)
    QWidget* TrustedPage;
    QListWidget* ListBox8; // the trusted senders (TrustedAddresses)
    QPushButton* BitBtn22; // "Save and Close"
    // "Default Mailaccount:", refilled with the account names; none until its page is built.
    QComboBox* ComboBox5 = nullptr;

    // The language list: the names of the files of "Languages/" (in the
    // folder ResourceFolder gives) without extension, sorted.
    void FillLanguageList();
    // Selects the item of the language name, or "English" when there is none;
    // a different item loads and applies that language.
    void SelectLanguage(const std::string& name);
    // The first start: modal on the Language page, the page tree hidden.
    void ShowFirstStart();
    // ListBox6 and ListBox8 show the lists loaded at login.
    void ShowListSettings();

private:
    void RadioGroup1Click(int index);
    void BitBtn22Click();
};

extern TForm2* Form2;

} // namespace zora
