// The accounts dialog and the account wizard as the main window opens them:
// accounts made, edited, copied and deleted through their widgets reach
// "MailAccount.dat", the folders and every per-account menu.
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/main_input_box.h"
#include "core/ui/radio_group.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/main_window.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "tests/mainwindow/check_window_fixture.h"
#include "transfer/account_list.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_list_boxes.h"
#include "transfer/ui/account_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The entries of a menu: their captions as the user reads them, or their data.
QStringList Captions(const QMenu* menu) {
    // Qt shows "&&" as one ampersand, so "Club && Co" is compared as "Club & Co". Separators are
    // left out, and the action's own text is not changed, since text() returns a copy.
    QStringList captions;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    return captions;
}

// Entries without data are skipped as well as separators. That is why the fixed first entry of the
// "CheckMail1" menu appears in its captions but not here.
QStringList Data(const QMenu* menu) {
    QStringList data;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator() && a->data().isValid()) data << a->data().toString();
    return data;
}

// Clicks as a user would, so the group's handlers run. The index counts the group's buttons in
// child order and is not checked; the protocol constants are used as indexes.
void Click(RadioGroup* group, int index) {
    group->findChildren<QRadioButton*>()[index]->click();
}

// Qt emits activated for a user's choice only, not for setCurrentIndex, so handlers bound to it
// need the second step.
void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Sets up the main window and the dialogs behind the global form pointers, without a mail server.
// The tests work the widgets and then look at the result from outside: the stored account, the
// folder settings and the menus.
class AccountWindowsTest : public test::CheckWindowTest {
protected:
    void SetUp() override {
        CheckWindowTest::SetUp();
        LoadMailHeadList();
        form_ = std::make_unique<TForm1>();
        Form28 = new TForm28;
        Form29 = new TForm29;
        Form30 = new TForm30;
        // Runs after the main window and the dialogs have been made, because the account lists and
        // menus it fills belong to them.
        FillAccountList();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        for (QWidget* w : std::initializer_list<QWidget*>{Form28, Form29, Form30})
            delete w;
        // The pointers are global, so they are cleared once the windows are deleted and cannot
        // lead a later test to freed memory.
        Form28 = nullptr;
        Form29 = nullptr;
        Form30 = nullptr;
        // The header list and the folder tree are global too; folders made by one test would
        // otherwise still be found by the next.
        ClearMailHeadList();
        FolderTreeNodes.Clear();
        CheckWindowTest::TearDown();
    }

