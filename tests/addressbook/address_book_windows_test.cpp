// The address book's windows as a person uses them: contacts made, changed,
// deleted and sorted; contacts and a group picked into a compose window;
// imports with their questions.

#include "addressbook/contact_file.h"
#include "addressbook/mail_groups.h"
#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_imports.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contact_picker.h"
#include "addressbook/ui/contacts_window.h"
#include "addressbook/ui/group_editor.h"
#include "addressbook/ui/im_contacts.h"
#include "addressbook/ui/mail_groups_window.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/loaded_files.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

class AddressBookWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateGlobalLists();
        ForgetLoadedFiles();
        UserFolder = profile_.path() + "/";
        std::filesystem::create_directories(profile_.file("temp"));
        LoginPassword.clear();
        LoadEnglishTexts(test::ProgramDir());
        ChangeSettings([](Settings& s) { s = Settings{}; });
        OpenContactFile();
        LoadListSetting(ListSetting::TrustedAddresses);
        auto answers = std::make_unique<AnsweredModalWindows>();
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        Form5 = new TForm5;
        Form22 = new TForm22;
        Form4 = new TForm4;
        Form12 = new TForm12;
        Form11 = new TForm11;
        IMContacts = new TIMContacts;
        MainContactList = &mainList_;
        RefreshContactList();
    }
    void TearDown() override {
        for (QDialog* w : std::initializer_list<QDialog*>{Form5, Form22, Form4, Form12, Form11, IMContacts})
            delete w;
        Form5 = nullptr, Form22 = nullptr, Form4 = nullptr, Form12 = nullptr, Form11 = nullptr,
        IMContacts = nullptr;
        MailGroupList.clear();
        ContactFile.Close();
        SetModalWindows(std::move(previous_));
        UserFolder.clear();
    }

    // The contact editor, answered: the fields typed, then Save.
    void AnswerEditor(std::vector<std::pair<ContactField, QString>> fields) {
        answers_->AnswerDialog([fields](QDialog& dialog) {
            auto& editor = static_cast<TForm22&>(dialog);
            for (const auto& [field, text] : fields) {
                editor.FieldEdit(field)->clear();
                editor.FieldEdit(field)->insert(text);
            }
            editor.BitBtn1->click();
        });
    }
    static QStringList Column(const QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    static QTreeWidgetItem* Row(QTreeWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void Select(QTreeWidget* list, const QString& name) {
        QTreeWidgetItem* row = Row(list, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        list->clearSelection();
        list->setCurrentItem(row);
        row->setSelected(true);
    }
    static std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const ContactRecord& r : ContactFile.ReadAll())
            names.push_back(ContactFieldText(r, ContactField::Name));
        return names;
    }

    test::TempDir profile_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
    QListWidget mainList_;
};

