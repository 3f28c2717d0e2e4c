// The options dialog on its own: the page tree leads to every page, each
// kind of control changes the store and "Save and Close" writes Setup.ini,
// Escape leaves both as they were.

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "core/string_list.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/options_dialog.h"
#include "core/ui/radio_group.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Gives each test a form of its own on a temporary profile. Settings, language texts and
// UserFolder are globals, so they are set before the form is built and the settings and the folder
// are put back afterwards.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UserFolder;
        UserFolder = profile_.path() + "/";
        // Pages are looked up by their node text in the current language, so the tests need a
        // known language. Loading it here for each test also undoes the texts that
        // EveryPageIsReachableFromTheTree changes.
        LoadEnglishTexts(test::SourceDir() + "/resources");
        PublishSettings(Settings());
        form_ = std::make_unique<TForm2>();
    }
    void TearDown() override {
        // The form goes before the settings and the folder it works with are put back.
        form_.reset();
        PublishSettings(Settings());
        UserFolder = saved_;
    }
    template <typename T>
    T* Control(const char* name) {
        // T must fit the real class of the widget, because findChild matches type and object name
        // together. A miss is reported by name, but the null pointer is still returned, as ASSERT
        // cannot be used in a function that returns a value.
        T* control = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    std::vector<std::string> SetupLines() {
        StringList lines;
        lines.LoadFromFile(profile_.file("Setup.ini"));
        return lines.Lines();
    }

    test::TempDir profile_;
    std::string saved_;
    std::unique_ptr<TForm2> form_;
};

TEST_F(OptionsDialogTest, EveryPageIsReachableFromTheTree) {
    std::set<int> reached;
    // Collects both levels of the tree: 9 top nodes and 19 children make the 28 items.
    std::vector<QTreeWidgetItem*> items;
    QTreeWidget* tree = form_->TreeView1;
    ASSERT_EQ(tree->topLevelItemCount(), 9);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        items.push_back(tree->topLevelItem(i));
        for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
            items.push_back(tree->topLevelItem(i)->child(k));
    }
    EXPECT_EQ(items.size(), 28u);
    for (QTreeWidgetItem* item : items) {
        tree->setCurrentItem(item);
        form_->TreeView1Click(item);
        reached.insert(form_->PageControl1->currentIndex());
    }
    // As many distinct pages as items means that no two nodes open the same page.
    EXPECT_EQ(reached.size(), 28u);
    const struct {
        const char* node;
        const char* page;
    } spots[] = {{"General", "GeneralPage"}, {"Language", "LanguagePage"}, {"Colors", "ColorsPage"},
                 {"Proxy", "ProxyPage"},     {"Commands", "CommandsPage"}, {"Black list", "BlackListPage"},
                 {"Encrypt", "EncryptPage"}};
    // The count alone would not notice two pages swapped, so some nodes are checked against the
    // page they have to open.
    for (const auto& s : spots) {
        const int page = TForm2::PageOfNodeText(QString::fromLatin1(s.node));
        ASSERT_GE(page, 0) << s.node;
        EXPECT_EQ(form_->Page(page)->objectName().toStdString(), s.page) << s.node;
    }
    EXPECT_EQ(TForm2::PageOfNodeText(QStringLiteral("No such node")), -1);
    // Two node texts alike: the later page wins.
    std::vector<std::string> texts = LanguageTexts.Texts();
    texts[175] = texts[645]; // "Backup" reads as "Database"
    // The lookup uses the texts as they are at the moment of the call, so changing them after the
    // form was built still has an effect.
    LanguageTexts.Assign(texts);
    EXPECT_EQ(
        form_->Page(TForm2::PageOfNodeText(QString::fromStdString(texts[645])))->objectName().toStdString(),
        "BackupPage");
}

