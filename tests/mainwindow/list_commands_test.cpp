// What the message list's menu does to the store: read marks counted as
// they really change, server-deletion pairs toggled, and the sender's domain
// that may be opened.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/locks.h"
#include "mainwindow/list_commands.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

class ListCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEmptyIndex(profile_);
        for (const char* subject : {"A", "B", "C"}) {
            TMailFile m = test::ListMail(subject, 46000.5);
            m.Account = "Pop";
            m.ServerUid = std::string("uid-") + subject;
            AddMailRecord(m, false);
            mails_.push_back(m);
        }
        TMailFile local = test::ListMail("Local", 46000.5); // no server UID
        AddMailRecord(local, false);
        mails_.push_back(local);
    }
    void TearDown() override {
        LockGuard lock(UnreadLock);
        UnreadList.Clear();
        ServerDelList.Clear();
    }
    MessageRowFields Row(std::size_t i) const {
        const TMailFile& m = mails_.at(i);
        return {m.From, m.ToAddress, m.Subject, FormatDayCount(m.Date), m.Folder, m.Id};
    }
    static std::size_t UnreadGroups() {
        LockGuard lock(UnreadLock);
        return UnreadList.Count() / UnreadGroupLines;
    }

    test::TempDir profile_;
    std::vector<TMailFile> mails_;
};

TEST_F(ListCommandsTest, ReadMarksCountOnlyWhatChanged) {
    AppendUnread(mails_[0]);
    // Read and unread mixed: only the unread one counts.
    ReadStateChange change = MarkRowsRead({Row(0), Row(1)}, false);
    EXPECT_EQ(change.Count, 1);
    EXPECT_EQ(change.LastFolder, "\\Inbox\\");
    EXPECT_EQ(UnreadGroups(), 0u);
    EXPECT_EQ(profile_.read("UnRead.dat"), "");

    // Unread again: a mark each, an already unread one keeps its single mark.
    AppendUnread(mails_[2]);
    change = MarkRowsRead({Row(0), Row(2)}, true);
    EXPECT_EQ(change.Count, 1);
    EXPECT_EQ(UnreadGroups(), 2u);
    EXPECT_TRUE(
        FindUnread(mails_[0].Subject, mails_[0].From, FormatDayCount(mails_[0].Date), mails_[0].Id, false));
    LoadUnreadList(); // the file holds what the list does
    EXPECT_EQ(UnreadGroups(), 2u);

    // A row whose mail is gone is passed over.
    MessageRowFields gone = Row(1);
    gone.Id = "9-<gone>";
    change = MarkRowsRead({gone}, true);
    EXPECT_EQ(change.Count, 0);
    EXPECT_TRUE(change.LastFolder.empty());
}

TEST_F(ListCommandsTest, TheServerDeletionToggleAddsOncePerMailAndRemovesEveryPair) {
    EXPECT_EQ(MarkRowsForServerDeletion({Row(3)}, true), 0); // no server UID: nothing
    EXPECT_FALSE(std::filesystem::exists(profile_.file("ServerDel.dat")));

    EXPECT_EQ(MarkRowsForServerDeletion({Row(0), Row(1), Row(0)}, true), 2);
    EXPECT_EQ(ServerDelList.Lines(), (std::vector<std::string>{"Pop", "uid-A", "Pop", "uid-B"}));
    EXPECT_EQ(profile_.read("ServerDel.dat"), "Pop\r\nuid-A\r\nPop\r\nuid-B\r\n");

    {
        LockGuard lock(UnreadLock); // a pair twice, as an older file may hold it
        ServerDelList.Add("Pop");
        ServerDelList.Add("uid-A");
    }
    EXPECT_EQ(MarkRowsForServerDeletion({Row(0)}, false), 2);
    EXPECT_EQ(ServerDelList.Lines(), (std::vector<std::string>{"Pop", "uid-B"}));
    EXPECT_EQ(profile_.read("ServerDel.dat"), "Pop\r\nuid-B\r\n");

    // A file that cannot be written: the list stays as the file has it.
    std::filesystem::remove(profile_.file("ServerDel.dat"));
    std::filesystem::create_directories(profile_.file("ServerDel.dat/inside"));
    EXPECT_THROW(MarkRowsForServerDeletion({Row(2)}, true), FileError);
    EXPECT_EQ(ServerDelList.Lines(), (std::vector<std::string>{"Pop", "uid-B"}));
}

TEST(SenderDomain, OnlyABareHostNameIsOpened) {
    const struct {
        const char* from;
        const char* domain;
    } cases[] = {
        {"\"Name\" <u@evil.example>", "evil.example"},
        {"U@Mail.Example.ORG", "mail.example.org"},
        {"u@a-b.example (A B)", "a-b.example"},
        {"u@evil.example/../../etc/passwd", ""},
        {"<u@evil.example?x=1>", ""},
        {"<u@evil.example:8080>", ""},
        {"<u@\"evil\".example>", ""},
        {"<u@-evil.example>", ""},
        {"<u@evil-.example>", ""},
        {"<u@evil..example>", ""},
        {"<u@evil.example.>", ""},
        {"<u@[127.0.0.1]>", ""},
        {"<u@10.0.0.1>", ""},
        {"<u@ex%61mple.test>", ""},
        {"<u@b\xC3\xBC"
         "ro.example>",
         ""},
        {"<u@>", ""},
        {"no address", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SenderDomain(c.from), c.domain) << c.from;
    EXPECT_FALSE(IsBareHostName(std::string(64, 'a') + ".example"));
    EXPECT_TRUE(IsBareHostName(std::string(63, 'a') + ".example"));
}

} // namespace
} // namespace zora