    // Returns a copy, so a test has to call it again after a change. For a name that does not
    // exist, the copy's Name equals NoAccountName.
    TMailAccount Stored(const std::string& name) {
        TMailAccount a;
        GetAccountByName(name, a);
        return a;
    }
    // The first row is the "[New Account]" entry, so the count is one more than the number of
    // accounts.
    static QStringList Listed() {
        QStringList names;
        for (int i = 0; i < Form28->ListBox1->count(); ++i)
            names << Form28->ListBox1->item(i)->text();
        return names;
    }
    void SelectAccount(const QString& name) {
        const auto found = Form28->ListBox1->findItems(name, Qt::MatchExactly);
        // Exactly one match is required before front() is used; on an empty list that call would
        // be undefined.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        Form28->ListBox1->setCurrentItem(found.front());
        // setCurrentItem alone does not emit itemClicked, the signal that follows a user's click.
        emit Form28->ListBox1->itemClicked(found.front());
    }
    // Every per-account menu of the main window, with what it lists.
    void ExpectMenusList(const QStringList& names, const QStringList& addresses) {
        // Three kinds of menu are compared: those with just the account names, the one that puts a
        // fixed entry before them, and the two search menus, whose data are mail addresses.
        // Captions and data are checked apart, because the caption is what is read and the data is
        // what identifies the account.
        CheckRunControls& c = *form_->CheckRun;
        for (QMenu* menu : {c.Account1, c.Accountwithheader1, c.PopupMenu5}) {
            EXPECT_EQ(Captions(menu), names) << menu->objectName().toStdString();
            EXPECT_EQ(Data(menu), names) << menu->objectName().toStdString();
        }
        EXPECT_EQ(Captions(c.CheckMail1), QStringList{QString::fromStdString(LanguageTexts[295])} + names);
        EXPECT_EQ(Data(c.CheckMail1), names);
        // The addresses are expected in the order of the account names, not sorted by themselves.
        for (QMenu* menu : {form_->SearchMailsfrom1, form_->SearcheMailsrecievedfrom1})
            EXPECT_EQ(Data(menu), addresses) << menu->objectName().toStdString();
    }
    // Types a POP3 account into the dialog's widgets and saves it.
    void MakeAccountInDialog(const QString& name, int protocol, const QStringList& mailboxes = {}) {
        TForm28& d = *Form28;
        // Starts from an emptied form, so that nothing from an account shown before gets into the
        // new one.
        d.NewAccount1->trigger();
        d.Edit5->setText(name);
        d.Edit1->setText(name + QStringLiteral(" Sender"));
        d.Edit2->setText(name.toLower() + QStringLiteral("@example.org"));
        // The protocol is chosen before saving because the incoming port follows it: 110 for POP3
        // and 143 for IMAP with the default security setting.
        Click(d.RadioGroup2, protocol);
        d.Edit6->setText(QStringLiteral("mail.example.org"));
        d.Edit7->setText(QStringLiteral("smtp.example.org"));
        d.Edit3->setText(name.toLower());
        d.Edit4->setText(QStringLiteral("pw of ") + name);
        // Typing the folder name also fills the boxes for the incoming, sent and spam folders, so
        // they need no input of their own here.
        d.ComboBox14->setEditText(name);
        for (const QString& mailbox : mailboxes)
            d.ListBox2->addItem(mailbox);
        d.Memo1->setPlainText(QStringLiteral("-- \n") + name);
        d.BitBtn1->click();
    }
};

TEST_F(AccountWindowsTest, ThePop3AndImapAccountsOfTheDialogReachTheFileTheFoldersAndEveryMenu) {
    form_->Accounts1->trigger();
    ASSERT_TRUE(Form28->isVisible());
    EXPECT_EQ(Listed(), QStringList{QStringLiteral("[New Account]")});
    EXPECT_EQ(Form28->ComboBox3->currentText().toStdString(), LanguageTexts[604]); // an empty box's default

    MakeAccountInDialog(QStringLiteral("Work"), ProtocolPop3);
    // The mailbox page belongs to IMAP, so it has to stay hidden after the POP3 account.
    EXPECT_FALSE(Form28->PageControl2->isTabVisible(Form28->PageControl2->indexOf(Form28->TntTabSheet1)));
    MakeAccountInDialog(QStringLiteral("Club & Co"), ProtocolImap,
                        {QStringLiteral("INBOX"), QStringLiteral("Lists")});
    EXPECT_TRUE(Answers().Requests().empty());

    const TMailAccount work = Stored("Work");
    EXPECT_EQ(work.Protocol, ProtocolPop3);
    // No port was typed. 110 comes from POP3 together with security mode 8, the STARTTLS default,
    // which uses the ordinary port.
    EXPECT_EQ(work.IncomingPort, 110);
    EXPECT_EQ(work.IncomingSslMode, 8);
    EXPECT_EQ(work.SmtpSslMode, 8);
    EXPECT_EQ(work.Password, "pw of Work");
    // The signature is stored as separate lines, and the space at the end of "-- " has to survive.
    EXPECT_EQ(work.Signature, (std::vector<std::string>{"-- ", "Work"}));
    EXPECT_EQ(work.IncomingFolder, "Work\\");
    // The name of the sent folder comes from the language table, so the expected value is built
    // from the same entry and holds in any language.
    EXPECT_EQ(work.SentFolder, "Work\\" + LanguageTexts[605]);
    const TMailAccount club = Stored("Club & Co");
    EXPECT_EQ(club.Protocol, ProtocolImap);
    EXPECT_EQ(club.IncomingPort, 143);
    EXPECT_TRUE(club.LeaveOnServer);
    EXPECT_EQ(club.ImapFolders, (std::vector<std::string>{"INBOX", "Lists"}));
    // The file holds them: a fresh load reads both.
    ASSERT_EQ(LoadAccountList(), "");
    // An empty string from the load means success. The highest index is 1, so there are two
    // accounts, at 0 and 1.
    EXPECT_EQ(AccountHighIndex(), 1);

    // Saving an account also makes its folders, both the top one and those below it, such as
    // "Spam". A result below zero would mean that the folder is unknown.
    for (const char* folder : {"Work\\", "Club & Co\\Spam\\", "Club & Co\\"})
        EXPECT_GE(FindFolderSettings(folder), 0) << folder;
    EXPECT_NE(FindFolderNode("Work\\"), nullptr); // the tree shows them
    EXPECT_TRUE(FolderTreeNodes.Root()->Expanded);

    // "Work" was made first but is listed last: the list is in order of name, not of creation.
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("[New Account]"), QStringLiteral("Club & Co"),
                                     QStringLiteral("Work")}));
    // After saving, no account is being edited, so the index is -1 and the form is empty for the
    // next one.
    EXPECT_EQ(Form28->AccountDialogIndex, -1);
    EXPECT_EQ(Form28->Edit5->text(), QString());
    ExpectMenusList({QStringLiteral("Club & Co"), QStringLiteral("Work")},
                    {QStringLiteral("club & co@example.org"), QStringLiteral("work@example.org")});
    // Only the IMAP account offers its mailboxes to upload to.
    const QList<QAction*> upload = form_->Uploadonimapserver1->actions();
    ASSERT_EQ(upload.size(), 1);
    // Read without the Captions helper, so the doubled ampersand is visible. With a single one Qt
    // would underline the next character instead of showing the sign.
    EXPECT_EQ(upload[0]->text(), QStringLiteral("Club && Co"));
    QStringList targets;
    // Each mailbox adds three strings: its caption, then the account and the mailbox from its
    // data. Two mailboxes make six, and the account name is needed because "INBOX" may exist in
    // more than one account.
    for (const QAction* mailbox : upload[0]->menu()->actions())
        targets << mailbox->text() << mailbox->data().toStringList();
    EXPECT_EQ(targets,
              (QStringList{QStringLiteral("INBOX"), QStringLiteral("Club & Co"), QStringLiteral("INBOX"),
                           QStringLiteral("Lists"), QStringLiteral("Club & Co"), QStringLiteral("Lists")}));
}

