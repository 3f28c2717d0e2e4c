// The accounts dialog's pages as they are built, and how their widgets are
// copied into the dialog's form and back.

#include "core/string_list.h"
#include "core/ui/radio_group.h"
#include "transfer/ui/account_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zora {

namespace {

// Returns the widget with its own static type, so creating, naming and assigning fit in one
// expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    return Named(new QLineEdit(parent), name);
}

QCheckBox* Check(const QString& caption, QWidget* parent, const char* name) {
    return Named(new QCheckBox(caption, parent), name);
}

QLabel* Label(const QString& caption, QWidget* parent, const char* name) {
    return Named(new QLabel(caption, parent), name);
}

QComboBox* FolderBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    // Editable, so a path that is not in the list can be typed. NoInsert keeps Enter from adding
    // the typed text to the list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The position of an item is its value: the form stores currentIndex(), and ConnectDialogImap
// hands that number on as the SSL mode. Reordering kSecurityItems would therefore change what a
// stored number selects.
QComboBox* SecurityBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    for (const char* item : kSecurityItems)
        box->addItem(QString::fromLatin1(item));
    return box;
}

// Tabs appear in the order in which the pages are built, because each call appends its page.
QWidget* Page(QTabWidget* pages, const QString& caption, const char* name) {
    auto* page = Named(new QWidget(pages), name);
    pages->addTab(page, caption);
    return page;
}

// A row of widgets side by side.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    // The layout has no parent yet; the addLayout call that receives it takes ownership. The
    // stretch at the end keeps the widgets together on the left instead of spreading them over the
    // row.
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

void AddAll(QVBoxLayout* layout, std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
        layout->addWidget(w);
}

// The two Text overloads are inverses, chosen by argument type, and both use UTF-8. The table
// loops can so write Text(...) in either direction.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(const QString& text) {
    return text.toStdString();
}

// Which widget shows which member of the form.
template <typename W, typename V>
struct Binding {
    // Pointers to members name a field without naming a window, which lets the tables be
    // constants. They are applied to an object, as in this->*b.widget for the control and
    // form.*b.value for the value.
    W* TForm28::*widget;
    V AccountForm::*value;
};

// FormValues and ShowFormValues both walk these tables, so a control entered here is copied in
// both directions, and one left out is copied in neither. Numbers such as the port in Edit8 stay
// text here and are parsed by whoever needs them.
constexpr Binding<QLineEdit, std::string> kEdits[] = {
    {&TForm28::Edit5, &AccountForm::Edit5},       {&TForm28::Edit1, &AccountForm::Edit1},
    {&TForm28::Edit2, &AccountForm::Edit2},       {&TForm28::TntEdit1, &AccountForm::TntEdit1},
    {&TForm28::TntEdit2, &AccountForm::TntEdit2}, {&TForm28::Edit15, &AccountForm::Edit15},
    {&TForm28::Edit3, &AccountForm::Edit3},       {&TForm28::Edit4, &AccountForm::Edit4},
    {&TForm28::Edit12, &AccountForm::Edit12},     {&TForm28::Edit13, &AccountForm::Edit13},
    {&TForm28::Edit6, &AccountForm::Edit6},       {&TForm28::Edit20, &AccountForm::Edit20},
    {&TForm28::Edit8, &AccountForm::Edit8},       {&TForm28::Edit7, &AccountForm::Edit7},
    {&TForm28::Edit14, &AccountForm::Edit14},     {&TForm28::Edit9, &AccountForm::Edit9},
};

