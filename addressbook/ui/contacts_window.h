#pragma once
// The contacts window (TForm5): every contact of the profile in a sortable
// list, opened for a change, deleted, or written to; and the note of which
// contact the contact editor shows.

#include "addressbook/contact_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zora {

class HeaderSorting;

class TForm5 : public QDialog {
public:
    explicit TForm5(QWidget* parent = nullptr);

    QTreeWidget* ListView1; // Name, Mail, Phone, Mobile, Company, Categorie
    QMenu* PopupMenu1;
    QAction* Changecontacts1; // "Change contact"
    QAction* DeleteAccount1;  // "Delete Contact"
    QAction* eMail1;          // "eMail"
    QPushButton* BitBtn1;     // "New Contact"
    QPushButton* BitBtn2;     // close
    HeaderSorting* Sorting;

    // The contact the editor shows: its name when it was opened and its
    // place in the file; both empty for a new contact.
    std::string EditedContactName;
    std::optional<std::size_t> EditedContactPosition;

    // The rows of the records, sorted as the list is.
    void ShowContacts(const std::vector<ContactRecord>& records);

    void ListView1Click();
    void DeleteAccount1Click();
    void eMail1Click();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The one selected row, or nullptr.
    QTreeWidgetItem* SingleSelection() const;
};

extern TForm5* Form5;

// The place in the contact file of a row of the contacts window or the picker.
std::size_t ContactPositionOf(const QTreeWidgetItem& row);

} // namespace zora