TEST_F(AccountWindowsTest, AnAccountShownInTheDialogShowsEveryFieldInItsNamedControl) {
    // Text and number fields get values that differ from each other, such as ports 1995 and 1465
    // or two logins, so a field shown in the wrong control is noticed.
    TMailAccount a;
    a.Name = "Work";
    a.DisplayName = "Jane";
    a.Address = "jane@example.org";
    a.ReplyToAddress = "reply@example.org";
    a.Login = "jane.login";
    a.Password = "p1";
    a.SmtpLogin = "jane.smtp";
    a.SmtpPassword = "p2";
    a.IncomingHost = "in.example.org";
    a.SmtpHost = "out.example.org";
    a.IncomingPort = 1995;
    a.SmtpPort = 1465;
    a.Timeout = 4000;
    a.SavePassword = true;
    a.IncomingSslMode = 3;
    a.SmtpSslMode = 6;
    a.SmtpAuth = true;
    a.LeaveOnServer = true;
    a.AutoCheck = true;
    a.PreviewHeaders = true;
    a.AuthPop = true;
    a.DeleteFromServer = true;
    a.ServerDays = 12;
    a.NoSpamCheck = true;
    a.CheckInterval = 300;
    a.PopBeforeSmtp = true;
    a.IncomingFolder = "W\\In\\";
    a.SentFolder = "W\\Sent\\";
    a.DeletedFolder = "W\\Bin\\";
    a.ToSendFolder = "W\\Out\\";
    a.DraftsFolder = "W\\Temp\\";
    a.SpamFolder = "W\\Junk\\";
    a.Signature = {"Regards", "Jane"};
    // Stored without the dialog, so the lists do not know the account until FillAccountList runs.
    StoreAccount(a);
    FillAccountList();
    form_->Accounts1->trigger();
    SelectAccount(QStringLiteral("Work"));
    // The only account is at 1, since row 0 is "[New Account]".
    EXPECT_EQ(Form28->AccountDialogIndex, 1);

    // Edit6 and Edit20 both show the incoming host; which of them is visible depends on the
    // protocol.
    const std::pair<const char*, const char*> edits[] = {
        {"Edit5", "Work"},
        {"Edit1", "Jane"},
        {"Edit2", "jane@example.org"},
        {"TntEdit1", "reply@example.org"},
        {"TntEdit2", "300"},
        {"Edit15", "12"},
        {"Edit3", "jane.login"},
        {"Edit4", "p1"},
        {"Edit12", "jane.smtp"},
        {"Edit13", "p2"},
        {"Edit6", "in.example.org"},
        {"Edit20", "in.example.org"},
        {"Edit8", "1995"},
        {"Edit7", "out.example.org"},
        {"Edit14", "1465"},
        {"Edit9", "4000"},
    };
    for (const auto& [name, text] : edits) {
        // Looked up by object name, since the table holds names. findChild gives null for a name
        // that does not exist, so this is checked before the text is read.
        const auto* edit = Form28->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->text().toStdString(), text) << name;
    }
    // The last two boxes show security modes 3 and 6 as text, so these rows also check how a mode
    // number maps to its entry.
    const std::pair<const char*, const char*> boxes[] = {
        {"ComboBox3", "W\\In\\"},       {"ComboBox11", "W\\Sent\\"},         {"ComboBox12", "W\\Bin\\"},
        {"ComboBox10", "W\\Out\\"},     {"ComboBox13", "W\\Temp\\"},         {"ComboBox2", "W\\Junk\\"},
        {"ComboBox8", "TLS: SSL v3.0"}, {"ComboBox1", "StartTLS: SSL v2.3"},
    };
    for (const auto& [name, text] : boxes)
        EXPECT_EQ(Form28->findChild<QComboBox*>(QString::fromLatin1(name))->currentText().toStdString(), text)
            << name;
    for (const char* name :
         {"CheckBox12", "TntCheckBox2", "CheckBox15", "CheckBox5", "CheckBox23", "CheckBox7", "TntCheckBox1",
          "CheckBox24", "CheckBox1", "CheckBox2", "TntCheckBox3"})
        EXPECT_TRUE(Form28->findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked()) << name;
    EXPECT_EQ(Form28->Memo1->toPlainText(), QStringLiteral("Regards\nJane"));

    // Saved unchanged, the controls give back the account that was shown.
    Form28->BitBtn1->click();
    // Read from the account list again, not from the controls, so that the whole way from account
    // to widgets and back is covered.
    TMailAccount saved = Stored("Work");
    EXPECT_EQ(saved.Login, a.Login);
    EXPECT_EQ(saved.SmtpSslMode, 6);
    EXPECT_EQ(saved.ServerDays, 12);
    EXPECT_EQ(saved.CheckInterval, 300);
    EXPECT_EQ(saved.Signature, a.Signature);
    EXPECT_EQ(saved.SpamFolder, a.SpamFolder);
    EXPECT_TRUE(saved.PopBeforeSmtp && saved.NoSpamCheck && saved.PreviewHeaders && saved.DeleteFromServer);
}

