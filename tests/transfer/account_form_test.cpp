// The accounts dialog's controls as values: an account shown and read back,
// the new-account values, the protocol switch, the port defaults, the root
// folder and the folder texts as they are stored.
#include "core/language_texts.h"
#include "store/folder_settings.h"
#include "tests/store/store_fixture.h"
#include "tests/transfer/account_fixture.h"
#include "transfer/account_form.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Folder texts of our own for entries 604-608, so a swap shows.
void UseFolderTexts() {
    // Long enough for entries 604 to 608 to exist; the others stay empty. The texts are global, so
    // a test that calls this empties LanguageTexts again at its end.
    std::vector<std::string> texts(700);
    texts[kIncomingFolderText] = "In\\";
    texts[kOutgoingFolderText] = "Out\\";
    texts[kDeletedFolderText] = "Trash\\";
    texts[kToSendFolderText] = "Queue\\";
    texts[kTempFolderText] = "Drafts\\";
    LanguageTexts.Assign(texts);
}

// An account whose every member differs from every other one and from the
// new-account values: every flag the form can show set the other way round.
TMailAccount EveryFieldSet() {
    // SampleAccount leaves some flags at the values of a new record, so they are set here along
    // with the ones that must differ.
    TMailAccount a = test::SampleAccount("Work");
    // With IMAP the form would show Leave Mail on Server as checked whatever the account says.
    // POP3 lets the false below be seen.
    a.Protocol = ProtocolPop3;
    a.LeaveOnServer = false;
    a.PreviewHeaders = true;
    a.DeleteFromServer = true;
    a.NoSpamCheck = true;
    a.PopBeforeSmtp = true;
    a.AutoCheck = false;
    a.SavePassword = true;
    // The two security modes differ, so showing one in the other's box would be noticed.
    a.IncomingSslMode = 3;
    a.SmtpSslMode = 7;
    // The empty last line must survive as well: the signature is a list of lines, not one text
    // trimmed at its end.
    a.Signature = {"-- ", "Jane", ""};
    a.ImapFolders = {"INBOX", "Lists/Qt"};
    return a;
}

TEST(AccountFormTest, AnAccountShownPutsEveryFieldIntoItsControl) {
    const TMailAccount a = EveryFieldSet();
    AccountForm f;
    ShowAccountInForm(a, f);
    // The host is expected in both Edit6 and Edit20, since which one is read back depends on the
    // protocol. "600" and "14" are the sample's check interval and server days as text.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {f.Edit5, a.Name},
        {f.Edit1, a.DisplayName},
        {f.Edit2, a.Address},
        {f.TntEdit1, a.ReplyToAddress},
        {f.TntEdit2, "600"},
        {f.Edit15, "14"},
        {f.Edit3, a.Login},
        {f.Edit4, a.Password},
        {f.Edit12, a.SmtpLogin},
        {f.Edit13, a.SmtpPassword},
        {f.Edit6, a.IncomingHost},
        {f.Edit20, a.IncomingHost},
        {f.Edit8, "993"},
        {f.Edit7, a.SmtpHost},
        {f.Edit14, "465"},
        {f.Edit9, "30000"},
        {f.ComboBox3, a.IncomingFolder},
        {f.ComboBox11, a.SentFolder},
        {f.ComboBox12, a.DeletedFolder},
        {f.ComboBox10, a.ToSendFolder},
        {f.ComboBox13, a.DraftsFolder},
        {f.ComboBox2, a.SpamFolder},
    };
    // Walking by index lets a failure name its pair, as the pairs themselves do not say which
    // control they came from.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].first, texts[i].second) << "text " << i;
    // TntCheckBox2 and CheckBox7 have no flag in the account. They are on because the interval and
    // the day count are set, that is, not -1.
    const std::vector<std::pair<bool, bool>> flags = {
        {f.CheckBox12, a.AutoCheck},        {f.TntCheckBox2, true},
        {f.CheckBox15, a.PreviewHeaders},   {f.CheckBox5, a.LeaveOnServer},
        {f.CheckBox23, a.DeleteFromServer}, {f.CheckBox7, true},
        {f.TntCheckBox1, a.NoSpamCheck},    {f.CheckBox24, a.AuthPop},
        {f.CheckBox1, a.SavePassword},      {f.CheckBox2, a.SmtpAuth},
        {f.TntCheckBox3, a.PopBeforeSmtp},
    };
    for (std::size_t i = 0; i < flags.size(); ++i)
        EXPECT_EQ(flags[i].first, flags[i].second) << "flag " << i;
    EXPECT_EQ(f.RadioGroup2, ProtocolPop3);
    EXPECT_EQ(f.ComboBox8, 3);
    EXPECT_EQ(f.ComboBox1, 7);
    EXPECT_EQ(f.ListBox2, a.ImapFolders);
    EXPECT_EQ(f.Memo1, a.Signature);
}

