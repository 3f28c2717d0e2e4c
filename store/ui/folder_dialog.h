#pragma once
// The folder dialog: a new folder below a parent, or the settings of a
// folder (its age rules, its new-mail message, its counting and what its
// mails may open). Shown not modal; Save writes the folder settings and
// rebuilds the folder tree.

#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm7 : public QDialog {
public:
    explicit TForm7(QWidget* parent = nullptr);

    QComboBox* ComboBox1; // parent folder
    QLineEdit* Edit1;     // folder name
    QCheckBox* CheckBox2; // delete after days
    QLineEdit* Edit2;
    QCheckBox* CheckBox3; // move after days
    QLineEdit* Edit3;
    QComboBox* ComboBox2; // move target
    QCheckBox* CheckBox1; // no new-mail message
    QCheckBox* CheckBox4; // count all mails
    QCheckBox* CheckBox5; // allow attachments
    QCheckBox* CheckBox6; // allow links
    QPushButton* BitBtn1; // "Save"
    QPushButton* BitBtn2; // cancel

    // A new folder; below `parent` ("\" the root) when it is not empty.
    void ShowNewFolder(const std::string& parent);
    // The settings of the folder at `path` (ending in "\"; "\" the root).
    void ShowProperties(const std::string& path);
    void BitBtn1Click();

    // What the name field keeps of a typed name: no "\", "(" or ")".
    static QString StrippedName(QString name);

private:
    void FillFolderBoxes();
};

extern TForm7* Form7;

} // namespace zora