// Each step builds on the state the step before left behind, so their order matters.
TEST_F(AccountWindowsTest, TheDialogsControlsFollowTheirBoxesAndTheProtocol) {
    form_->Accounts1->trigger();
    TForm28& d = *Form28;
    EXPECT_TRUE(d.Edit4->isEnabled());
    // click() flips the box. With saving off, no password can be typed for the incoming server.
    d.CheckBox1->click(); // "Save Password" off
    EXPECT_FALSE(d.Edit4->isEnabled());
    EXPECT_FALSE(d.Edit12->isEnabled());
    // The SMTP login depends on this box alone, while the SMTP password needs both boxes. That is
    // why Edit12 opens here and Edit13 only after "Save Password" is ticked again.
    d.CheckBox2->click(); // "Authentication needed"
    EXPECT_TRUE(d.Edit12->isEnabled());
    EXPECT_FALSE(d.Edit13->isEnabled()); // needs "Save Password" too
    d.CheckBox1->click();
    EXPECT_TRUE(d.Edit13->isEnabled());

    // The port follows the security mode and the protocol together: entry 2 gives 995 for POP3,
    // and a change to IMAP under the same entry gives 993.
    Choose(d.ComboBox8, 2);
    EXPECT_EQ(d.Edit8->text(), QStringLiteral("995"));
    Click(d.RadioGroup2, ProtocolImap);
    EXPECT_EQ(d.Edit8->text(), QStringLiteral("993"));
    EXPECT_TRUE(d.PageControl2->isTabVisible(d.PageControl2->indexOf(d.TntTabSheet1)));
    // The SMTP port follows its own security box in the same way: entry 3 gives 465, entry 7 goes
    // back to 25.
    Choose(d.ComboBox1, 3);
    EXPECT_EQ(d.Edit14->text(), QStringLiteral("465"));
    Choose(d.ComboBox1, 7);
    EXPECT_EQ(d.Edit14->text(), QStringLiteral("25"));
    Click(d.RadioGroup2, ProtocolWebDav);
    // isVisibleTo asks whether the control would show if its page did. isVisible would be false
    // for every control on a page that is not in front.
    EXPECT_FALSE(d.Edit6->isVisibleTo(d.TabSheet10));
    EXPECT_TRUE(d.Edit20->isVisibleTo(d.TabSheet10));
    EXPECT_FALSE(d.Edit13->isVisibleTo(d.TntTabSheet2));
    EXPECT_FALSE(d.CheckBox24->isEnabled());

    // One typed name gives all the folders: "Mail" becomes "Mail\" for incoming mail, and the
    // others are placed below it. The sent folder's name is translated, "Spam" is not.
    d.ComboBox14->setEditText(QStringLiteral("Mail"));
    EXPECT_EQ(d.ComboBox3->currentText(), QStringLiteral("Mail\\"));
    EXPECT_EQ(d.ComboBox11->currentText().toStdString(), "Mail\\" + LanguageTexts[605]);
    EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Mail\\Spam\\"));
}