TEST(AccountFormTest, TheControlsReadBackGiveTheAccountShown) {
    // WebDav is included because its host is read from another field. The round trip works only if
    // showing has filled both.
    for (const int protocol : {ProtocolPop3, ProtocolImap, ProtocolWebDav}) {
        TMailAccount a = EveryFieldSet();
        a.Protocol = protocol;
        a.LeaveOnServer = true; // an IMAP account always shows it
        AccountForm f;
        f.ComboBox14 = "Root";
        ShowAccountInForm(a, f);
        EXPECT_EQ(f.ComboBox14, "Root"); // not the account's
        // Reading into another account's record shows any member the form fails to overwrite, as
        // it would keep the text of "other".
        TMailAccount read = test::SampleAccount("other");
        // The form has no controls for the spares. They are set to unusual values here to show
        // that reading does not keep them.
        read.SpareNumber = 5;
        read.SpareFlag = read.SpareFlag2 = true;
        // ReadAccountForm returns an error text or nothing, so false means that the form was read.
        ASSERT_FALSE(ReadAccountForm(f, read)) << protocol;
        EXPECT_EQ(test::Members(read), test::Members(a)) << protocol; // the spares as a new record has them
    }
}

TEST(AccountFormTest, SwitchedOffControlsReadAsNone) {
    TMailAccount a = EveryFieldSet();
    // -1 means none for both the interval and the day count. Showing them differs, though: the
    // interval's text becomes empty, the day count's text becomes "-1".
    a.CheckInterval = -1;
    a.ServerDays = -1;
    AccountForm f;
    // Text from an account shown earlier must be cleared, not left beside a box that is off.
    f.TntEdit2 = "left over";
    ShowAccountInForm(a, f);
    EXPECT_FALSE(f.TntCheckBox2);
    EXPECT_EQ(f.TntEdit2, "");
    EXPECT_FALSE(f.CheckBox7);
    EXPECT_EQ(f.Edit15, "-1");

    // A day count typed but switched off, an interval that is no number.
    f.Edit15 = "30";
    // Here the box is on but its text is no number. The interval then quietly becomes none, while
    // a bad port, time-out or day count makes the whole reading fail.
    f.TntCheckBox2 = true;
    f.TntEdit2 = "ten";
    TMailAccount read;
    ASSERT_FALSE(ReadAccountForm(f, read));
    EXPECT_EQ(read.ServerDays, -1);
    EXPECT_EQ(read.CheckInterval, -1);

    f.CheckBox1 = false; // "Save Password" off: neither password is kept
    ASSERT_FALSE(ReadAccountForm(f, read));
    EXPECT_FALSE(read.SavePassword);
    EXPECT_EQ(read.Password, "");
    EXPECT_EQ(read.SmtpPassword, "");
    // Only the passwords are dropped; the login stays with the account.
    EXPECT_EQ(read.Login, a.Login);
}

