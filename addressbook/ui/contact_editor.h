#pragma once
// The contact editor (TForm22): one contact's twelve fields, saved into the
// contact file at the place it was opened from, or appended when new.

#include "addressbook/contact_record.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm22 : public QDialog {
public:
    explicit TForm22(QWidget* parent = nullptr);

    QLineEdit *Edit9, *Edit8, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit1, *Edit2, *Edit11;
    QComboBox* ComboBox1; // title
    QComboBox* ComboBox2; // category
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10,
        *Label11, *Label12;
    QPushButton* BitBtn1; // "Save"
    QPushButton* BitBtn2; // close
    QPushButton* BitBtn3; // "New Contact"

    // The record's fields in the controls; its reserved bytes are kept for
    // the save.
    void ShowRecord(const ContactRecord& record);
    // The fields emptied for a new contact; the title too unless keepTitle.
    // The category stays.
    void ClearForNewContact(bool keepTitle);
    // The controls' texts as a record.
    ContactRecord EditedRecord() const;

    // The control of a field (the line edit of a drop-down).
    QLineEdit* FieldEdit(ContactField field) const;

    void BitBtn1Click();
    void BitBtn3Click();

private:
    ContactRecord opened_; // for its reserved bytes
};

extern TForm22* Form22;

// The editor made ready for a new contact of a mail's sender text: its bare
// address and the name between its first two double quotes, then shown
// without waiting.
void ShowContactEditorForSender(const std::string& senderUtf8);

} // namespace zora
