// The account the wizard's Finish makes: its record, its folders, and the
// names it refuses.
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "store/folder_settings.h"
#include "tests/store/store_fixture.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_list.h"
#include "transfer/wizard_account.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Runs the wizard's Finish against a store of its own with known folder names. The language texts
// and global lists live outside the fixture, so both are set up before each test and reset after
// it.
class WizardAccountTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        CreateGlobalLists();
        // The four constants index this vector without a bounds check, so its size must exceed
        // each of them. The texts end in a backslash because they are appended to the account's
        // own folder: "Home\" and "Out\" give "Home\Out\" as the sent folder.
        std::vector<std::string> texts(700);
        texts[kOutgoingFolderText] = "Out\\";
        texts[kDeletedFolderText] = "Trash\\";
        texts[kToSendFolderText] = "Queue\\";
        texts[kTempFolderText] = "Drafts\\";
        LanguageTexts.Assign(texts);
    }
    void TearDown() override {
        LanguageTexts.Assign({});
        CreateGlobalLists();
        StoreTest::TearDown();
    }

    // A form that Finish accepts. Fields left alone keep the form's defaults, and the tests rely
    // on some of them: without RadioGroup2 the protocol is 0, and without Edit14 the SMTP port is
    // 25.
    static WizardForm Filled() {
        WizardForm f;
        f.TntEdit1 = "J\xC3\xBCrgen Doe";
        f.TntEdit2 = "juergen@example.org";
        f.TntEdit3 = "Home";
        f.TntEdit5 = "juergen";
        f.TntEdit6 = "s3cret";
        f.Edit6 = "pop.example.org";
        f.Edit7 = "smtp.example.org";
        f.Edit20 = "https://dav.example.org/";
        f.Edit8 = "995";
        f.ComboBox8 = 4;
        f.TntCheckBox2 = false;
        return f;
    }
};

TEST_F(WizardAccountTest, FinishBuildsTheRecordOfTheTable) {
    // Starts from a filled record, so a member that the build forgets to set shows up as a
    // difference below.
    TMailAccount a = test::SampleAccount("left over");
    ASSERT_FALSE(BuildWizardAccount(Filled(), a));
    TMailAccount expected;
    expected.Name = "Home";
    expected.DisplayName = "J\xC3\xBCrgen Doe";
    expected.Address = "juergen@example.org";
    expected.Login = expected.SmtpLogin = "juergen";
    expected.Password = expected.SmtpPassword = "s3cret";
    expected.SavePassword = true;
    expected.IncomingHost = "pop.example.org";
    expected.SmtpHost = "smtp.example.org";
    expected.IncomingPort = 995;
    expected.SmtpPort = 25;
    expected.IncomingSslMode = 4;
    expected.SmtpSslMode = kNewAccountSecurity;
    expected.Protocol = 0;
    expected.SmtpAuth = true;
    expected.LeaveOnServer = false;
    expected.AutoCheck = true;
    expected.Timeout = expected.ServerDays = expected.CheckInterval = -1;
    expected.IncomingFolder = "Home\\";
    expected.SentFolder = "Home\\Out\\";
    expected.DeletedFolder = "Home\\Trash\\";
    expected.ToSendFolder = "Home\\Queue\\";
    expected.DraftsFolder = "Home\\Drafts\\";
    expected.SpamFolder = "Home\\Spam\\";
    EXPECT_EQ(test::Members(a), test::Members(expected));
    EXPECT_EQ(WizardFolders(a), (std::vector<std::string>{"Home\\", "Home\\Trash\\", "Home\\Queue\\",
                                                          "Home\\Drafts\\", "Home\\Out\\", "Home\\Spam\\"}));
}

// Protocol 2 takes the host from Edit20 instead of Edit6, though both are filled. Without a saved
// password both password members are emptied, while the SMTP login stays.
TEST_F(WizardAccountTest, WebDavTakesItsHostAndSavePasswordOffKeepsNone) {
    WizardForm f = Filled();
    f.RadioGroup2 = 2;
    f.TntCheckBox1 = false;
    TMailAccount a;
    ASSERT_FALSE(BuildWizardAccount(f, a));
    EXPECT_EQ(a.Protocol, 2);
    EXPECT_EQ(a.IncomingHost, "https://dav.example.org/");
    EXPECT_EQ(a.SmtpHost, "smtp.example.org"); // kept as typed, though hidden
    EXPECT_FALSE(a.SavePassword);
    EXPECT_EQ(a.Password, "");
    EXPECT_EQ(a.SmtpPassword, "");
    EXPECT_EQ(a.SmtpLogin, "juergen");
}

// A folder that is already there must neither stop Finish nor appear twice in the list.
TEST_F(WizardAccountTest, FinishStoresTheAccountAndCreatesItsFolders) {
    ASSERT_TRUE(AddFolderSettings("Home\\Trash\\")); // one exists already
    EXPECT_EQ(FinishAccountWizard(Filled()), "");
    TMailAccount stored;
    GetAccountByName("Home", stored);
    EXPECT_EQ(stored.Login, "juergen");
    StringList folders;
    GetFolderList(folders);
    EXPECT_EQ(folders.Lines(), (std::vector<std::string>{"Home\\", "Home\\Drafts\\", "Home\\Out\\",
                                                         "Home\\Queue\\", "Home\\Spam\\", "Home\\Trash\\"}));
}

TEST_F(WizardAccountTest, FinishRefusesANameTakenMeanwhileABackslashAndABadPort) {
    // An account of the name made in the dialog while the wizard was open.
    StoreAccount(test::SampleAccount("Home"));
    // Read after the direct store, so the comparison at the end catches a write by any of the
    // three refused calls.
    const std::string before = profile_.read("MailAccount.dat");
    EXPECT_EQ(FinishAccountWizard(Filled()), "Home already exists");
    WizardForm nested = Filled();
    nested.TntEdit3 = "Home\\Work";
    EXPECT_NE(FinishAccountWizard(nested), "");
    WizardForm badPort = Filled();
    // A free name, so that the refusal comes from the port and not from "Home" being taken.
    badPort.TntEdit3 = "Other";
    // The trailing blank alone makes the port invalid.
    badPort.Edit14 = "25 ";
    EXPECT_NE(FinishAccountWizard(badPort).find("SMTP port"), std::string::npos);
    EXPECT_EQ(profile_.read("MailAccount.dat"), before);
    StringList folders;
    GetFolderList(folders);
    // The account stored directly brought no folders, so an empty list shows that no refused call
    // left one behind.
    EXPECT_TRUE(folders.Empty());
}

} // namespace
} // namespace zora
