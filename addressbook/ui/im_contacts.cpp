/*
 * Loads a CSV file into table_ and hands its records to the contact import once the user has given
 * each contact field a column number. OpenCsvFile fills the table, the column list and the boxes;
 * Button2Click later reads the boxes back and maps the same table. The label table, ComboBoxes,
 * FieldLabels and the mapping array share one index, so their order must change together. Button2
 * is disabled until a file has been parsed, so the mapping step has a table to work on.
 */
#include "addressbook/ui/im_contacts.h"

#include "addressbook/contact_import.h"
#include "addressbook/ui/contact_imports.h"
#include "core/file_helpers.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

// Null until Program::CreateWindows makes the window, and null again once it is destroyed.
TIMContacts* IMContacts = nullptr;

namespace {

// The labels of the mapping boxes, in their order, with their names.
constexpr std::pair<const char*, const char*> kBoxLabels[] = {
    {"Label9", "Name:"},          {"Label8", "Mail- Address:"}, {"Label2", "Company:"},
    {"Label10", "Title:"},        {"Label3", "Address:"},       {"Label4", "City:"},
    {"Label5", "Zipcode:"},       {"Label6", "Country:"},       {"Label7", "Phone-Number:"},
    {"Label11", "Mobil-Number:"}, {"Label13", "Note:"},         {"Label12", "Categorie:"},
};

} // namespace

TIMContacts::TIMContacts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IMContacts"));
    setWindowTitle(QStringLiteral("Import contacts"));
    resize(720, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = Named(new QLineEdit(QStringLiteral(";"), this), "Edit1");
    Edit1->setMaxLength(1);
    Edit1->setFixedWidth(40);
    Button1 = Named(new QPushButton(QStringLiteral("Open CSV-File"), this), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("Start Import"), this), "Button2");
    Button2->setEnabled(false);
    top->addWidget(Edit1);
    top->addWidget(Button1);
    top->addStretch();
    top->addWidget(Button2);
    layout->addLayout(top);
    Label1 =
        Named(new QLabel(QStringLiteral("Please enter for each type the number of the comparably type in box "
                                        "on the left"),
                         this),
              "Label1");
    Label14 =
        Named(new QLabel(QStringLiteral("side. If there is no equal item enter 'Nil'."), this), "Label14");
    layout->addWidget(Label1);
    layout->addWidget(Label14);
    auto* body = new QHBoxLayout;
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    body->addWidget(ListBox1, 1);
    auto* grid = new QGridLayout;
    // The index i joins a label, its box and its place in the mapping that Button2Click builds.
    // Object names count from 1, so index 0 becomes ComboBox1.
    for (std::size_t i = 0; i < ComboBoxes.size(); ++i) {
        FieldLabels[i] =
            Named(new QLabel(QString::fromLatin1(kBoxLabels[i].second), this), kBoxLabels[i].first);
        ComboBoxes[i] = new QComboBox(this);
        ComboBoxes[i]->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        ComboBoxes[i]->setEditable(true);
        FieldLabels[i]->setBuddy(ComboBoxes[i]);
        grid->addWidget(FieldLabels[i], static_cast<int>(i), 0);
        grid->addWidget(ComboBoxes[i], static_cast<int>(i), 1);
    }
    body->addLayout(grid);
    layout->addLayout(body, 1);
    connect(Button1, &QPushButton::clicked, this, &TIMContacts::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TIMContacts::Button2Click);
}

void TIMContacts::Button1Click() {
    if (const std::optional<QString> file =
            Modal().ChooseOpenFile(this, QStringLiteral("Open CSV-File"), QStringLiteral("csv (*.csv)")))
        OpenCsvFile(*file);
}

void TIMContacts::OpenCsvFile(const QString& path) {
    // An emptied separator box falls back to ";", the value the box starts with.
    const char separator = Edit1->text().isEmpty() ? ';' : Edit1->text().front().toLatin1();
    try {
        // The assignment happens only after both reading and parsing succeed. On a failure the
        // earlier table, list and mapping stay together as they were.
        table_ = ParseCsv(ReadFileToString(path.toStdString()), separator);
    } catch (const std::exception& e) {
        Modal().Message(this, windowTitle(), QString::fromStdString(e.what()), MessageKind::Error);
        return;
    }
    ListBox1->clear();
    QStringList numbers;
    for (std::size_t i = 0; i < table_.FieldNames.size(); ++i) {
        // A file may have field names but no records, or a first record shorter than the names;
        // the missing value is then shown as empty. With three names and a first record of two
        // values, the third row ends after its name.
        const std::string first =
            !table_.Records.empty() && i < table_.Records.front().size() ? table_.Records.front()[i] : "";
        // Name and value go into one arg call, which fills both places at once. With separate
        // calls, a field name containing "%3" would be taken for a placeholder.
        ListBox1->addItem(
            QStringLiteral("%1: %2: %3")
                .arg(i + 1)
                .arg(QString::fromStdString(table_.FieldNames[i]), QString::fromStdString(first)));
        // Columns are numbered from 1, as in the list rows, so two columns offer "1", "2" and then
        // the entry for no field.
        numbers << QString::number(i + 1);
    }
    numbers << QString::fromLatin1(kNoCsvField);
    // Each newly opened file resets all mappings, because the old numbers refer to the columns of
    // the previous file.
    for (QComboBox* box : ComboBoxes) {
        box->clear();
        box->addItems(numbers);
        box->setCurrentText(QString::fromLatin1(kNoCsvField));
    }
    Button2->setEnabled(true);
}

// The boxes are editable, so their text is read rather than the chosen index, and typed numbers
// count too. MapCsvRecords gets the label texts alongside, in the same order as the mapping. When
// it throws a ContactImportError, ImportContacts is not reached and the dialog stays open for a
// correction.
void TIMContacts::Button2Click() {
    std::array<std::string, kContactFieldCount> mapping, labels;
    for (std::size_t i = 0; i < ComboBoxes.size(); ++i) {
        mapping[i] = ComboBoxes[i]->currentText().trimmed().toStdString();
        labels[i] = FieldLabels[i]->text().toStdString();
    }
    std::vector<ContactRecord> contacts;
    try {
        contacts = MapCsvRecords(table_, mapping, labels);
    } catch (const ContactImportError& e) {
        Modal().Message(this, windowTitle(), QString::fromStdString(e.what()), MessageKind::Error);
        return;
    }
    ImportContacts(this, contacts, true);
}

} // namespace zora