TEST_F(OptionsDialogTest, EachKindOfControlReachesTheStoreAndSaveAndCloseWritesIt) {
    form_->show();
    Control<QCheckBox>("TntCheckBox1")->click();             // StartMinimized, line 59
    // The field starts with "3" and the keys are added at the end. The letters are refused and the
    // point is accepted, which gives "31.5".
    QTest::keyClicks(Control<QLineEdit>("Edit10"), "x1.5y"); // AutoCheckInterval, line 3
    // The field starts with "50". The 7 is added and the point is refused, which gives "507".
    QTest::keyClicks(Control<QLineEdit>("TntEdit4"), "7.");  // TickerHeight, line 149: digits only
    Control<QSpinBox>("SpinEdit3")->setValue(11);            // MessageListFontSize, line 151
    Control<RadioGroup>("TntRadioGroup2")->SetItemIndex(2);  // ReceiptMode, line 70
    QComboBox* color = Control<QComboBox>("ColorBox17");     // TickerFontColor, line 142
    const int red = color->findText(QStringLiteral("Red"));
    color->setCurrentIndex(red);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it itself.
    emit color->activated(red);
    Control<QSlider>("TrackBar2")->setValue(80);         // TickerTransparency, line 146
    Control<QToolButton>("SpeedButton4")->click();       // ListStyleNewMessage2, line 98
    // Here the changed index is enough without activated. Index 4 ends up in the store as the text
    // "5".
    Control<QComboBox>("ComboBox1")->setCurrentIndex(4); // ComposeTextSize, line 55
    EXPECT_FALSE(Control<QLineEdit>("Edit3")->isEnabled());
    // The path field is disabled until this box is ticked, so the click has to come before the
    // typing.
    Control<QCheckBox>("TntCheckBox24")->click();                      // UseCustomBrowser, line 158
    QTest::keyClicks(Control<QLineEdit>("Edit3"), "/usr/bin/browser"); // CustomBrowserPath, line 159

    // Nothing has been saved yet: each control changes the shared settings as soon as it is used.
    const auto s = CurrentSettings();
    EXPECT_TRUE(s->StartMinimized);
    EXPECT_EQ(s->AutoCheckInterval, "31.5");
    EXPECT_EQ(Control<QLineEdit>("Edit10")->text().toStdString(), "31.5");
    EXPECT_EQ(s->TickerHeight, "507");
    EXPECT_EQ(s->MessageListFontSize, 11);
    EXPECT_EQ(s->ReceiptMode, 2);
    EXPECT_EQ(s->TickerFontColor, ColorRed);
    EXPECT_EQ(s->TickerTransparency, 80);
    EXPECT_TRUE(s->ListStyleNewMessage2);
    EXPECT_EQ(s->ComposeTextSize, "5");
    EXPECT_EQ(s->CustomBrowserPath, "/usr/bin/browser");
    // The file appears only with the save below; until then the changes live in memory alone.
    EXPECT_FALSE(std::filesystem::exists(profile_.file("Setup.ini")));

    form_->BitBtn22->click();
    EXPECT_FALSE(form_->isVisible());
    const std::vector<std::string> lines = SetupLines();
    ASSERT_EQ(lines.size(), 162u);
    EXPECT_EQ(lines[59], "True");
    EXPECT_EQ(lines[3], "31.5");
    EXPECT_EQ(lines[149], "507");
    EXPECT_EQ(lines[151], "11");
    EXPECT_EQ(lines[70], "2");
    // A colour is written as a decimal number, not by name.
    EXPECT_EQ(lines[142], std::to_string(ColorRed));
    EXPECT_EQ(lines[146], "80");
    // This style flag is written as "T", unlike the "True" of the check boxes above.
    EXPECT_EQ(lines[98], "T");
    EXPECT_EQ(lines[55], "5");
    EXPECT_EQ(lines[158], "True");
    EXPECT_EQ(lines[159], "/usr/bin/browser");
}

