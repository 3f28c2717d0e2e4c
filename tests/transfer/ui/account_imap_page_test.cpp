// The accounts dialog's "Synchronize" page on dovecot: its mailboxes listed,
// refreshed and created, with the password typed in the dialog, and through
// the SOCKS proxy of the options with TLS kept.
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/main_input_box.h"
#include "core/ui/radio_group.h"
#include "store/folder_settings.h"
#include "store/message_index.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/peers.h"
#include "tests/support/scoped_env.h"
#include "transfer/account_passwords.h"
#include "transfer/incoming_proxy.h"
#include "transfer/ui/account_dialog.h"

#include <filesystem>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

class CountingPrompt : public PasswordPrompt {
public:
    std::string answer;
    int asked = 0;
    bool IsShowing() const override { return false; }
    PasswordAnswer Ask(const std::string&) override {
        ++asked;
        return {answer, true};
    }
};

class AccountImapPageTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        CreateGlobalLists();
        LoadMailHeadList();
        LoadEnglishTexts(test::SourceDir() + "/resources");
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        user_ = test::NewMailUser("imap-page");
        for (const char* folder : {"/.Lists/cur", "/.Lists/new", "/.Lists/tmp"})
            fs::create_directories(user_.maildir + folder);
        dialog_ = std::make_unique<TForm28>();
        dialog_->Prompt = &prompt_;
        Form30 = new TForm30;
        TForm28& d = *dialog_;
        d.Edit5->setText(QStringLiteral("Imap"));
        d.RadioGroup2->findChildren<QRadioButton*>()[1]->click();
        d.Edit6->setText(QString::fromStdString(test::PeerValue("TLS_HOST")));
        d.Edit8->setText(QString::number(test::PeerPort("IMAP_PORT"))); // STARTTLS, as a new account starts
        d.Edit3->setText(QString::fromStdString(user_.name));
        d.Edit4->setText(QString::fromStdString(user_.password));
        d.ComboBox3->setEditText(QStringLiteral("Imap"));
    }
    void TearDown() override {
        dialog_.reset();
        delete Form30;
        Form30 = nullptr;
        SetModalWindows(std::move(previous_));
        SetIncomingProxySource({});
        PublishSettings(Settings{});
        CreateGlobalLists();
        StoreTest::TearDown();
    }

    AnsweredModalWindows& Answers() { return static_cast<AnsweredModalWindows&>(Modal()); }
    QStringList Mailboxes() const {
        QStringList names;
        for (int i = 0; i < dialog_->ListBox2->count(); ++i)
            names << dialog_->ListBox2->item(i)->text();
        names.sort();
        return names;
    }
    void AnswerNewFolder(const QString& name) {
        Answers().AnswerDialog([name](QDialog& box) {
            auto& input = static_cast<TForm30&>(box);
            EXPECT_EQ(input.windowTitle().toStdString(), LanguageTexts[288]);
            input.TntEdit1->setText(name);
            input.TntBitBtn1->click();
        });
    }

    const test::ScopedEnv trust_{"SSL_CERT_FILE", test::PeerValue("CA_FILE").c_str()};
    std::unique_ptr<ModalWindows> previous_;
    test::MailUser user_;
    CountingPrompt prompt_;
    std::unique_ptr<TForm28> dialog_;
};