// The order of the entries is the order in which ShowFormValues sets the boxes; each entry is
// otherwise independent of the others.
constexpr Binding<QCheckBox, bool> kChecks[] = {
    {&TForm28::CheckBox12, &AccountForm::CheckBox12},
    {&TForm28::TntCheckBox2, &AccountForm::TntCheckBox2},
    {&TForm28::CheckBox15, &AccountForm::CheckBox15},
    {&TForm28::CheckBox5, &AccountForm::CheckBox5},
    {&TForm28::CheckBox23, &AccountForm::CheckBox23},
    {&TForm28::CheckBox7, &AccountForm::CheckBox7},
    {&TForm28::TntCheckBox1, &AccountForm::TntCheckBox1},
    {&TForm28::CheckBox24, &AccountForm::CheckBox24},
    {&TForm28::CheckBox1, &AccountForm::CheckBox1},
    {&TForm28::CheckBox2, &AccountForm::CheckBox2},
    {&TForm28::TntCheckBox3, &AccountForm::TntCheckBox3},
};

// Bound by text, not by index, so a folder path that is missing from the drop-down list survives
// the round trip.
constexpr Binding<QComboBox, std::string> kFolderBoxes[] = {
    {&TForm28::ComboBox3, &AccountForm::ComboBox3},   {&TForm28::ComboBox11, &AccountForm::ComboBox11},
    {&TForm28::ComboBox12, &AccountForm::ComboBox12}, {&TForm28::ComboBox10, &AccountForm::ComboBox10},
    {&TForm28::ComboBox13, &AccountForm::ComboBox13}, {&TForm28::ComboBox2, &AccountForm::ComboBox2},
    {&TForm28::ComboBox14, &AccountForm::ComboBox14},
};

// Bound by index, unlike the folder boxes. A box with nothing selected yields -1.
constexpr Binding<QComboBox, int> kSecurityBoxes[] = {
    {&TForm28::ComboBox8, &AccountForm::ComboBox8},
    {&TForm28::ComboBox1, &AccountForm::ComboBox1},
};

std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
    return SplitLines(memo.toPlainText().toStdString());
}

} // namespace

// Takes a snapshot that shares nothing with the widgets, so later edits do not reach it. It
// includes both passwords as typed, and nothing is checked here.
AccountForm TForm28::FormValues() const {
    AccountForm form;
    for (const auto& b : kEdits)
        form.*b.value = Text((this->*b.widget)->text());
    for (const auto& b : kChecks)
        form.*b.value = (this->*b.widget)->isChecked();
    for (const auto& b : kFolderBoxes)
        form.*b.value = Text((this->*b.widget)->currentText());
    for (const auto& b : kSecurityBoxes)
        form.*b.value = (this->*b.widget)->currentIndex();
    form.RadioGroup2 = RadioGroup2->ItemIndex();
    // Starts from an empty list so that only the entries now in the widget end up in the form.
    form.ListBox2.clear();
    for (int i = 0; i < ListBox2->count(); ++i)
        form.ListBox2.push_back(Text(ListBox2->item(i)->text()));
    form.Memo1 = MemoLines(*Memo1);
    return form;
}

// The reverse of FormValues: every bound control is overwritten, including those for which the
// form holds an empty value.
void TForm28::ShowFormValues(const AccountForm& form) {
    // The old value is kept and put back rather than set to false, so a call made during a larger
    // fill does not end that fill's protection early.
    const bool wasFilling = filling_;
    // Setting a widget emits the same change signals as a user's edit; the flag marks these
    // changes as the program's own.
    filling_ = true;
    for (const auto& b : kEdits)
        (this->*b.widget)->setText(Text(form.*b.value));
    for (const auto& b : kChecks)
        (this->*b.widget)->setChecked(form.*b.value);
    // setEditText changes only the visible text. The drop-down list and its current index stay as
    // they were.
    for (const auto& b : kFolderBoxes)
        (this->*b.widget)->setEditText(Text(form.*b.value));
    for (const auto& b : kSecurityBoxes)
        (this->*b.widget)->setCurrentIndex(form.*b.value);
    RadioGroup2->SetItemIndex(form.RadioGroup2);
    ListBox2->clear();
    for (const std::string& mailbox : form.ListBox2)
        ListBox2->addItem(Text(mailbox));
    QStringList lines;
    for (const std::string& line : form.Memo1)
        lines << Text(line);
    // The lines "a" and "b" become "a\nb", with no line break after the last one. setPlainText
    // also clears the editor's undo history, so undo cannot bring back another account's
    // signature.
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    filling_ = wasFilling;
    // Both calls come after the copying because they depend on the protocol and the check boxes
    // just set, not on the previous account's.
    ShowProtocolControls();
    ApplyEnables();
}

