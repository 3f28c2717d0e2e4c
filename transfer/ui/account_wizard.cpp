/*
 * Builds a five-page dialog that collects the settings of a new mail account and hands them over
 * in one piece. Each page is a group box with a row of buttons below it; the buttons move a
 * stacked widget by page number, so the order in which the pages are added fixes those numbers.
 * Small handlers keep dependent controls in step with the input: the ports, the password field,
 * the WebDav host and the name page's Next. Finish gathers the inputs into a WizardForm, and only
 * if that is accepted is AccountListChanged called and the dialog reset and closed.
 */
#include "transfer/ui/account_wizard.h"

#include "core/ui/modal_windows.h"
#include "core/ui/radio_group.h"
#include "transfer/account_list.h"
#include "transfer/ui/account_list_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zora {

TForm29* Form29 = nullptr;

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name) {
    auto* button = Named(new QPushButton(caption, parent), name);
    // QDialog would otherwise let Enter in a line edit press one of these buttons, since push
    // buttons in a dialog are auto-default.
    button->setAutoDefault(false);
    return button;
}

QComboBox* SecurityBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    for (const char* item : kSecurityItems)
        box->addItem(QString::fromLatin1(item));
    // Set once here; Reset leaves both security boxes as the user last had them.
    box->setCurrentIndex(kNewAccountSecurity);
    return box;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

// Returns the group, not the page: the caller parents its fields to the group, and the buttons
// lambda finds the page again as the group's parent. The page's index is its place in the order of
// calls, starting at 0.
QWidget* TForm29::AddPage(const QString& caption, const char* name, const char* groupName) {
    auto* page = Named(new QWidget(PageControl1), name);
    auto* group = Named(new QGroupBox(caption, page), groupName);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group, 1);
    PageControl1->addWidget(page);
    return group;
}