TEST_F(AccountWindowsTest, RenameOntoAnotherAccountCopyAndDeleteInTheDialog) {
    for (const char* name : {"Home", "Mail"}) {
        TMailAccount a;
        a.Name = name;
        a.Address = std::string(name) + "@example.org";
        StoreAccount(a);
    }
    FillAccountList();
    form_->Accounts1->trigger();

    SelectAccount(QStringLiteral("Mail"));
    Form28->Edit5->setText(QStringLiteral("Home"));
    Form28->BitBtn1->click();
    // Saving under a name that is taken is refused with one message, and the list keeps its three
    // rows: the new entry, Home and Mail.
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_EQ(Answers().Requests().back().text, QStringLiteral("Home already exists"));
    EXPECT_EQ(Listed().size(), 3);

    SelectAccount(QStringLiteral("Mail"));
    Form28->CopyAccount1->trigger();
    // The copy is named by adding 1 to the name and keeps the address.
    EXPECT_EQ(Stored("Mail1").Address, "Mail@example.org");
    SelectAccount(QStringLiteral("Mail"));
    Form28->CopyAccount1->trigger(); // "Mail1" exists: silently nothing
    EXPECT_EQ(Answers().Requests().size(), 1u);
    // Original and copy have the same address, and it is listed once for each of them: the search
    // menus do not merge equal addresses.
    ExpectMenusList({QStringLiteral("Home"), QStringLiteral("Mail"), QStringLiteral("Mail1")},
                    {QStringLiteral("Home@example.org"), QStringLiteral("Mail@example.org"),
                     QStringLiteral("Mail@example.org")});

    // Delete asks first; No keeps the account, Yes removes it and its menu entries.
    SelectAccount(QStringLiteral("Mail1"));
    // The answer has to be queued first, because the question is modal and the key press returns
    // only after it has been answered.
    Answers().AnswerQuestion(false);
    QTest::keyClick(Form28->ListBox1, Qt::Key_Delete);
    EXPECT_EQ(Answers().Requests().back().text.toStdString(), LanguageTexts[642] + "Mail1");
    EXPECT_EQ(Answers().Requests().back().caption.toStdString(), QuestionCaption);
    EXPECT_EQ(Stored("Mail1").Name, "Mail1");
    // Selected again before the second try, which goes through the menu entry where the first used
    // the Delete key; both have to ask.
    SelectAccount(QStringLiteral("Mail1"));
    Answers().AnswerQuestion(true);
    Form28->DeleteAccount1->trigger();
    // A lookup that finds nothing gives this name, which shows that the account is gone from the
    // list itself and not just from the widgets.
    EXPECT_EQ(Stored("Mail1").Name, NoAccountName);
    EXPECT_EQ(Listed(),
              (QStringList{QStringLiteral("[New Account]"), QStringLiteral("Home"), QStringLiteral("Mail")}));
    ExpectMenusList({QStringLiteral("Home"), QStringLiteral("Mail")},
                    {QStringLiteral("Home@example.org"), QStringLiteral("Mail@example.org")});
}

