/*
 * Lets the user tick contacts and turns the ticks into text for an address field. ShowContacts
 * builds the rows and stores the bare address in each, and PickContactAddresses runs the dialog
 * and collects the ticked ones. Changing the filter reads the contact file again and rebuilds the
 * rows. Ticks live in the rows alone, so a rebuild loses them.
 */
#include "addressbook/ui/contact_picker.h"

#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contacts_window.h"
#include "core/address_helpers.h"
#include "core/ui/header_sorting.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm4* Form4 = nullptr;

namespace {

// Stored on column 0 beside the visible texts; the result is built from this value, not from the
// eMail column.
constexpr int kAddressRole = Qt::UserRole;
const QString kAllCategories = QStringLiteral("All");

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Contacts"));
    resize(520, 380);
    auto* layout = new QVBoxLayout(this);
    ComboBox2 = Named(new QComboBox(this), "ComboBox2");
    // A category outside the list can be typed as well, and each change of the text runs the
    // filter again.
    ComboBox2->setEditable(true);
    ComboBox2->addItems({kAllCategories, QStringLiteral("Business"), QStringLiteral("Private")});
    // Set before the signal is connected below, so building the window does not read the contact
    // file.
    ComboBox2->setCurrentText(kAllCategories);
    layout->addWidget(ComboBox2);
    ListView1 = Named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("eMail"), QStringLiteral("Company"),
                                QStringLiteral("Categorie")});
    ListView1->setColumnWidth(0, 130);
    ListView1->setColumnWidth(1, 100);
    Sorting = new HeaderSorting(ListView1);
    layout->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton(QStringLiteral("New"), this), "Button1");
    BitBtn1 = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    Button1->setAutoDefault(false);
    BitBtn1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Closes like OK and does not tick the row, so a double-clicked contact counts only if its box
    // is ticked.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Form5 is looked up at the click, so that window may be created after this one. A change made
    // there refreshes this list and so clears its ticks.
    connect(Button1, &QPushButton::clicked, this, [] { Modal().Exec(*Form5); });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TForm4::ComboBox2Change);
}

void TForm4::ShowContacts(const std::vector<ContactRecord>& records) {
    const QString filter = ComboBox2->currentText();
    ListView1->clear();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ContactRecord& r = records[i];
        const QString category = QString::fromStdString(ContactFieldText(r, ContactField::Categorie));
        // The match is exact and minds letter case: while "Private" is being typed, "Priv" shows
        // only contacts whose category is just that.
        if (filter != kAllCategories && category != filter) continue;
        auto* row = new SortedRow(ListView1);
        row->setText(0, QString::fromStdString(ContactFieldText(r, ContactField::Name)));
        row->setText(1, QString::fromStdString(ContactFieldText(r, ContactField::Mail)));
        row->setText(2, QString::fromStdString(ContactFieldText(r, ContactField::Company)));
        row->setText(3, category);
        // The address of this very record: two contacts of one name keep theirs.
        row->setData(0, kAddressRole,
                     QString::fromStdString(
                         ExtractAddress(AddressOfFromField(ContactFieldText(r, ContactField::Mail)))));
        // Qt draws a check box only for an item that has a check state, so this also makes the box
        // appear.
        row->setCheckState(0, Qt::Unchecked);
    }
    Sorting->Sort();
}

void TForm4::ComboBox2Change() {
    try {
        // ReadAll throws before ShowContacts is entered, so after an error the old rows stay in
        // place.
        ShowContacts(ContactFile.ReadAll());
    } catch (const std::exception& e) {
        ShowContactFileError(this, e);
    }
}

// Needs Form4 to exist. The filter keeps its last setting, so contacts it hides are not offered
// and cannot end up in the result.
std::string PickContactAddresses() {
    RefreshContactList();
    QTreeWidget* list = Form4->ListView1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    if (Modal().Exec(*Form4) != QDialog::Accepted) return {};
    std::string text;
    // The rows are fetched afresh here because those seen before Exec may have been replaced while
    // the dialog was open.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const std::string address = row->data(0, kAddressRole).toString().toStdString();
        if (row->checkState(0) == Qt::Checked && !address.empty()) text += address + "; ";
    }
    return text;
}

// With "b; " picked, "a" becomes "a; b; ", while "a; " needs no further separator and gives the
// same. An empty field becomes "b; ".
QString AppendPickedAddresses(const QString& field) {
    const std::string picked = PickContactAddresses();
    if (picked.empty()) return field;
    // Trimmed for the test alone, so a separator followed by spaces is recognised; the field
    // itself is returned with its spaces.
    const QString kept = field.trimmed();
    const bool separated = kept.isEmpty() || kept.endsWith(u';') || kept.endsWith(u',');
    return field + (separated ? QString() : QStringLiteral("; ")) + QString::fromStdString(picked);
}

} // namespace zora