TForm29::TForm29(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form29"));
    setWindowTitle(QStringLiteral("Account-Wizard"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PageControl1 = Named(new QStackedWidget(this), "PageControl1");

    // The buttons of each page, below its group.
    const auto buttons = [](QWidget* group, std::initializer_list<QPushButton*> row) {
        auto* line = new QHBoxLayout;
        line->addStretch();
        for (QPushButton* b : row)
            line->addWidget(b);
        // The cast relies on AddPage having given the page a QVBoxLayout. Adding the row to it
        // also makes the page the parent of the buttons, which were created with the dialog as
        // parent, so they show and hide with their page.
        static_cast<QVBoxLayout*>(group->parentWidget()->layout())->addLayout(line);
    };
    const auto labelled = [](QVBoxLayout* layout, const QString& caption, const char* name, QWidget* field) {
        auto* label = Named(new QLabel(caption, field->parentWidget()), name);
        label->setBuddy(field); // with a buddy, "&&" in a language text shows as "&"
        layout->addWidget(label);
        layout->addWidget(field);
    };

    QWidget* personal = AddPage(QStringLiteral("Personal settings:"), "TntTabSheet1", "TntGroupBox1");
    TntEdit1 = Named(new QLineEdit(personal), "TntEdit1");
    TntEdit2 = Named(new QLineEdit(personal), "TntEdit2");
    TntBitBtn1 = Button(QStringLiteral("Next"), this, "TntBitBtn1");
    auto* p0 = new QVBoxLayout(personal);
    labelled(p0, QStringLiteral("Your name:"), "TntLabel1", TntEdit1);
    labelled(p0, QStringLiteral("Your mailaddress:"), "TntLabel2", TntEdit2);
    p0->addStretch();
    buttons(personal, {TntBitBtn1});

    QWidget* account = AddPage(QStringLiteral("Account settings:"), "TntTabSheet2", "TntGroupBox2");
    TntEdit3 = Named(new QLineEdit(account), "TntEdit3");
    TntBitBtn4 = Button(QStringLiteral("Back"), this, "TntBitBtn4");
    TntBitBtn3 = Button(QStringLiteral("Next"), this, "TntBitBtn3");
    auto* p1 = new QVBoxLayout(account);
    labelled(p1, QStringLiteral("Account-name:"), "TntLabel3", TntEdit3);
    p1->addStretch();
    buttons(account, {TntBitBtn4, TntBitBtn3});

    QWidget* login = AddPage(QStringLiteral("Login:"), "TntTabSheet3", "TntGroupBox3");
    TntEdit5 = Named(new QLineEdit(login), "TntEdit5");
    TntEdit6 = Named(new QLineEdit(login), "TntEdit6");
    TntEdit6->setEchoMode(QLineEdit::Password);
    TntCheckBox1 = Named(new QCheckBox(QStringLiteral("Save password"), login), "TntCheckBox1");
    TntBitBtn6 = Button(QStringLiteral("Back"), this, "TntBitBtn6");
    TntBitBtn5 = Button(QStringLiteral("Next"), this, "TntBitBtn5");
    auto* p2 = new QVBoxLayout(login);
    labelled(p2, QStringLiteral("Your loginname:"), "TntLabel5", TntEdit5);
    labelled(p2, QStringLiteral("Your password:"), "TntLabel6", TntEdit6);
    p2->addWidget(TntCheckBox1);
    p2->addStretch();
    buttons(login, {TntBitBtn6, TntBitBtn5});

    QWidget* server = AddPage(QStringLiteral("Mail-Server:"), "TntTabSheet4", "TntGroupBox4");
    RadioGroup2 = Named(new RadioGroup(QStringLiteral("Protocol"), 3, server), "RadioGroup2");
    // The order is the protocol number: ItemIndex is passed on as the protocol and compared with
    // ProtocolWebDav, so a reordering here has to match those constants.
    RadioGroup2->SetItems({QStringLiteral("POP3"), QStringLiteral("IMAP"), QStringLiteral("WebDav")});
    Edit6 = Named(new QLineEdit(server), "Edit6");
    Edit8 = Named(new QLineEdit(server), "Edit8");
    Edit8->setMaximumWidth(70);
    ComboBox8 = SecurityBox(server, "ComboBox8");
    Edit7 = Named(new QLineEdit(server), "Edit7");
    Edit14 = Named(new QLineEdit(server), "Edit14");
    Edit14->setMaximumWidth(70);
    ComboBox1 = SecurityBox(server, "ComboBox1");
    Edit20 = Named(new QLineEdit(server), "Edit20");
    auto* incomingLabel = new QLabel(QStringLiteral("POP3/IMAP-Host:"), server);
    auto* smtpLabel = new QLabel(QStringLiteral("SMTP-Host:"), server);
    label20_ = new QLabel(QStringLiteral("WebDav-Host:"), server);
    auto* p3 = new QVBoxLayout(server);
    p3->addWidget(RadioGroup2);
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        return line;
    };
    p3->addWidget(incomingLabel);
    p3->addLayout(row({Edit6, Edit8, ComboBox8}));
    p3->addWidget(smtpLabel);
    p3->addLayout(row({Edit7, Edit14, ComboBox1}));
    p3->addWidget(label20_);
    p3->addWidget(Edit20);
    p3->addStretch();
    // RadioGroup2Click hides and shows these together. label20_ and Edit20 are left out because
    // they do the opposite.
    serverControls_ = {incomingLabel, Edit6, Edit8, ComboBox8, smtpLabel, Edit7, Edit14, ComboBox1};
    TntBitBtn8 = Button(QStringLiteral("Back"), this, "TntBitBtn8");
    TntBitBtn7 = Button(QStringLiteral("Next"), this, "TntBitBtn7");
    buttons(server, {TntBitBtn8, TntBitBtn7});

    QWidget* last = AddPage(QStringLiteral("Finally:"), "TntTabSheet5", "TntGroupBox5");
    TntCheckBox2 = Named(new QCheckBox(QStringLiteral("Leave mails on server"), last), "TntCheckBox2");
    TntCheckBox3 =
        Named(new QCheckBox(QStringLiteral("Automatically look for new mails on the server"), last),
              "TntCheckBox3");
    TntBitBtn10 = Button(QStringLiteral("Back"), this, "TntBitBtn10");
    TntBitBtn9 = Button(QStringLiteral("Finish"), this, "TntBitBtn9");
    auto* p4 = new QVBoxLayout(last);
    p4->addWidget(TntCheckBox2);
    p4->addWidget(TntCheckBox3);
    p4->addStretch();
    buttons(last, {TntBitBtn10, TntBitBtn9});

    (new QVBoxLayout(this))->addWidget(PageControl1);

    // Page numbers count from 0 in AddPage order. From the login page (2), for example, TntBitBtn6
    // leads back to 1 and TntBitBtn5 on to 3.
    const auto go = [this](QPushButton* button, int page) {
        connect(button, &QPushButton::clicked, this, [this, page] { PageControl1->setCurrentIndex(page); });
    };
    go(TntBitBtn1, 1);
    go(TntBitBtn4, 0);
    go(TntBitBtn3, 2);
    go(TntBitBtn6, 1);
    go(TntBitBtn5, 3);
    go(TntBitBtn8, 2);
    go(TntBitBtn7, 4);
    go(TntBitBtn10, 3);
    connect(TntBitBtn9, &QPushButton::clicked, this, &TForm29::TntBitBtn9Click);
    connect(TntEdit3, &QLineEdit::textChanged, this, &TForm29::TntEdit3Change);
    // The clicked and activated signals below do not come from setChecked or setCurrentIndex,
    // which is why Reset calls the checkbox handler and fills the ports itself.
    for (QCheckBox* box : {TntCheckBox1, TntCheckBox2, TntCheckBox3})
        connect(box, &QCheckBox::clicked, this, &TForm29::TntCheckBox1Click);
    connect(RadioGroup2, &RadioGroup::Clicked, this, &TForm29::RadioGroup2Click);
    connect(ComboBox8, &QComboBox::activated, this, &TForm29::ComboBox8Click);
    connect(ComboBox1, &QComboBox::activated, this, &TForm29::ComboBox1Click);
    TntBitBtn10->installEventFilter(this);
    TntBitBtn9->installEventFilter(this);

    // Needs all controls in place, since it runs the handlers that touch the server page, the
    // password field and the name page's Next.
    Reset();
    resize(460, 360);
}

bool TForm29::eventFilter(QObject* watched, QEvent* event) {
    // The last page's two buttons do not close the wizard with Escape.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}

// Reads the controls as they stand, hidden or disabled ones included: a password typed before
// "Save password" was unticked is still in the result, next to the unticked box.
WizardForm TForm29::FormValues() const {
    WizardForm f;
    f.TntEdit1 = Text(TntEdit1);
    f.TntEdit2 = Text(TntEdit2);
    f.TntEdit3 = Text(TntEdit3);
    f.TntEdit5 = Text(TntEdit5);
    f.TntEdit6 = Text(TntEdit6);
    f.TntCheckBox1 = TntCheckBox1->isChecked();
    f.RadioGroup2 = RadioGroup2->ItemIndex();
    f.Edit6 = Text(Edit6);
    f.Edit8 = Text(Edit8);
    f.ComboBox8 = ComboBox8->currentIndex();
    f.Edit7 = Text(Edit7);
    f.Edit14 = Text(Edit14);
    f.ComboBox1 = ComboBox1->currentIndex();
    f.Edit20 = Text(Edit20);
    f.TntCheckBox2 = TntCheckBox2->isChecked();
    f.TntCheckBox3 = TntCheckBox3->isChecked();
    return f;
}

void TForm29::TntEdit3Change() {
    const std::string name = Text(TntEdit3);
    // Stays false unless both tests pass, so an exception from the lookup leaves Next disabled as
    // well. A negative index means that no account has the name yet.
    bool free = false;
    try {
        free = AccountNameProblem(name).empty() && FindAccountBlock(name) < 0;
    } catch (const std::exception&) {
        // a damaged account list takes no new account
    }
    TntBitBtn3->setEnabled(free);
}

void TForm29::TntCheckBox1Click() {
    TntEdit6->setEnabled(TntCheckBox1->isChecked());
}

// Swaps the host and port rows for the WebDav host, or back. For POP3 and IMAP the port is then
// set from protocol and security together, replacing whatever was typed; for WebDav the hidden
// port keeps its text.
void TForm29::RadioGroup2Click() {
    const int protocol = RadioGroup2->ItemIndex();
    const bool webDav = protocol == ProtocolWebDav;
    for (QWidget* w : serverControls_)
        w->setVisible(!webDav);
    label20_->setVisible(webDav);
    Edit20->setVisible(webDav);
    if (!webDav) Edit8->setText(QString::fromStdString(IncomingPortFor(protocol, ComboBox8->currentIndex())));
}

void TForm29::ComboBox8Click() {
    Edit8->setText(
        QString::fromStdString(IncomingPortFor(RadioGroup2->ItemIndex(), ComboBox8->currentIndex())));
}

// The outgoing port depends on this security box alone, so a change of protocol does not touch it.
void TForm29::ComboBox1Click() {
    Edit14->setText(QString::fromStdString(SmtpPortFor(ComboBox1->currentIndex())));
}

void TForm29::TntBitBtn9Click() {
    try {
        // An empty string means the account was stored; anything else is the reason to show, and
        // the dialog stays open with its contents for another try.
        if (const std::string refusal = FinishAccountWizard(FormValues()); !refusal.empty()) {
            ShowMessage(QString::fromStdString(refusal));
            return;
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    AccountListChanged();
    // Emptied before closing, so that a later showing of the same object starts on page 0 without
    // the last account's password.
    Reset();
    close();
}

// Everything but the security boxes goes back to its start; the ports
// follow the boxes.
void TForm29::Reset() {
    // Edit8 and Edit14 are not in this list because they are not emptied but given the port that
    // fits the protocol and the security box.
    for (QLineEdit* edit : {TntEdit1, TntEdit2, TntEdit3, TntEdit5, TntEdit6, Edit7, Edit6, Edit20})
        edit->clear();
    RadioGroup2->SetItemIndex(ProtocolPop3);
    RadioGroup2Click();
    Edit8->setText(QString::fromStdString(IncomingPortFor(ProtocolPop3, ComboBox8->currentIndex())));
    Edit14->setText(QString::fromStdString(SmtpPortFor(ComboBox1->currentIndex())));
    for (QCheckBox* box : {TntCheckBox1, TntCheckBox2, TntCheckBox3})
        box->setChecked(true);
    TntCheckBox1Click();
    // Called directly because clearing an already empty edit emits no textChanged, as on the first
    // run from the constructor.
    TntEdit3Change();
    PageControl1->setCurrentIndex(0);
}

} // namespace zora