TEST_F(AccountWindowsTest, APresetFillsTheServerPageAndShowsItsMessage) {
    Form28->LoadServerPresetNames(); // "ServerSettings.dat" beside the program: the source tree's resources
    const int preset =
        Form28->ComboBox15->findText(QStringLiteral("Zora-Mail test servers on this computer"));
    // findText gives -1 when the entry is missing; stopping here keeps the test from going on with
    // no preset chosen.
    ASSERT_GE(preset, 0);
    Form28->ComboBox15->setCurrentIndex(preset);
    // Sent by hand, since setCurrentIndex does not emit textActivated and the preset would not be
    // applied.
    emit Form28->ComboBox15->textActivated(Form28->ComboBox15->currentText());
    EXPECT_EQ(Form28->Edit6->text(), QStringLiteral("localhost"));
    EXPECT_EQ(Form28->ComboBox8->currentIndex(), 8);
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_TRUE(Answers().Requests()[0].text.contains(QStringLiteral("peers.env")));
    // A new account has to drop the preset as well as the values it filled in.
    Form28->NewAccount1->trigger();
    EXPECT_EQ(Form28->ComboBox15->currentText(), QString());
    EXPECT_EQ(Form28->Edit6->text(), QString());
}

// Walks through the wizard page by page with its buttons, from page 0 to page 4, where the last
// button makes the account.
TEST_F(AccountWindowsTest, TheWizardMakesAnAccountWithItsFoldersAndMenus) {
    form_->Newaccount1->trigger();
    TForm29& w = *Form29;
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.ComboBox8->currentIndex(), 8); // STARTTLS with its ports
    EXPECT_EQ(w.ComboBox1->currentIndex(), 8);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("110"));
    w.TntEdit1->setText(QStringLiteral("Jane Doe"));
    w.TntEdit2->setText(QStringLiteral("jane@example.org"));
    w.TntBitBtn1->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(w.TntBitBtn3->isEnabled()); // no name yet
    w.TntEdit3->setText(QStringLiteral("Home\\Work"));
    // A backslash separates folder levels, so a name containing one keeps the button disabled,
    // just as an empty name does.
    EXPECT_FALSE(w.TntBitBtn3->isEnabled());
    w.TntEdit3->setText(QStringLiteral("Home"));
    ASSERT_TRUE(w.TntBitBtn3->isEnabled());
    w.TntBitBtn3->click();
    w.TntEdit5->setText(QStringLiteral("jane"));
    w.TntEdit6->setText(QStringLiteral("s3cret"));
    w.TntBitBtn5->click();
    // Choosing IMAP changes the port shown from 110 to 143, since the security box stays as it
    // was.
    Click(w.RadioGroup2, ProtocolImap);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("143"));
    w.Edit6->setText(QStringLiteral("imap.example.org"));
    w.Edit7->setText(QStringLiteral("smtp.example.org"));
    w.TntBitBtn7->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 4);
    w.TntBitBtn9->click();

    EXPECT_TRUE(Answers().Requests().empty());
    EXPECT_FALSE(w.isVisible());
    const TMailAccount home = Stored("Home");
    EXPECT_EQ(home.Protocol, ProtocolImap);
    EXPECT_EQ(home.IncomingPort, 143);
    // The wizard was given one login and one password; they are used for sending too, with SMTP
    // authentication switched on.
    EXPECT_EQ(home.SmtpLogin, "jane");
    EXPECT_EQ(home.SmtpPassword, "s3cret");
    EXPECT_TRUE(home.SmtpAuth);
    for (const std::string& folder :
         {std::string("Home\\"), "Home\\" + LanguageTexts[606], std::string("Home\\Spam\\")})
        EXPECT_GE(FindFolderSettings(folder), 0) << folder;
    ExpectMenusList({QStringLiteral("Home")}, {QStringLiteral("jane@example.org")});
    // Reset for the next account, the security boxes as they were.
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    // The fields are emptied and the protocol is POP3 again, which also brings the port back from
    // 143 to 110.
    EXPECT_EQ(w.TntEdit3->text(), QString());
    EXPECT_EQ(w.RadioGroup2->ItemIndex(), ProtocolPop3);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("110"));
}