TEST_F(OptionsDialogTest, EscapeLeavesTheSettingsAndSetupIniAsTheyWere) {
    ChangeSettings([](Settings& s) {
        s.AutoCheckInterval = "9";
        s.UseProxy = true;
    });
    // Writes the starting state to disk, so the test can compare the file as well as the settings
    // in memory.
    SaveSettings(UserFolder);
    const std::string before = profile_.read("Setup.ini");
    // A copy of the settings, so that later changes in the dialog cannot alter it.
    const Settings was = *CurrentSettings();
    form_->show();
    QTest::keyClicks(Control<QLineEdit>("Edit10"), "0");
    Control<QCheckBox>("CheckBox33")->click();
    Control<QCheckBox>("CheckBox25")->click();
    Control<QComboBox>("ComboBox2")->setCurrentIndex(3);
    emit Control<QComboBox>("ComboBox2")->activated(3);
    // The "0" is added behind the "9". Checking it here proves that there is a change for Escape
    // to take back.
    EXPECT_EQ(CurrentSettings()->AutoCheckInterval, "90");
    EXPECT_TRUE(CurrentSettings()->ListStyleAnsweredMessage3);
    // Released in any field.
    QTest::keyRelease(Control<QLineEdit>("Edit10"), Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(profile_.read("Setup.ini"), before);
    // Comparing the encoded lines covers everything that goes into Setup.ini in one step, not just
    // the controls touched here.
    EXPECT_EQ(EncodeSetupLines(*CurrentSettings()), EncodeSetupLines(was));
    // Shown again, the controls show the settings as they are.
    form_->show();
    EXPECT_EQ(Control<QLineEdit>("Edit10")->text().toStdString(), "9");
    EXPECT_TRUE(Control<QCheckBox>("CheckBox33")->isChecked());
}

// The box can be used only while both fields hold the same text. Two empty fields count as equal,
// which is why it starts enabled.
TEST_F(OptionsDialogTest, OptionsPasswordBoxNeedsTwoEqualFields) {
    form_->show();
    QCheckBox* box = form_->TntCheckBox14;
    EXPECT_TRUE(box->isEnabled());
    QTest::keyClicks(form_->TntEdit1, "secret");
    EXPECT_FALSE(box->isEnabled());
    // "secre" against "secret" still differs; the missing "t" typed below makes them equal.
    QTest::keyClicks(form_->TntEdit2, "secre");
    EXPECT_FALSE(box->isEnabled());
    QTest::keyClicks(form_->TntEdit2, "t");
    EXPECT_TRUE(box->isEnabled());
    form_->TntEdit1->clear();
    form_->TntEdit2->clear();
    // clear() does not emit textEdited as typing does. A key followed by Backspace brings the
    // fields back to equal and empty through real typing.
    QTest::keyClicks(form_->TntEdit2, "a");
    QTest::keyClick(form_->TntEdit2, Qt::Key_Backspace);
    EXPECT_TRUE(box->isEnabled());
    // The password reached the settings without the box being ticked, and emptying both fields did
    // not remove it.
    EXPECT_EQ(CurrentSettings()->OptionsPassword, "secret");
}

TEST_F(OptionsDialogTest, PresetsAndTheEnablingRules) {
    // A background colour that differs from the default, set before the preset is applied, shows
    // whether the preset overwrites it.
    ChangeSettings([](Settings& s) { s.ListColorOlder5DaysBack = ColorNavy; });
    form_->show();
    QComboBox* presets = form_->ComboBox2;
    presets->setCurrentIndex(3);
    emit presets->activated(3);
    EXPECT_TRUE(Control<QToolButton>("SpeedButton27")->isChecked()); // answered struck out
    EXPECT_TRUE(Control<QToolButton>("SpeedButton39")->isChecked()); // toggle 4 of older than 5 days
    EXPECT_FALSE(Control<QToolButton>("SpeedButton5")->isChecked());
    // The preset changes the style toggles but leaves this colour alone.
    EXPECT_EQ(CurrentSettings()->ListColorOlder5DaysBack, ColorNavy);

    QCheckBox* unzip = Control<QCheckBox>("CheckBox32");
    // Three controls are each disabled until their own check box is ticked. All three are checked
    // before the click as well, so a control that is enabled from the start would fail.
    EXPECT_FALSE(unzip->isEnabled());
    Control<QCheckBox>("CheckBox43")->click();
    EXPECT_TRUE(unzip->isEnabled());
    EXPECT_FALSE(form_->ListBox5->isEnabled());
    Control<QCheckBox>("CheckBox30")->click();
    EXPECT_TRUE(form_->ListBox5->isEnabled());
    EXPECT_FALSE(Control<QWidget>("GroupBox1")->isEnabled());
    Control<QCheckBox>("CheckBox33")->click();
    EXPECT_TRUE(Control<QWidget>("GroupBox1")->isEnabled());
}

// The users and nothing else, for the default-user box.
class TwoUsers : public OptionsActions {
public:
    void ApplySettings(const Settings&) override {}
    std::vector<std::string> AccountNames() override { return {"Work"}; }
    std::vector<std::string> UserNames() override { return {"alice", "bob"}; }
    void SaveMessageIndex() override {}
    void ResetAddressList() override {}
    // The capitals and the empty entry are there on purpose: the trusted list has to store the
    // address in lower case and skip the empty one.
    std::vector<std::string> ContactAddresses() override { return {"Carl@Example.TEST", ""}; }
    std::vector<std::string> SentFolderRecipients() override { return {"dora@example.test"}; }
    // Counted so that a test can see that saving and deleting a template each rebuild the menus.
    void RebuildTemplateMenus() override { ++menusRebuilt; }
    void RefreshContactList() override {}
    void RebuildFolderTree() override {}
    void RepaintMessageList() override {}
    std::vector<std::string> ProxyValues() override { return std::vector<std::string>(12); }
    void SetProxyValues(const std::vector<std::string>&) override {}
    bool RunDesktopAction(DesktopAction action) override {
        desktop.push_back(action);
        // The action is recorded before the result is chosen, so the failing one appears in the
        // list too.
        return action != DesktopAction::RegisterVcard; // one that fails
    }
    bool AutostartEnabled() override { return autostart; }
    bool SetAutostart(bool on) override {
        autostart = on;
        return true;
    }
    void SetStorePassword(bool checked, const std::string& password) override {
        // Keeps each call in order, so a test can check setting and removing the password
        // together.
        passwords.emplace_back(checked, password);
    }
    BackupSchedule LoadBackupSchedule() override { return {}; }
    void SaveBackupSchedule(const BackupSchedule&) override {}
    void BackupNow(bool) override {}
    void ScanStore() override {}
    void OptimizeStore() override {}
    int menusRebuilt = 0;
    std::vector<DesktopAction> desktop;
    // Starts as true, so the check box has to be ticked from the state of the desktop.
    bool autostart = true;
    std::vector<std::pair<bool, std::string>> passwords;
};

TEST_F(OptionsDialogTest, TheDesktopButtonsAndTheStorePasswordReachTheProgram) {
    TwoUsers actions;
    // The form reaches this object through a bare pointer, so it has to be cleared before the test
    // ends and the object is destroyed.
    SetOptionsActions(&actions);
    auto answered = std::make_unique<AnsweredModalWindows>();
    // This reference is good only until the previous windows are put back at the end of the test.
    AnsweredModalWindows& answers = *answered;
    std::unique_ptr<ModalWindows> previous = SetModalWindows(std::move(answered));
    // Fills the controls that reflect the state outside the settings; the form does not have to be
    // shown for it.
    form_->ShowProfileState();
    EXPECT_TRUE(Control<QCheckBox>("CheckBox40")->isChecked()); // as the desktop has it
    Control<QCheckBox>("CheckBox40")->click();
    EXPECT_FALSE(actions.autostart);
    for (const char* name : {"Button2", "Button7", "Button8", "Button15", "TntButton2"})
        Control<QPushButton>(name)->click();
    // The order follows the order of the clicks. Only RegisterVcard returns false, so just one
    // message is requested although five buttons were pressed.
    EXPECT_EQ(actions.desktop,
              (std::vector<DesktopAction>{DesktopAction::MailtoHandler, DesktopAction::DesktopShortcut,
                                          DesktopAction::MenuShortcut, DesktopAction::RegisterEml,
                                          DesktopAction::RegisterVcard}));
    EXPECT_EQ(answers.Requests().size(), 1u); // the failed one is told
    EXPECT_FALSE(Control<QPushButton>("TntButton3")->isEnabled());

    // The fields while the box is checked, the button while both agree.
    auto* box = Control<QCheckBox>("CheckBox11");
    auto* first = Control<QLineEdit>("Edit22");
    auto* second = Control<QLineEdit>("TntEdit3");
    auto* set = Control<QPushButton>("Button12");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(first->isEnabled());
    box->click();
    EXPECT_TRUE(first->isEnabled() && second->isEnabled());
    first->setText(QString::fromUtf8("s\xC3\xA9same"));
    // Only the first field is filled, so the two differ and the button stays off until the second
    // gets the same text.
    EXPECT_FALSE(set->isEnabled());
    second->setText(first->text());
    // A click on a disabled button does nothing, so the test stops here instead of failing later
    // on a missing call.
    ASSERT_TRUE(set->isEnabled());
    set->click();
    // With the box unticked and both fields empty the button still works and passes on {false,
    // ""}.
    box->click();
    first->clear();
    second->clear();
    set->click();
    EXPECT_EQ(actions.passwords,
              (std::vector<std::pair<bool, std::string>>{{true, "s\xC3\xA9same"}, {false, ""}}));
    SetModalWindows(std::move(previous));
    SetOptionsActions(nullptr);
}

TEST_F(OptionsDialogTest, ListsTemplatesAndTheDefaultUserActAtOnce) {
    TwoUsers actions;
    SetOptionsActions(&actions);
    const std::string savedProgram = ProgramFolder;
    // AutoLogin.dat belongs to the program folder. Pointing that at the temporary profile keeps
    // the test away from real files; the old value is restored at the end.
    ProgramFolder = UserFolder;
    form_->show();

    // The default user: Escape does not take back what the box wrote.
    form_->ShowDefaultUsers();
    QComboBox* users = form_->ComboBox7;
    // One entry for no default user comes before the two names, so index 0 means none and "bob" is
    // index 2.
    ASSERT_EQ(users->count(), 3);
    EXPECT_EQ(users->currentIndex(), 0);
    users->setCurrentIndex(2);
    emit users->activated(2);
    EXPECT_EQ(profile_.read("AutoLogin.dat"), "bob");
    // Filling the box again has to read the choice back from the file that was just written.
    form_->ShowDefaultUsers();
    EXPECT_EQ(form_->ComboBox7->currentIndex(), 2);
    users->setCurrentIndex(0);
    emit users->activated(0);
    // Choosing no default user deletes the file and does not leave an empty one.
    EXPECT_FALSE(std::filesystem::exists(profile_.file("AutoLogin.dat")));

    // The black list: typed in capitals, stored once in lower case; Delete removes the selected.
    QLineEdit* black = Control<QLineEdit>("Edit14");
    QPushButton* add = Control<QPushButton>("BitBtn17");
    for (const char* typed : {"Spam@Bad.TEST", "spam@bad.test", "other@bad.test"}) {
        black->setText(QString::fromLatin1(typed));
        add->click();
    }
    EXPECT_EQ(profile_.read("SpamList.dat"), "other@bad.test\r\nspam@bad.test\r\n");
    form_->ListBox3->item(0)->setSelected(true);
    QTest::keyRelease(form_->ListBox3, Qt::Key_Delete);
    EXPECT_EQ(profile_.read("SpamList.dat"), "spam@bad.test\r\n");
    // The trusted list from the contacts and the sent folders.
    Control<QPushButton>("Button13")->click();
    Control<QPushButton>("Button14")->click();
    // Both buttons add to the same file: the first result is still there after the second click.
    EXPECT_EQ(profile_.read("MList.dat"), "carl@example.test\r\ndora@example.test\r\n");
    // The list in memory has to follow the file, not just the file itself.
    EXPECT_GE(TrustedAddresses.IndexOf("dora@example.test"), 0);

    // A user template saved under a name of ampersands and letters, then deleted.
    form_->Edit11->setText(QStringLiteral("Th&anks"));
    form_->Memo2->setPlainText(QStringLiteral("Thank you"));
    Control<QPushButton>("BitBtn8")->click();
    EXPECT_EQ(form_->ListBox2->count(), 1);
    // The ampersand is dropped from the name, and the file uses the shortened name as well.
    EXPECT_EQ(form_->ListBox2->item(0)->text().toStdString(), "Thanks");
    EXPECT_NE(profile_.read("Template.dat").find("Thanks\r\nThank you\r\n"), std::string::npos);
    form_->ListBox2->setCurrentRow(0);
    Control<QPushButton>("BitBtn13")->click();
    EXPECT_EQ(form_->ListBox2->count(), 0);
    // One rebuild for the save and one for the deletion.
    EXPECT_EQ(actions.menusRebuilt, 2);

    // A template memo saves its file with every change.
    form_->TemplateMemos[1]->setPlainText(QStringLiteral("Re"));
    // The file is UTF-16 little endian: 2 bytes of byte order mark, 4 for "Re" and 4 for the added
    // line end make 10. The length is given because the zero bytes would otherwise end the string
    // early.
    EXPECT_EQ(profile_.read("ReplyTemplate.dat"), std::string("\xFF\xFER\0e\0\r\0\n\0", 10));

    QTest::keyRelease(form_->TreeView1, Qt::Key_Escape);
    // Escape takes back settings only; the lists and templates were written at once and stay as
    // they are.
    EXPECT_EQ(profile_.read("SpamList.dat"), "spam@bad.test\r\n");
    EXPECT_EQ(profile_.read("ReplyTemplate.dat").size(), 10u);
    SetOptionsActions(nullptr);
    ProgramFolder = savedProgram;
    // The template list is global as well, so it is emptied for the tests that follow.
    TemplateList.Clear();
}

} // namespace
} // namespace zora
