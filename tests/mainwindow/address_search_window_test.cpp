// The address searches of the main window over a store of filed mails: the
// traffic with a sender and the items of the two menus of the account
// addresses list their mails in the search window.

#include "core/day_count.h"
#include "store/ui/search_window.h"
#include "store/unread_list.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"
#include "transfer/account_list.h"
#include "transfer/ui/account_menus.h"

#include <algorithm>
#include <map>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace zora {
namespace {

enum Column { Read, Attachment, From, Subject };

class AddressSearchWindowTest : public test::StoredMailWindowTest {
protected:
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        search_ = std::make_unique<TForm10>();
        Form10 = search_.get();
        const auto answeredUnread = [](TMailFile& m) { m.Answered = true; };
        const auto tombstone = [](TMailFile& m) {
            m.Deleted = true;
            m.Folder.clear();
        };
        Unread(File("\"Ann Smith\" <ann@x.org>", "me@here.test", "From Ann", answeredUnread));
        Unread(File("me@here.test", "Ann <ann@x.org>", "To Ann"));
        File("bob@y.org", "Me@Here.test", "From Bob");
        File("ann@x.org", "me@here.test", "Gone", tombstone);
        File("Me <me@here.test>", "bob@y.org", "Named sender");
        File("bob@y.org", "Me <me@here.test>", "Named recipient");
        File("bob@y.org", "bob@y.org, me@here.test", "Second recipient");
        File("A&B@x.test", "bob@y.org", "Ampersand", {}, "Archive\\");
    }
    void TearDown() override {
        Form10 = nullptr;
        search_.reset();
        {
            LockGuard lock(AccountListLock);
            AccountList.Clear();
        }
        StoredMailWindowTest::TearDown();
    }

    TMailFile File(const std::string& from, const std::string& to, const std::string& subject,
                   const std::function<void(TMailFile&)>& adjust = {},
                   const std::string& folder = "Inbox\\") {
        std::string text = "From: " + from + "\nTo: " + to + "\nSubject: " + subject + "\nMessage-ID: <" +
                           std::to_string(++filed_) + "@x>\n";
        if (subject == "From Ann")
            text += "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                    "Content-Type: text/plain\n\nhello\n--b\nContent-Type: application/pdf; name=a.pdf\n"
                    "Content-Disposition: attachment; filename=a.pdf\nContent-Transfer-Encoding: base64\n\n"
                    "JVBERg==\n--b--\n";
        else
            text += "\nhello\n";
        return test::FileMailText(test::WithCrLf(text), folder, adjust);
    }
    static void Unread(const TMailFile& m) {
        LockGuard lock(UnreadLock);
        for (const std::string& line : {m.Subject, m.From, FormatDayCount(m.Date), m.Id})
            UnreadList.Add(line);
    }

    // The listed subjects, sorted, each with its row image and attachment text.
    struct Listed {
        int image;
        QString attachment;
    };
    std::map<std::string, Listed> Results() const {
        std::map<std::string, Listed> rows;
        for (int i = 0; i < search_->ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = search_->ListView2->topLevelItem(i);
            rows[item->text(Subject).toStdString()] = {item->data(Read, Qt::UserRole).toInt(),
                                                       item->text(Attachment)};
        }
        return rows;
    }
    std::vector<std::string> ResultSubjects() const {
        std::vector<std::string> subjects;
        for (const auto& [subject, row] : Results())
            subjects.push_back(subject);
        return subjects;
    }
    // The account menus as the account list fills them, and the item of an address.
    QAction* MenuItem(QMenu* menu, const std::string& address) {
        TMailAccount account;
        account.Name = "Account of " + address;
        account.Address = address;
        StoreAccount(account);
        RebuildAccountMenus();
        for (QAction* a : menu->actions())
            if (a->data().toString().toStdString() == address) return a;
        ADD_FAILURE() << "no item for " << address;
        return nullptr;
    }

    std::unique_ptr<TForm10> search_;
    int filed_ = 0;
};

TEST_F(AddressSearchWindowTest, TrafficListsMailsFromAndToTheSenderWhateverTheirNames) {
    form_->ShowContactTraffic("Ann Other <ann@x.org>");
    EXPECT_TRUE(search_->isVisible());
    const std::map<std::string, Listed> rows = Results();
    ASSERT_EQ(ResultSubjects(), (std::vector<std::string>{"From Ann", "To Ann"})); // no tombstone
    EXPECT_EQ(rows.at("From Ann").image, 4); // answered wins over unread
    EXPECT_FALSE(rows.at("From Ann").attachment.isEmpty());
    EXPECT_EQ(rows.at("To Ann").image, 1);
    EXPECT_TRUE(rows.at("To Ann").attachment.isEmpty());
    EXPECT_TRUE(search_->StatusBar1->text().startsWith(QStringLiteral("2")))
        << search_->StatusBar1->text().toStdString();
    ASSERT_EQ(search_->ComboBox1->count(), 3); // "All" and the two folders
    EXPECT_EQ(search_->ComboBox1->currentIndex(), 0);

    // The results' commands reach the main window: a click shows the mail.
    search_->ListView2->setCurrentItem(search_->ListView2->topLevelItem(0));
    emit search_->ListView2->itemClicked(search_->ListView2->topLevelItem(0), 0);
    EXPECT_EQ(CurrentMail.Subject, search_->ListView2->topLevelItem(0)->text(Subject).toStdString());
}

TEST_F(AddressSearchWindowTest, TheAccountMenusListMailsReceivedAtAndSentFromAnAddress) {
    struct Case {
        QMenu* menu;
        std::string address;
        std::vector<std::string> subjects;
    } cases[] = {
        // The first recipient (a filed mail keeps its address alone), without regard to case.
        {form_->SearcheMailsrecievedfrom1, "me@here.test", {"From Ann", "From Bob", "Named recipient"}},
        // The sender as a whole: a sender with a display name is not listed.
        {form_->SearchMailsfrom1, "me@here.test", {"To Ann"}},
        // An "&" of the address stays: the caption doubles it only to show it.
        {form_->SearchMailsfrom1, "a&b@x.test", {"Ampersand"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu->objectName().toStdString() + " " + c.address);
        search_->hide();
        search_->ComboBox1->clear();
        QAction* item = MenuItem(c.menu, c.address);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(search_->isVisible());
        EXPECT_EQ(ResultSubjects(), c.subjects);
        EXPECT_EQ(search_->ComboBox1->count(), 3);
    }
}

} // namespace
} // namespace zora