TEST_F(AccountWindowsTest, TheWizardRefusesANameTheDialogTookMeanwhile) {
    form_->Newaccount1->trigger();
    TForm29& w = *Form29;
    w.TntEdit3->setText(QStringLiteral("Home"));
    ASSERT_TRUE(w.TntBitBtn3->isEnabled());
    // The name was free while it was typed, so the button is enabled. Storing the account now
    // takes the name behind the wizard's back, and only a second look at the end can notice it.
    TMailAccount made;
    made.Name = "Home";
    made.Address = "dialog@example.org";
    StoreAccount(made);
    // Clicked directly, without going through the pages between, because the name check is all
    // that matters here.
    w.TntBitBtn9->click();
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_EQ(Answers().Requests()[0].text, QStringLiteral("Home already exists"));
    EXPECT_TRUE(w.isVisible()); // with its contents
    EXPECT_EQ(w.TntEdit3->text(), QStringLiteral("Home"));
    // The account that was there first keeps its address, so the wizard has not overwritten it.
    EXPECT_EQ(Stored("Home").Address, "dialog@example.org");
}

TEST_F(AccountWindowsTest, TheOptionsPasswordGuardsTheDialogAndTheWizard) {
    ChangeSettings([](Settings& s) {
        s.OptionsPasswordEnabled = true;
        s.OptionsPassword = "sesame";
    });
    // Makes a handler that fills in the password box once it is open. The text is captured by
    // value because the handler runs later, inside trigger(). The cast relies on the box being a
    // TForm30, so the handler may be queued for that box only.
    const auto typed = [](const QString& text) {
        return [text](QDialog& box) {
            auto& input = static_cast<TForm30&>(box);
            EXPECT_EQ(input.TntEdit1->echoMode(), QLineEdit::Password);
            input.TntEdit1->setText(text);
            input.TntBitBtn1->click();
        };
    };
    // One answer is queued for each box before the action that opens it, since the modal box holds
    // up trigger() until it is closed.
    Answers().AnswerDialog(typed(QStringLiteral("wrong")));
    form_->Accounts1->trigger();
    Answers().AnswerDialog(Cancel());
    form_->Newaccount1->trigger();
    EXPECT_FALSE(Form28->isVisible());
    EXPECT_FALSE(Form29->isVisible());
    // A wrong password is refused silently: the count would be higher if a message had followed
    // either box.
    EXPECT_EQ(Answers().Requests().size(), 2u); // the two boxes, no message

    Answers().AnswerDialog(typed(QStringLiteral("sesame")));
    form_->Accounts1->trigger();
    EXPECT_TRUE(Form28->isVisible());
    // The password is asked for again although it was right a moment ago: each window has its own
    // check, and opening one does not unlock the other.
    Answers().AnswerDialog(typed(QStringLiteral("sesame")));
    form_->Newaccount1->trigger();
    EXPECT_TRUE(Form29->isVisible());
    // The box is one shared form used again for every question, so a text left in it would be
    // there the next time it opens.
    EXPECT_EQ(Form30->TntEdit1->text(), QString()); // the password does not stay in the box
    EXPECT_EQ(Form30->windowTitle().toStdString(), LanguageTexts[288]);
}

} // namespace
} // namespace zora