// PageControl2 must exist before any page is built. Like the other page builders, this one creates
// the input widgets first and lays them out afterwards. Qt's default Tab order follows creation,
// so moving a creation line changes keyboard navigation even when the layout stays the same.
void TForm28::BuildNamePage() {
    TabSheet8 = Page(PageControl2, QStringLiteral("Name"), "TabSheet8");
    Edit5 = Edit(TabSheet8, "Edit5");
    Edit1 = Edit(TabSheet8, "Edit1");
    Edit2 = Edit(TabSheet8, "Edit2");
    TntEdit1 = Edit(TabSheet8, "TntEdit1");
    CheckBox12 = Check(QStringLiteral("Auto Check-Mail"), TabSheet8, "CheckBox12");
    TntCheckBox2 = Check(QStringLiteral("Own interval"), TabSheet8, "TntCheckBox2");
    TntEdit2 = Edit(TabSheet8, "TntEdit2");
    TntEdit2->setMaximumWidth(80);
    CheckBox15 = Check(QStringLiteral("Preview header"), TabSheet8, "CheckBox15");
    CheckBox5 = Check(QStringLiteral("Leave Mail on Server"), TabSheet8, "CheckBox5");
    CheckBox23 = Check(QStringLiteral("Delete mails from server"), TabSheet8, "CheckBox23");
    CheckBox7 = Check(QStringLiteral("Delete eMails from server after X days:"), TabSheet8, "CheckBox7");
    Edit15 = Edit(TabSheet8, "Edit15");
    Edit15->setMaximumWidth(80);
    TntCheckBox1 = Check(QStringLiteral("Do no spam check"), TabSheet8, "TntCheckBox1");

    // A layout constructed with the page installs itself there, and the page owns it.
    auto* page = new QVBoxLayout(TabSheet8);
    // The "&" shows as a plain character because the label has no buddy. With setBuddy it would be
    // taken as a shortcut mark.
    page->addWidget(Label(QStringLiteral("Account Name (exept \"&\"'):"), TabSheet8, "Label5"));
    page->addWidget(Edit5);
    page->addWidget(Label(QStringLiteral("Name:"), TabSheet8, "Label1"));
    page->addWidget(Edit1);
    page->addWidget(Label(QStringLiteral("Mail-Address:"), TabSheet8, "Label2"));
    page->addWidget(Edit2);
    auto* replyLabel = Label(QStringLiteral("Answer of receipients to following address (leave empty to use "
                                            "mail-address above):"),
                             TabSheet8, "TntLabel1");
    // Without wrapping, this long caption would set the minimum width of the page.
    replyLabel->setWordWrap(true);
    page->addWidget(replyLabel);
    page->addWidget(TntEdit1);
    page->addLayout(Row({CheckBox12, TntCheckBox2, TntEdit2}));
    page->addWidget(CheckBox15);
    page->addWidget(CheckBox5);
    page->addWidget(CheckBox23);
    // The day count sits on the row of its check box because the caption ends in a colon and reads
    // on into Edit15.
    page->addLayout(Row({CheckBox7, Edit15}));
    page->addWidget(TntCheckBox1);
    page->addStretch();
}