TEST_F(AccountImapPageTest, ThePageListsRefreshesAndCreatesMailboxesOnTheServer) {
    dialog_->TntButton1->click();
    ASSERT_TRUE(Answers().Requests().empty()) << Answers().Requests()[0].text.toStdString();
    EXPECT_EQ(Mailboxes(), (QStringList{QStringLiteral("INBOX"), QStringLiteral("Lists")}));
    EXPECT_EQ(prompt_.asked, 0); // the typed password served

    // A name removed from the list comes back with Refresh.
    dialog_->ListBox2->setCurrentRow(0);
    dialog_->ListBox2->item(0)->setSelected(true);
    QTest::keyClick(dialog_->ListBox2, Qt::Key_Delete);
    EXPECT_EQ(dialog_->ListBox2->count(), 1);
    dialog_->TntButton1->click();
    EXPECT_EQ(Mailboxes().size(), 2);

    // A nested mailbox: on the server, in the list and below the incoming folder.
    const QString nested = QStringLiteral("Projekte.Entw\u00fcrfe");
    AnswerNewFolder(nested);
    dialog_->TntButton2->click();
    ASSERT_EQ(Answers().Requests().size(), 1u) << Answers().Requests().back().text.toStdString();
    EXPECT_TRUE(fs::is_directory(user_.maildir + "/.Projekte.Entw&APw-rfe"));
    EXPECT_TRUE(Mailboxes().contains(nested));
    EXPECT_EQ(dialog_->ComboBox3->currentText(), QStringLiteral("Imap\\"));
    EXPECT_GE(FindFolderSettings("Imap\\Projekte\\Entw\xC3\xBCrfe\\"), 0);
    EXPECT_EQ(Form30->TntEdit1->text(), QString()); // the box is emptied for its next use

    // Cancelled, nothing is created, and the list still comes.
    Answers().AnswerDialog(Cancel());
    dialog_->ListBox2->clear();
    dialog_->TntButton2->click();
    EXPECT_TRUE(Mailboxes().contains(QStringLiteral("Lists")));
    EXPECT_EQ(Answers().Requests().size(), 2u);
}

TEST_F(AccountImapPageTest, WithoutATypedPasswordItIsAskedForAndAFailureForgetsIt) {
    dialog_->Edit4->clear();
    prompt_.answer = user_.password;
    dialog_->TntButton1->click();
    EXPECT_EQ(prompt_.asked, 1);
    EXPECT_EQ(Mailboxes().size(), 2);
    dialog_->TntButton1->click(); // the session's cache answers now
    EXPECT_EQ(prompt_.asked, 1);

    // A wrong password typed: "Could not connect", and the cached one is forgotten.
    dialog_->Edit4->setText(QStringLiteral("wrong"));
    dialog_->ListBox2->clear();
    dialog_->TntButton1->click();
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_TRUE(Answers().Requests()[0].text.startsWith(QStringLiteral("Could not connect")));
    EXPECT_FALSE(Answers().Requests()[0].text.contains(QStringLiteral("wrong"))); // never the password
    EXPECT_EQ(dialog_->ListBox2->count(), 0);
    dialog_->Edit4->clear();
    dialog_->TntButton1->click();
    EXPECT_EQ(prompt_.asked, 2);
}

TEST_F(AccountImapPageTest, TheProxyOfTheOptionsCarriesTheTlsConnection) {
    TIdSocksInfo socks;
    socks.Host = test::PeerValue("HOST");
    socks.Port = test::PeerPort("SOCKS_PORT");
    socks.Version = svSocks5;
    SetIncomingProxySource([socks] { return socks; });
    ChangeSettings([](Settings& s) { s.UseProxy = true; });
    struct Case {
        const char* name;
        int security;
        const char* port;
    };
    // TLS from the first byte answers nothing but TLS: a proxy that dropped
    // it would not get a single line.
    for (const Case& c :
         {Case{"TLS from the first byte", 4, "IMAPS_PORT"}, Case{"STARTTLS", 8, "IMAP_PORT"}}) {
        SCOPED_TRACE(c.name);
        dialog_->ComboBox8->setCurrentIndex(c.security);
        dialog_->Edit8->setText(QString::number(test::PeerPort(c.port)));
        dialog_->ListBox2->clear();
        dialog_->TntButton1->click();
        ASSERT_TRUE(Answers().Requests().empty()) << Answers().Requests()[0].text.toStdString();
        EXPECT_EQ(Mailboxes().size(), 2);
    }
    // The proxy is in the way: an unreachable one fails the connection.
    socks.Port = 1;
    SetIncomingProxySource([socks] { return socks; });
    dialog_->TntButton1->click();
    ASSERT_EQ(Answers().Requests().size(), 1u);
    EXPECT_TRUE(Answers().Requests()[0].text.startsWith(QStringLiteral("Could not connect")));
}

} // namespace
} // namespace zora
