#pragma once
// The contact picker (TForm4): contacts ticked in a list, filtered by
// category, whose addresses go into an address field of the caller.

#include "addressbook/contact_record.h"

#include <string>
#include <vector>

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace zora {

class HeaderSorting;

class TForm4 : public QDialog {
public:
    explicit TForm4(QWidget* parent = nullptr);

    QTreeWidget* ListView1; // Name, eMail, Company, Categorie; with check boxes
    QComboBox* ComboBox2;   // the category filter
    QPushButton* BitBtn1;   // "OK"
    QPushButton* Button1;   // "New": the contacts window
    HeaderSorting* Sorting;

    // The rows of the records the filter lets through, sorted.
    void ShowContacts(const std::vector<ContactRecord>& records);
    void ComboBox2Change();
};

extern TForm4* Form4;

// The picker shown with nothing ticked; after OK, the address of every
// ticked contact in list order, each followed by "; ", for the caller to
// append to its field. A contact without an address adds nothing; Escape
// adds nothing.
std::string PickContactAddresses();

// A field's text with the picker's addresses after it; a text that does not
// end in a separator gets "; " first, so two addresses never run together.
QString AppendPickedAddresses(const QString& field);

} // namespace zora