void TForm28::BuildLoginPage() {
    TntTabSheet2 = Page(PageControl2, QStringLiteral("Login"), "TntTabSheet2");
    Edit3 = Edit(TntTabSheet2, "Edit3");
    Edit4 = Edit(TntTabSheet2, "Edit4");
    // Only the display is masked; text() still returns the real password, which FormValues copies.
    Edit4->setEchoMode(QLineEdit::Password);
    CheckBox24 = Check(QStringLiteral("Auth. POP"), TntTabSheet2, "CheckBox24");
    CheckBox1 = Check(QStringLiteral("Save Password"), TntTabSheet2, "CheckBox1");
    CheckBox2 = Check(QStringLiteral("Authentication needed"), TntTabSheet2, "CheckBox2");
    Edit12 = Edit(TntTabSheet2, "Edit12");
    Edit13 = Edit(TntTabSheet2, "Edit13");
    Edit13->setEchoMode(QLineEdit::Password);
    TntCheckBox3 = Check(QStringLiteral("POP before smtp"), TntTabSheet2, "TntCheckBox3");
    // These labels are members, unlike those of the "Name" page, so that code outside this method
    // can reach them.
    label3_ = Label(QStringLiteral("Login Name:"), TntTabSheet2, "Label3");
    label4_ = Label(QStringLiteral("Password:"), TntTabSheet2, "Label4");
    label13_ = Label(QStringLiteral("Login Name for smtp:"), TntTabSheet2, "Label13");
    label14_ = Label(QStringLiteral("Password for smtp:"), TntTabSheet2, "Label14");

    auto* page = new QVBoxLayout(TntTabSheet2);
    // The incoming login stands above the gap and the SMTP login below it.
    AddAll(page, {label3_, Edit3, label4_, Edit4, CheckBox24, CheckBox1});
    page->addSpacing(12);
    AddAll(page, {CheckBox2, label13_, Edit12, label14_, Edit13, TntCheckBox3});
    page->addStretch();
}

void TForm28::BuildServerPage() {
    TabSheet10 = Page(PageControl2, QStringLiteral("Server"), "TabSheet10");
    RadioGroup2 = Named(new RadioGroup(QStringLiteral("Protocol"), 3, TabSheet10), "RadioGroup2");
    // The order gives the protocol its number in the form: 0 for POP3, 1 for IMAP and 2 for
    // WebDav. A new entry belongs at the end, or the existing numbers shift.
    RadioGroup2->SetItems({QStringLiteral("POP3"), QStringLiteral("IMAP"), QStringLiteral("WebDav")});
    Edit6 = Edit(TabSheet10, "Edit6");
    Edit20 = Edit(TabSheet10, "Edit20");
    Edit8 = Edit(TabSheet10, "Edit8");
    Edit8->setMaximumWidth(70);
    ComboBox8 = SecurityBox(TabSheet10, "ComboBox8");
    Edit7 = Edit(TabSheet10, "Edit7");
    Edit14 = Edit(TabSheet10, "Edit14");
    Edit14->setMaximumWidth(70);
    ComboBox1 = SecurityBox(TabSheet10, "ComboBox1");
    Edit9 = Edit(TabSheet10, "Edit9");
    Edit9->setMaximumWidth(100);
    label6_ = Label(QStringLiteral("POP3/IMAP-Host:"), TabSheet10, "Label6");
    label20_ = Label(QStringLiteral("WebDav-Host:"), TabSheet10, "Label20");
    label7_ = Label(QStringLiteral("SMTP-Host:"), TabSheet10, "Label7");
    // The port labels need no member of their own, because the lists at the end of this method
    // keep hold of them.
    auto* incomingPort = Label(QStringLiteral("Port:"), TabSheet10, "Label10");
    auto* smtpPort = Label(QStringLiteral("Port:"), TabSheet10, "Label15");

    auto* page = new QVBoxLayout(TabSheet10);
    page->addWidget(RadioGroup2);
    page->addWidget(label6_);
    page->addWidget(Edit6);
    page->addLayout(Row({incomingPort, Edit8, ComboBox8}));
    page->addWidget(label20_);
    page->addWidget(Edit20);
    page->addSpacing(12);
    page->addWidget(label7_);
    page->addWidget(Edit7);
    page->addLayout(Row({smtpPort, Edit14, ComboBox1}));
    page->addSpacing(12);
    page->addLayout(Row({Label(QStringLiteral("Time-Out (Miliseconds):"), TabSheet10, "Label9"), Edit9}));
    page->addStretch();
    // Each list gathers one server's host, port and security controls with their labels, so they
    // can be treated as a unit. Single widgets are listed because a row is only a layout and has
    // no visibility of its own. The WebDav host and the time-out are in neither list.
    incomingServer_ = {label6_, Edit6, incomingPort, Edit8, ComboBox8};
    smtpServer_ = {label7_, Edit7, smtpPort, Edit14, ComboBox1};
}