TEST(AccountFormTest, ShowingAnAccountFollowsItsProtocol) {
    // Each case holds a change to the account and a check of the form as plain function pointers,
    // so its lambdas cannot capture anything.
    struct Case {
        const char* what;
        void (*change)(TMailAccount&);
        void (*check)(const AccountForm&);
    };
    const Case cases[] = {
        {"an IMAP account shows Leave Mail on Server checked, with its own deletion settings",
         [](TMailAccount& a) {
             a.Protocol = ProtocolImap;
             a.LeaveOnServer = false;
         },
         [](const AccountForm& f) {
             EXPECT_TRUE(f.CheckBox5);
             // The account's own deletion settings stay visible. SwitchProtocol would clear both
             // boxes on a change to IMAP, but showing a stored account must not.
             EXPECT_TRUE(f.CheckBox23);
             EXPECT_TRUE(f.CheckBox7);
             EXPECT_EQ(f.Edit15, "14");
             EXPECT_EQ(f.Edit8, "993"); // the stored port, not the switch's
         }},
        {"a protocol out of range leaves the group as it was", [](TMailAccount& a) { a.Protocol = 7; },
         [](const AccountForm& f) { EXPECT_EQ(f.RadioGroup2, ProtocolWebDav); }},
        {"a security mode of 9 or more leaves its box as it was",
         [](TMailAccount& a) {
             // 9 is the first mode without an entry in the box and 12 lies further out. Neither
             // may change the selection.
             a.IncomingSslMode = 9;
             a.SmtpSslMode = 12;
         },
         [](const AccountForm& f) {
             EXPECT_EQ(f.ComboBox8, 2);
             EXPECT_EQ(f.ComboBox1, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMailAccount a = EveryFieldSet();
        c.change(a);
        AccountForm f;
        // These values differ from the account's POP3, 3 and 7. A control that keeps them was left
        // alone, and one that was set shows it.
        f.RadioGroup2 = ProtocolWebDav;
        f.ComboBox8 = 2;
        f.ComboBox1 = 6;
        ShowAccountInForm(a, f);
        c.check(f);
    }
}

TEST(AccountFormTest, TheIncomingHostOfAWebDavAccountIsItsOwnField) {
    AccountForm f;
    // Both host fields are filled at once, so the result shows which of them the protocol
    // selected.
    f.Edit6 = "pop.example.org";
    f.Edit20 = "https://dav.example.org/";
    f.Edit5 = "Dav";
    TMailAccount read;
    // Protocols 0 and 1 take the host from Edit6, protocol 2 from Edit20. The other fields keep
    // the defaults of a new form, which have to read without an error.
    for (const auto& [protocol, host] : {std::pair{0, "pop.example.org"}, std::pair{1, "pop.example.org"},
                                         std::pair{2, "https://dav.example.org/"}}) {
        f.RadioGroup2 = protocol;
        ASSERT_FALSE(ReadAccountForm(f, read));
        EXPECT_EQ(read.IncomingHost, host);
    }
}

TEST(AccountFormTest, ANumberFieldThatIsNoNumberReadsNothingAndSaysWhich) {
    struct Case {
        // A pointer to member lets one loop break a different field in each case.
        std::string AccountForm::*field;
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {&AccountForm::Edit8, "110a", "incoming port"},
        {&AccountForm::Edit14, "", "SMTP port"},
        {&AccountForm::Edit9, "1.5", "Time-Out"},
        {&AccountForm::Edit15, "two", "days"},
    };
    for (const Case& c : cases) {
        AccountForm f;
        f.Edit5 = "Work";
        // The day count is read as a number only when its box is on. It starts out valid, so the
        // field under test is the only wrong one.
        f.CheckBox7 = true;
        f.Edit15 = "3";
        // The member access c.field binds before .*, so this assigns to the field of the form that
        // the case names.
        f.*c.field = c.text;
        TMailAccount read = test::SampleAccount("kept");
        const auto error = ReadAccountForm(f, read);
        ASSERT_TRUE(error) << c.named;
        EXPECT_NE(error->find(c.named), std::string::npos) << *error;
        EXPECT_NE(error->find(std::string("\"") + c.text + "\""), std::string::npos) << *error;
        // A failed reading must leave the record whole, including members whose own fields were
        // fine.
        EXPECT_EQ(test::Members(read), test::Members(test::SampleAccount("kept")));
    }
}

TEST(AccountFormTest, ANewAccountStartsFromTheTableWithStartTls) {
    UseFolderTexts();
    AccountForm f;
    // The form is first filled from another account and changed further, so a control that the
    // reset forgets still shows an old value.
    ShowAccountInForm(EveryFieldSet(), f);
    f.CheckBox7 = true;
    f.Edit15 = "9";
    f.Edit20 = "https://dav/";
    f.ComboBox14 = "Root\\";
    f.RadioGroup2 = ProtocolWebDav;
    ResetToNewAccount(f);

    // These texts must be emptied. Edit20 is missing from the list on purpose of the expectations
    // below, where it keeps its text.
    for (const std::string* text : {&f.Edit5, &f.Edit1, &f.Edit2, &f.TntEdit1, &f.TntEdit2, &f.Edit3,
                                    &f.Edit4, &f.Edit12, &f.Edit13, &f.Edit6, &f.Edit7})
        EXPECT_EQ(*text, "");
    EXPECT_TRUE(f.CheckBox12);
    EXPECT_FALSE(f.TntCheckBox2);
    EXPECT_FALSE(f.CheckBox15);
    EXPECT_TRUE(f.CheckBox5);
    EXPECT_FALSE(f.CheckBox23);
    EXPECT_FALSE(f.TntCheckBox1);
    EXPECT_FALSE(f.CheckBox24);
    EXPECT_TRUE(f.CheckBox1);
    EXPECT_FALSE(f.CheckBox2);
    EXPECT_FALSE(f.TntCheckBox3);
    EXPECT_EQ(f.RadioGroup2, ProtocolPop3);
    // STARTTLS with its ports: the password never goes out in clear by default.
    EXPECT_EQ(f.ComboBox8, kNewAccountSecurity);
    EXPECT_EQ(f.ComboBox1, kNewAccountSecurity);
    EXPECT_EQ(std::string(kSecurityItems[kNewAccountSecurity]), "StartTLS: TSL v1.0");
    // The ports have to match the chosen security: 110 and 25 are the ones that IncomingPortFor
    // and SmtpPortFor give for STARTTLS with POP3.
    EXPECT_EQ(f.Edit8, "110");
    EXPECT_EQ(f.Edit14, "25");
    // -1 is the time-out a new account starts with. The field must hold a number, as
    // ReadAccountForm refuses a text that is none.
    EXPECT_EQ(f.Edit9, "-1");
    EXPECT_TRUE(f.ListBox2.empty());
    EXPECT_TRUE(f.Memo1.empty());
    EXPECT_EQ(f.ComboBox3, "In\\");
    EXPECT_EQ(f.ComboBox11, "Out\\");
    EXPECT_EQ(f.ComboBox12, "Trash\\");
    EXPECT_EQ(f.ComboBox10, "Queue\\");
    EXPECT_EQ(f.ComboBox13, "Drafts\\");
    // Only five of the six folders come from the language texts set above; the spam folder's name
    // is not among them.
    EXPECT_EQ(f.ComboBox2, "Spam\\");
    // What the table leaves unchanged.
    EXPECT_TRUE(f.CheckBox7);
    EXPECT_EQ(f.Edit15, "9");
    EXPECT_EQ(f.Edit20, "https://dav/");
    EXPECT_EQ(f.ComboBox14, "Root\\");
    LanguageTexts.Assign({});
}

TEST(AccountFormTest, PortsFollowTheProtocolAndTheSecurity) {
    struct Case {
        int protocol, security;
        const char* incoming;
        const char* smtp;
    };
    // Modes 1 to 4 form one group with ports of their own, tried at both ends, while 0 and 5 to 8
    // use the plain ones. WebDav gets the same incoming ports as IMAP. The SMTP port depends on
    // the security alone.
    const Case cases[] = {
        {ProtocolPop3, 0, "110", "25"},   {ProtocolPop3, 1, "995", "465"}, {ProtocolPop3, 4, "995", "465"},
        {ProtocolPop3, 5, "110", "25"},   {ProtocolPop3, 8, "110", "25"},  {ProtocolImap, 0, "143", "25"},
        {ProtocolImap, 2, "993", "465"},  {ProtocolImap, 6, "143", "25"},  {ProtocolWebDav, 3, "993", "465"},
        {ProtocolWebDav, 8, "143", "25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IncomingPortFor(c.protocol, c.security), c.incoming) << c.protocol << "/" << c.security;
        EXPECT_EQ(SmtpPortFor(c.security), c.smtp) << c.security;
    }
}

TEST(AccountFormTest, TheProtocolSwitchSetsThePortAndTheDeletionsOfImap) {
    // One form goes through three switches, so each step starts from what the one before left
    // behind. The port goes from 1234, unchanged by WebDav, to 995 and then 143.
    AccountForm f;
    f.CheckBox5 = false;
    f.CheckBox23 = true;
    f.CheckBox7 = true;
    f.Edit15 = "5";
    f.Edit8 = "1234";
    f.ComboBox8 = 4;
    f.RadioGroup2 = ProtocolWebDav;
    SwitchProtocol(f);
    EXPECT_EQ(f.Edit8, "1234"); // WebDav has no port of its own
    EXPECT_FALSE(f.CheckBox5);

    f.RadioGroup2 = ProtocolPop3;
    SwitchProtocol(f);
    EXPECT_EQ(f.Edit8, "995"); // the port of the chosen implicit TLS
    EXPECT_FALSE(f.CheckBox5);
    EXPECT_TRUE(f.CheckBox23);

    f.RadioGroup2 = ProtocolImap;
    // Mode 8 is outside the group 1 to 4, so IMAP gets 143 here and not 993.
    f.ComboBox8 = 8;
    SwitchProtocol(f);
    EXPECT_EQ(f.Edit8, "143");
    // IMAP always leaves mail on the server, so the switch checks that box and turns off both ways
    // of deleting there. The day count goes back to -1, or the old 5 would still stand in its
    // field.
    EXPECT_TRUE(f.CheckBox5);
    EXPECT_FALSE(f.CheckBox23);
    EXPECT_FALSE(f.CheckBox7);
    EXPECT_EQ(f.Edit15, "-1");
}

TEST(AccountFormTest, TheRootFolderPutsTheSixFoldersBelowIt) {
    UseFolderTexts();
    // With or without its final backslash, the root must give the same folders, never "Mail\\Out\"
    // with two backslashes in the middle.
    for (const char* root : {"Mail", "Mail\\"}) {
        AccountForm f;
        f.ComboBox14 = root;
        ApplyRootFolder(f);
        // Incoming mail goes into the root itself. The text "In\" is not appended, unlike the
        // other folders' texts.
        EXPECT_EQ(f.ComboBox3, "Mail\\");
        EXPECT_EQ(f.ComboBox11, "Mail\\Out\\");
        EXPECT_EQ(f.ComboBox12, "Mail\\Trash\\");
        EXPECT_EQ(f.ComboBox10, "Mail\\Queue\\");
        EXPECT_EQ(f.ComboBox13, "Mail\\Drafts\\");
        EXPECT_EQ(f.ComboBox2, "Mail\\Spam\\");
    }
    // A new form is used so that the folders of the loop above cannot hide a field that was not
    // written.
    AccountForm f;
    ApplyRootFolder(f); // no root: the folders lie at the top
    EXPECT_EQ(f.ComboBox3, "");
    EXPECT_EQ(f.ComboBox11, "Out\\");
    LanguageTexts.Assign({});
}

TEST(AccountFormTest, FolderTextsGetTheirBackslashesBeforeTheyAreStored) {
    AccountForm f;
    f.Edit5 = "Work";
    f.ComboBox3 = "Work";      // no final "\"
    f.ComboBox11 = "\\Sent\\"; // a leading one
    f.ComboBox12 = "\\";       // one character: as it is
    f.ComboBox10 = "X";
    f.ComboBox13 = "\\\\Deep\\";
    f.ComboBox2 = "";
    // Puts a missing backslash at the end and takes one away in front, but leaves texts of fewer
    // than two characters alone. So "Work" becomes "Work\", while "X" stays without one.
    NormaliseAccountFolders(f);
    EXPECT_EQ(f.ComboBox3, "Work\\");
    EXPECT_EQ(f.ComboBox11, "Sent\\");
    EXPECT_EQ(f.ComboBox12, "\\");
    EXPECT_EQ(f.ComboBox10, "X");
    EXPECT_EQ(f.ComboBox13, "\\Deep\\");
    EXPECT_EQ(f.ComboBox2, "");
    TMailAccount read;
    // Reading strips a leading backslash of its own. The double one before "Deep" loses the first
    // in NormaliseAccountFolders and the second here, and a lone backslash becomes empty.
    ASSERT_FALSE(ReadAccountForm(f, read));
    // Reading removes one more leading "\".
    EXPECT_EQ(read.IncomingFolder, "Work\\");
    EXPECT_EQ(read.SentFolder, "Sent\\");
    EXPECT_EQ(read.DeletedFolder, "");
    EXPECT_EQ(read.DraftsFolder, "Deep\\");
}

// The folders are created in the store, so this test needs StoreTest. It has a suite name of its
// own because GoogleTest does not allow TEST and TEST_F in one suite.
class AccountFoldersTest : public test::StoreTest {};

TEST_F(AccountFoldersTest, TheRootAndTheSixFoldersAreCreatedOnce) {
    // The sent folder exists beforehand, so creating the account's folders must cope with it and
    // not list it twice.
    ASSERT_TRUE(AddFolderSettings("Work\\Sent\\"));
    AccountForm f;
    // The root without its backslash and the incoming folder with it name the same folder, which
    // must appear once.
    f.ComboBox14 = "Work";
    f.ComboBox3 = "Work\\";
    f.ComboBox11 = "Work\\Sent\\";
    f.ComboBox12 = "Work\\Trash\\";
    f.ComboBox10 = "Work\\Queue\\";
    f.ComboBox13 = "Work\\Drafts\\";
    // An empty text creates no folder. Seven texts therefore give five folders: the root and
    // incoming folder count once and the spam folder not at all.
    f.ComboBox2 = "";
    CreateAccountFolders(f);
    StringList folders;
    GetFolderList(folders);
    // The expected order is alphabetical, not the order in which the controls were filled.
    EXPECT_EQ(folders.Lines(), (std::vector<std::string>{"Work\\", "Work\\Drafts\\", "Work\\Queue\\",
                                                         "Work\\Sent\\", "Work\\Trash\\"}));
}

TEST(AccountFormTest, ControlsFollowTheBoxesTheyDependOn) {
    AccountForm f;
    // Saving passwords is off and SMTP authentication on, so the SMTP login can be typed but
    // neither password can.
    f.CheckBox1 = false;
    f.CheckBox2 = true;
    f.CheckBox5 = true;
    f.CheckBox7 = false;
    f.CheckBox12 = false;
    AccountFormEnables e = EnablesOf(f);
    EXPECT_FALSE(e.Edit4);
    EXPECT_TRUE(e.Edit12);
    EXPECT_FALSE(e.Edit13); // needs both
    EXPECT_TRUE(e.CheckBox23);
    // The days box depends on leaving mail on the server, and its number on both. Here the box can
    // be ticked but is not, so Edit15 stays off.
    EXPECT_TRUE(e.CheckBox7);
    EXPECT_FALSE(e.Edit15);
    // Without automatic checking an interval has no use, so its box and its text are both switched
    // off.
    EXPECT_FALSE(e.TntCheckBox2);
    EXPECT_FALSE(e.TntEdit2);
    EXPECT_TRUE(e.CheckBox24 && e.CheckBox2 && e.CheckBox15);

    f.CheckBox1 = true;
    f.CheckBox5 = false;
    f.CheckBox7 = true;
    f.RadioGroup2 = ProtocolWebDav;
    e = EnablesOf(f);
    // Goes by what is ticked, not by what can be clicked: CheckBox2 still counts here although
    // WebDav switches the box itself off.
    EXPECT_TRUE(e.Edit13);
    EXPECT_FALSE(e.CheckBox23);
    EXPECT_FALSE(e.Edit15); // the leave box rules the days box
    EXPECT_FALSE(e.CheckBox24 || e.CheckBox2 || e.CheckBox15);

    f.RadioGroup2 = ProtocolImap; // IMAP always leaves its mail
    // The box is switched off because the user has no choice there; ShowAccountInForm and
    // SwitchProtocol both tick it for IMAP.
    EXPECT_FALSE(EnablesOf(f).CheckBox5);
}

TEST(AccountFormTest, ANameWithABackslashOrNoneIsRefused) {
    // An empty result means that the name can be used. For refused names only some text is
    // required, not its wording.
    EXPECT_EQ(AccountNameProblem("Work & Play"), "");
    // Bytes beyond ASCII are allowed: the two escapes are one letter in UTF-8.
    EXPECT_EQ(AccountNameProblem("J\xC3\xBCrgen"), "");
    EXPECT_NE(AccountNameProblem(""), "");
    EXPECT_NE(AccountNameProblem("Work\\Old"), "");
    EXPECT_NE(AccountNameProblem("\\"), "");
}

} // namespace
} // namespace zora