TEST_F(AddressBookWindowsTest, ContactsAreMadeChangedDeletedAndSorted) {
    AnswerEditor({{ContactField::Name, "Zoë Example"},
                  {ContactField::Mail, "zoe@example.org"},
                  {ContactField::Phone, "+41 44 000"}});
    Form5->BitBtn1->click();
    AnswerEditor({{ContactField::Name, "adam"}, {ContactField::Mail, "adam@example.org"}});
    Form5->BitBtn1->click();
    AnswerEditor({{ContactField::Name, "No Mail"}});
    Form5->BitBtn1->click();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Zoë Example", "adam", "No Mail"}));
    EXPECT_EQ(Column(Form5->ListView1, 0), (QStringList{"adam", "No Mail", "Zoë Example"}));
    // The main window's list leaves out the contact without an address.
    ASSERT_EQ(mainList_.count(), 2);
    EXPECT_EQ(mainList_.item(1)->text(), QStringLiteral("Zoë Example"));
    // Saving put the addresses among the trusted and the collected ones.
    EXPECT_GE(TrustedAddresses.IndexOf("zoe@example.org"), 0);
    EXPECT_GE(AddressList.IndexOf("adam@example.org"), 0);
    EXPECT_NE(profile_.read("MList.dat").find("zoe@example.org"), std::string::npos);

    // A header click sorts by that column; the first on the name column
    // turns the order round, a second one back.
    Form5->ListView1->header()->sectionClicked(0);
    EXPECT_EQ(Column(Form5->ListView1, 0), (QStringList{"Zoë Example", "No Mail", "adam"}));
    Form5->ListView1->header()->sectionClicked(0);
    EXPECT_EQ(Column(Form5->ListView1, 0), (QStringList{"adam", "No Mail", "Zoë Example"}));
    Form5->ListView1->header()->sectionClicked(1);
    EXPECT_EQ(Column(Form5->ListView1, 1), (QStringList{"", "adam@example.org", "zoe@example.org"}));

    // Changed and renamed: written back in its place, no second record.
    Select(Form5->ListView1, "adam");
    AnswerEditor({{ContactField::Name, "Adam Smith"}});
    Form5->Changecontacts1->trigger();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Zoë Example", "Adam Smith", "No Mail"}));
    EXPECT_EQ(ContactFieldText(ContactFile.ReadAll()[1], ContactField::Mail), "adam@example.org");

    // Opened and closed without saving, then a new contact: appended.
    Select(Form5->ListView1, "Zoë Example");
    answers_->AnswerDialog([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    Form5->Changecontacts1->trigger();
    AnswerEditor({{ContactField::Name, "Zoë Example"}, {ContactField::Mail, "other@example.org"}});
    Form5->BitBtn1->click();
    ASSERT_EQ(StoredNames().size(), 4u);
    EXPECT_EQ(ContactFieldText(ContactFile.ReadAll()[0], ContactField::Mail), "zoe@example.org");

    // Delete asks first; No keeps it, Yes deletes only the selected one of two
    // of that name; two rows selected delete nothing.
    Form5->ListView1->sortItems(1, Qt::AscendingOrder);
    QTreeWidgetItem* second = Form5->ListView1->findItems("other@example.org", Qt::MatchExactly, 1).front();
    Form5->ListView1->clearSelection();
    Form5->ListView1->setCurrentItem(second);
    second->setSelected(true);
    answers_->AnswerQuestion(false);
    Form5->DeleteAccount1->trigger();
    EXPECT_EQ(StoredNames().size(), 4u);
    answers_->AnswerQuestion(true);
    Form5->DeleteAccount1->trigger();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Zoë Example", "Adam Smith", "No Mail"}));
    EXPECT_EQ(answers_->Requests().back().text, QStringLiteral("Delete the contact Zoë Example"));
    Form5->ListView1->selectAll();
    Form5->DeleteAccount1->trigger();
    EXPECT_EQ(StoredNames().size(), 3u);

    // Non-ASCII survives the file: read back after the file is opened again.
    ContactFile.Close();
    OpenContactFile();
    EXPECT_EQ(StoredNames().front(), "Zoë Example");
}

TEST_F(AddressBookWindowsTest, ContactsAndAGroupArePickedIntoAComposeWindow) {
    ContactRecord ann, bob, none;
    SetContactField(ann, ContactField::Name, "Ann");
    SetContactField(ann, ContactField::Mail, "\"Ann Lee\" <ann@example.org>");
    SetContactField(ann, ContactField::Categorie, "Business");
    SetContactField(bob, ContactField::Name, "Bob");
    SetContactField(bob, ContactField::Mail, "bob@example.net");
    SetContactField(bob, ContactField::Categorie, "business");
    SetContactField(none, ContactField::Name, "No Mail");
    ContactFile.Append({ann, bob, none});
    MailGroupList = {{"Team", "t1@x.org; t2@x.org; ", "boss@x.org; ", "archive@x.org; "}};

    auto* editor = new TZEditor;
    editor->show();
    const auto tick = [&](QStringList names) {
        answers_->AnswerDialog([names](QDialog& dialog) {
            auto& picker = static_cast<TForm4&>(dialog);
            for (const QString& name : names)
                Row(picker.ListView1, name)->setCheckState(0, Qt::Checked);
            picker.BitBtn1->click();
        });
    };
    tick({"Bob", "Ann", "No Mail"});
    editor->button2->click();
    EXPECT_EQ(editor->ComboBox2->currentText(), QStringLiteral("ann@example.org; bob@example.net; "));
    // Picked again: every row starts unticked, the new ones go after the
    // text, with a separator when it has none.
    editor->Edit2->setText(QStringLiteral("first@x.org; "));
    tick({"Bob"});
    editor->Button1->click();
    EXPECT_EQ(editor->Edit2->text(), QStringLiteral("first@x.org; bob@example.net; "));
    editor->Edit2->setText(QStringLiteral("first@x.org"));
    tick({"Bob"});
    editor->Button1->click();
    EXPECT_EQ(editor->Edit2->text(), QStringLiteral("first@x.org; bob@example.net; "));
    // Escape adds nothing.
    answers_->AnswerDialog([](QDialog& dialog) {
        static_cast<TForm4&>(dialog).ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    editor->Button3->click();
    EXPECT_EQ(editor->Edit3->text(), QString());
    // The category filter matches exactly.
    Form4->ComboBox2->setCurrentText(QStringLiteral("Business"));
    EXPECT_EQ(Column(Form4->ListView1, 0), QStringList{"Ann"});
    Form4->ComboBox2->setCurrentText(QStringLiteral("All"));

    answers_->AnswerDialog([](QDialog& dialog) {
        auto& groups = static_cast<TForm12&>(dialog);
        Select(groups.ListView1, "Team");
        groups.BitBtn1->click();
    });
    editor->Groups1->trigger();
    EXPECT_EQ(editor->ComboBox2->currentText(), QStringLiteral("t1@x.org; t2@x.org; "));
    EXPECT_EQ(editor->Edit2->text(), QStringLiteral("boss@x.org; "));
    EXPECT_EQ(editor->Edit3->text(), QStringLiteral("archive@x.org; "));
    EXPECT_TRUE(editor->CCBCC1->isChecked());
    EXPECT_TRUE(editor->Panel4->isVisible());
    editor->CloseConfirmed = true;
    delete editor;
}

TEST_F(AddressBookWindowsTest, GroupsAreAddedEditedAndDeleted) {
    const auto fill = [&](QString name, QString to, bool add) {
        answers_->AnswerDialog([=](QDialog& dialog) {
            auto& form = static_cast<TForm11&>(dialog);
            form.Edit2->setText(name);
            form.Edit1->setText(to);
            if (add)
                form.Button1->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    };
    fill("Family", "mum@x.org; ", true);
    Form12->Button1->click();
    fill("Friends", "ann@x.org; ", true);
    Form12->Button1->click();
    EXPECT_EQ(profile_.read("Groups.lst"),
              "Family\r\nmum@x.org; \r\n\r\n\r\nFriends\r\nann@x.org; \r\n\r\n\r\n");
    // Edit left with Escape keeps the group; Add puts the edit at the end.
    Select(Form12->ListView1, "Family");
    fill("Family changed", "", false);
    Form12->Button3->click();
    EXPECT_EQ(Column(Form12->ListView1, 0), (QStringList{"Family", "Friends"}));
    Select(Form12->ListView1, "Family");
    fill("Family", "dad@x.org; ", true);
    Form12->Button3->click();
    ASSERT_EQ(MailGroupList.size(), 2u);
    EXPECT_EQ(MailGroupList[1].To, "dad@x.org; ");
    // The contacts button fills To from the picker.
    ContactRecord ann;
    SetContactField(ann, ContactField::Name, "Ann");
    SetContactField(ann, ContactField::Mail, "ann@example.org");
    ContactFile.Append(ann);
    answers_->AnswerDialog([](QDialog& dialog) {
        auto& form = static_cast<TForm11&>(dialog);
        form.Edit2->setText(QStringLiteral("Picked"));
        form.BitBtn1->click(); // the picker, answered next
        form.Button1->click();
    });
    answers_->AnswerDialog([](QDialog& dialog) {
        auto& picker = static_cast<TForm4&>(dialog);
        Row(picker.ListView1, "Ann")->setCheckState(0, Qt::Checked);
        picker.BitBtn1->click();
    });
    Form12->Button1->click();
    EXPECT_EQ(MailGroupList.back().To, "ann@example.org; ");
    Select(Form12->ListView1, "Friends");
    Form12->Button2->click();
    LoadGroups();
    ASSERT_EQ(MailGroupList.size(), 2u);
    EXPECT_EQ(MailGroupList[0].Name, "Family");
}

TEST_F(AddressBookWindowsTest, CsvImportMapsFieldsAsksAboutTakenNamesAndReportsBadMappings) {
    const QString csv =
        QString::fromStdString(test::SourceDir() + "/tests/data/addressbook/outlook-contacts.csv");
    IMContacts->Edit1->setText(QStringLiteral(","));
    IMContacts->OpenCsvFile(csv);
    EXPECT_TRUE(IMContacts->Button2->isEnabled());
    EXPECT_EQ(IMContacts->ListBox1->item(2)->text(), QStringLiteral("3: Name: Ann Lee"));
    EXPECT_EQ(IMContacts->ComboBoxes[0]->currentText(), QStringLiteral("Nil"));
    IMContacts->ComboBoxes[0]->setCurrentText(QStringLiteral("3"));
    IMContacts->ComboBoxes[1]->setCurrentText(QStringLiteral("4"));
    IMContacts->ComboBoxes[2]->setCurrentText(QStringLiteral("7"));
    IMContacts->Button2->click();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Ann Lee", "Bob O\"Brien", "Jürgen Müller"}));
    EXPECT_EQ(ContactFieldText(ContactFile.ReadAll()[0], ContactField::Company), "Example Trading, Ltd");
    EXPECT_EQ(Column(Form5->ListView1, 0).size(), 3);

    // The same file again: each name asked about; Yes and a new name for Ann.
    answers_->AnswerQuestion(true);
    answers_->AnswerDialog(AcceptWithText(QStringLiteral("Ann Lee (2)")));
    answers_->AnswerQuestion(false);
    answers_->AnswerQuestion(false);
    IMContacts->Button2->click();
    EXPECT_EQ(StoredNames().back(), "Ann Lee (2)");
    EXPECT_EQ(StoredNames().size(), 4u);

    IMContacts->ComboBoxes[1]->setCurrentText(QStringLiteral("12"));
    IMContacts->Button2->click();
    EXPECT_EQ(StoredNames().size(), 4u);
    EXPECT_NE(answers_->Requests().back().text.indexOf(QStringLiteral("Mail- Address:")), -1);
}

TEST_F(AddressBookWindowsTest, AVCardFillsTheEditorAndItsSaveAddsAContact) {
    answers_->AnswerDialog([](QDialog& dialog) {
        auto& editor = static_cast<TForm22&>(dialog);
        EXPECT_EQ(editor.Edit9->text(), QStringLiteral("Ann Lee"));
        EXPECT_EQ(editor.Edit8->text(),
                  QStringLiteral("ann.lee@example.org; ann@home.example; a.lee@work.example; ").left(50));
        EXPECT_EQ(editor.Edit7->text(), QStringLiteral("+44 20 7946 0001; +44 7700 900123; "));
        EXPECT_EQ(editor.Edit4->text(), QStringLiteral("London"));
        editor.BitBtn1->click();
    });
    ImportVCardToEditor(test::SourceDir() + "/tests/data/addressbook/ann-lee-v30.vcf");
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Ann Lee"});

    profile_.write("broken.vcf", "BEGIN:VCARD\r\nFN:Half\r\n");
    answers_->AnswerMessage();
    answers_->AnswerDialog([](QDialog& dialog) {
        EXPECT_EQ(static_cast<TForm22&>(dialog).Edit9->text(), QStringLiteral("Half"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ImportVCardToEditor(profile_.file("broken.vcf"));
    const auto& requests = answers_->Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const ModalRequest& r) {
        return r.kind == ModalRequest::Kind::Message && r.text == QStringLiteral("Failure in vCard");
    }));
    EXPECT_EQ(StoredNames().size(), 1u);
}

TEST_F(AddressBookWindowsTest, ASendersContactStartsFromItsNameAndBareAddressOnly) {
    ContactRecord old;
    SetContactField(old, ContactField::Company, "Left Over Ltd");
    SetContactField(old, ContactField::Note, "an earlier contact's note");
    Form22->ShowRecord(old);
    ShowContactEditorForSender("\"Chloé Dubois\" <Chloe@Example.fr>");
    EXPECT_TRUE(Form22->isVisible());
    EXPECT_EQ(Form22->Edit9->text(), QStringLiteral("Chloé Dubois"));
    EXPECT_EQ(Form22->Edit8->text(), QStringLiteral("chloe@example.fr"));
    EXPECT_EQ(Form22->Edit2->text(), QString());
    EXPECT_EQ(Form22->Edit11->text(), QString());
    Form22->BitBtn1->click();
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Chloé Dubois"});
}

} // namespace
} // namespace zora