void TForm28::BuildSynchronizePage() {
    TntTabSheet1 = Page(PageControl2, QStringLiteral("Synchronize"), "TntTabSheet1");
    ListBox2 = Named(new QListWidget(TntTabSheet1), "ListBox2");
    // Several mailboxes can be selected at once with Shift or Ctrl.
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt only emits customContextMenuRequested. PopupMenu2 does not open by
    // itself, although it is a child of the list.
    ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = Named(new QMenu(ListBox2), "PopupMenu2");
    Delete1 = Named(PopupMenu2->addAction(QStringLiteral("Delete")), "Delete1");
    TntButton1 = Named(new QPushButton(QStringLiteral("Refresh"), TntTabSheet1), "TntButton1");
    TntButton2 = Named(new QPushButton(QStringLiteral("Create folder"), TntTabSheet1), "TntButton2");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
    // contact the server by accident.
    for (QPushButton* button : {TntButton1, TntButton2})
        button->setAutoDefault(false);

    auto* page = new QVBoxLayout(TntTabSheet1);
    // The stretch factor gives the list all spare height; the button row keeps its natural size.
    page->addWidget(ListBox2, 1);
    page->addLayout(Row({TntButton1, TntButton2}));
}

void TForm28::BuildFoldersPage() {
    TabSheet11 = Page(PageControl2, QStringLiteral("Folders"), "TabSheet11");
    // The boxes start without entries; their lists are filled before the dialog is shown.
    ComboBox14 = FolderBox(TabSheet11, "ComboBox14");
    ComboBox3 = FolderBox(TabSheet11, "ComboBox3");
    ComboBox11 = FolderBox(TabSheet11, "ComboBox11");
    ComboBox12 = FolderBox(TabSheet11, "ComboBox12");
    ComboBox10 = FolderBox(TabSheet11, "ComboBox10");
    ComboBox13 = FolderBox(TabSheet11, "ComboBox13");
    ComboBox2 = FolderBox(TabSheet11, "ComboBox2");
    Button10 = Named(new QPushButton(QStringLiteral("Create Folders automaticly"), TabSheet11), "Button10");
    // Keeps Enter, pressed after typing a path in a folder box, from starting the creation of
    // folders.
    Button10->setAutoDefault(false);

    auto* page = new QFormLayout(TabSheet11);
    page->addRow(Label(QStringLiteral("Root folder:"), TabSheet11, "Label63"), ComboBox14);
    page->addRow(Label(QStringLiteral("Save incomming mails into:"), TabSheet11, "Label8"), ComboBox3);
    page->addRow(Label(QStringLiteral("Save outgoing mails into:"), TabSheet11, "Label61"), ComboBox11);
    page->addRow(Label(QStringLiteral("Save deleted mails into:"), TabSheet11, "Label60"), ComboBox12);
    page->addRow(Label(QStringLiteral("Save to send mails into:"), TabSheet11, "Label59"), ComboBox10);
    page->addRow(Label(QStringLiteral("Save temp mails into:"), TabSheet11, "Label62"), ComboBox13);
    page->addRow(Label(QStringLiteral("Save spam mails into:"), TabSheet11, "Label16"), ComboBox2);
    // Added without a label, the button spans both columns of the form.
    page->addRow(Button10);
}

void TForm28::BuildSignaturePage() {
    TabSheet12 = Page(PageControl2, QStringLiteral("Signatur"), "TabSheet12");
    // A plain text editor, so pasted formatting is dropped and the signature is stored as bare
    // lines.
    Memo1 = Named(new QPlainTextEdit(TabSheet12), "Memo1");
    (new QVBoxLayout(TabSheet12))->addWidget(Memo1);
}

} // namespace zora
