/*
 * Lists the contacts and starts the actions on them: change, delete, write a mail, add. Each row
 * remembers its contact's place in the contact file, and that place together with the name
 * identifies the contact. The list may be older than the file, so opening a contact reads the file
 * again and compares both first. EditedContactName and EditedContactPosition pass the choice on to
 * the contact editor, whose Save uses them. They must be set before the editor is shown.
 */
#include "addressbook/ui/contacts_window.h"

#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_lists.h"
#include "core/language_texts.h"
#include "core/ui/header_sorting.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm5* Form5 = nullptr;

namespace {

// Kept on column 0, where sorting moves it along with its row.
constexpr int kPositionRole = Qt::UserRole;
constexpr std::size_t kDeleteQuestionEntry = 616;

} // namespace

// Reads back the number that TForm5::ShowContacts stored in the row.
std::size_t ContactPositionOf(const QTreeWidgetItem& row) {
    return row.data(0, kPositionRole).value<qulonglong>();
}

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Contacts"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    ListView1 = Named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("eMail"),
                                QStringLiteral("Phone-Number"), QStringLiteral("Mobil-Number"),
                                QStringLiteral("Company"), QStringLiteral("Categorie")});
    for (const auto& [column, width] : {std::pair{0, 150}, {1, 150}, {2, 100}, {3, 100}, {4, 100}, {5, 120}})
        ListView1->setColumnWidth(column, width);
    Sorting = new HeaderSorting(ListView1);
    layout->addWidget(ListView1, 1);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Changecontacts1 = Named(PopupMenu1->addAction(QStringLiteral("Change contact")), "Changecontacts1");
    DeleteAccount1 = Named(PopupMenu1->addAction(QStringLiteral("Delete Contact")), "DeleteAccount1");
    eMail1 = Named(PopupMenu1->addAction(QStringLiteral("eMail")), "eMail1");
    // Without this policy the list does not emit customContextMenuRequested, and the menu would
    // not open.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives the point relative to the viewport, so it is the viewport that
    // maps it to the screen.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(Changecontacts1, &QAction::triggered, this, &TForm5::ListView1Click);
    connect(DeleteAccount1, &QAction::triggered, this, &TForm5::DeleteAccount1Click);
    connect(eMail1, &QAction::triggered, this, &TForm5::eMail1Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TForm5::ListView1Click);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = Named(new QPushButton(QStringLiteral("New Contact"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("&Close"), this), "BitBtn2");
    BitBtn1->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes the records of the whole file in file order, because the index becomes the stored
// position. A contact read third keeps position 2 even when sorting puts its row at the top.
void TForm5::ShowContacts(const std::vector<ContactRecord>& records) {
    ListView1->clear();
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto* row = new SortedRow(ListView1);
        const ContactRecord& r = records[i];
        int column = 0;
        for (const ContactField field :
             {ContactField::Name, ContactField::Mail, ContactField::Phone, ContactField::Mobile,
              ContactField::Company, ContactField::Categorie})
            row->setText(column++, QString::fromStdString(ContactFieldText(r, field)));
        row->setData(0, kPositionRole, static_cast<qulonglong>(i));
    }
    Sorting->Sort();
}

// With several rows selected this is nullptr as well, so deleting and mailing do nothing then.
QTreeWidgetItem* TForm5::SingleSelection() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void TForm5::ListView1Click() {
    QTreeWidgetItem* row = ListView1->currentItem();
    // The current row can stay current after it is deselected, so being current is not enough to
    // open it.
    if (row == nullptr || !row->isSelected()) return;
    // The row holds six texts, while the editor needs the full record with its reserved bytes.
    std::vector<ContactRecord> records;
    try {
        records = ContactFile.ReadAll();
    } catch (const std::exception& e) {
        ShowContactFileError(this, e);
        return;
    }
    const std::size_t position = ContactPositionOf(*row);
    const std::string name = row->text(0).toStdString();
    // The range test has to come first, since it guards the indexing after it. With 3 records
    // left, a row that remembers position 3 stops there.
    if (position >= records.size() || ContactFieldText(records[position], ContactField::Name) != name) {
        RefreshContactList(); // the file changed since the list was filled
        return;
    }
    // Set before Exec, because Save runs while the editor is open and reads both.
    EditedContactName = name;
    EditedContactPosition = position;
    Form22->ShowRecord(records[position]);
    Modal().Exec(*Form22);
}

void TForm5::DeleteAccount1Click() {
    QTreeWidgetItem* row = SingleSelection();
    if (row == nullptr) return;
    // The name is added to the question so the user sees which contact is meant.
    if (!Modal().Question(this, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(LanguageTexts[kDeleteQuestionEntry]) + row->text(0)))
        return;
    try {
        DeleteContactAt(ContactPositionOf(*row), row->text(0).toStdString());
    } catch (const std::exception& e) {
        ShowContactFileError(this, e);
    }
    // Runs after success and failure alike. It deletes the old rows, so the row pointer must not
    // be used from here on.
    RefreshContactList();
}

void TForm5::eMail1Click() {
    QTreeWidgetItem* row = SingleSelection();
    // Calling an empty std::function throws, so the menu entry does nothing until the main window
    // has set WriteMailTo.
    if (row == nullptr || !WriteMailTo) return;
    WriteMailTo(row->text(1).toStdString());
}

void TForm5::BitBtn1Click() {
    EditedContactName.clear();
    EditedContactPosition.reset();
    // Keeps the title from the last use, unlike the editor's own "New Contact" button, which
    // empties it.
    Form22->ClearForNewContact(true);
    Modal().Exec(*Form22);
}

void TForm5::keyPressEvent(QKeyEvent* event) {
    // Limited to the list having the focus, so the key does not delete a contact while a button is
    // focused. Other keys go on to QDialog, which closes the window on Escape.
    if (event->key() == Qt::Key_Delete && ListView1->hasFocus()) {
        DeleteAccount1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zora
