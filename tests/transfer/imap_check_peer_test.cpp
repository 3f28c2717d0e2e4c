// Whole IMAP checks against dovecot: every mailbox mirrored into the folder
// tree, local moves and local filing mirrored onto the server, another
// session changing the mailboxes between and during checks, a changed
// UIDVALIDITY.

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "tests/support/paths.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/imap_server.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "transfer/account_passwords.h"
#include "transfer/imap_connect.h"
#include "transfer/imap_keys.h"
#include "transfer/imap_setup.h"
#include "transfer/leading_dots.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using ::testing::SizeIs;

class ImapCheckPeerTest : public test::Pop3CheckTest {
protected:
    TMailAccount Account(const std::string& name, const test::MailUser& user) {
        TMailAccount a = test::DovecotImapAccount(name, user.name, user.password, false);
        a.IncomingHost = test::PeerValue("TLS_HOST");
        a.IncomingSslMode = 6; // STARTTLS required, checked against the peers' certificate
        return a;
    }

    // The account's records in the folder, by the UID their key names.
    std::map<std::string, TMailFile> InFolder(const std::string& account, const std::string& folder) {
        std::map<std::string, TMailFile> found;
        for (TMailFile& r : RecordsOf(account)) {
            if (r.Folder != folder || r.Deleted) continue;
            const std::optional<ImapKey> key = ParseImapKey(r.ServerUid);
            std::string uid = key ? key->Uid : "no key: " + r.Id;
            EXPECT_EQ(found.count(uid), 0u) << "filed twice: " << r.Subject;
            found.emplace(std::move(uid), std::move(r));
        }
        return found;
    }

    static bool Unread(const TMailFile& r) {
        return FindUnread(r.Subject, r.From, FormatDayCount(r.Date), r.Id, false);
    }

    // The selection that names the record, for the store's moves.
    static MailSelection Selection(const TMailFile& r) {
        return {r.From, r.Subject, FormatDayCount(r.Date), r.ToAddress, r.Folder, r.Id, Unread(r)};
    }
};

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::regex match(R"(.*\.msg|msg_.*\.txt)");
    for (const auto& entry : fs::recursive_directory_iterator(test::CorporaDir() + "/mime"))
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), match))
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Stuffed(std::string bytes) {
    StuffLeadingDots(bytes);
    return bytes;
}

// "Box1" holds UID 23 and "Box12" UID 3: keys without a separator would be
// one ("Box123"). "Entwürfe" goes as "Entw&APw-rfe", "Lists.Dev" lies below
// "Lists", "Empty" stays empty.
TEST_F(ImapCheckPeerTest, AFirstCheckMirrorsEveryMailboxAndASecondFilesNothing) {
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GT(files.size(), 70u);
    const test::MailUser user = test::NewMailUser("imap-mirror");
    const std::vector<std::string> mailboxes{"Box1",  "Box12", "Empty",    "Entwürfe",
                                             "INBOX", "Lists", "Lists.Dev"};
    {
        test::ImapServer server(user);
        for (const std::string& m : mailboxes)
            if (m != "INBOX") server.Create(m);
    }
    std::map<std::string, int> delivered;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string mailbox = i < 25   ? "Box1"
                                    : i < 30 ? "Box12"
                                    : i < 40 ? "Lists.Dev"
                                    : i % 2  ? "INBOX"
                                             : "Entwürfe";
        test::DeliverMessage(test::MailboxMaildir(user, mailbox), ReadFileToString(files[i]));
        ++delivered[mailbox];
    }
    // Every third message of each mailbox is seen; the server copies as it sends them.
    std::map<std::string, std::map<std::string, test::ImapServer::Message>> onServer;
    {
        test::ImapServer server(user);
        for (const std::string& m : mailboxes) {
            int k = 0;
            for (const auto& [uid, message] : server.Messages(m))
                if (k++ % 3 == 0) server.AddFlags(uid, mfSeen);
            // Fetching marks a message seen: the flags are read first.
            onServer[m] = server.Messages(m);
            for (auto& [uid, bytes] : server.Messages(m, true))
                onServer[m][uid].Bytes = bytes.Bytes;
            for (const auto& [uid, message] : onServer[m])
                if (message.State == "2")
                    server.Client().UIDStoreFlags(uid, TIdIMAP4StoreDataItem::sdRemove, mfSeen);
        }
    }
    ASSERT_THAT(onServer["Box1"], SizeIs(25));
    ASSERT_EQ(onServer["Box1"].count("23"), 1u);
    ASSERT_EQ(onServer["Box12"].count("3"), 1u);

    const TMailAccount account = Account("Mirror", user);
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    EXPECT_TRUE(Logged("Done: Mirror"));
    std::size_t filed = 0, unseen = 0;
    for (const std::string& m : mailboxes) {
        SCOPED_TRACE(m);
        const std::string folder = MailboxFolder(account, m, '.');
        EXPECT_GE(FindFolderSettings(folder), 0) << "no folder " << folder;
        const auto records = InFolder("Mirror", folder);
        ASSERT_EQ(records.size(), onServer[m].size());
        for (const auto& [uid, record] : records) {
            SCOPED_TRACE(record.Subject);
            ASSERT_EQ(onServer[m].count(uid), 1u) << record.ServerUid;
            const test::ImapServer::Message& sent = onServer[m].at(uid);
            EXPECT_EQ(record.ServerUid, MakeImapKey(m, ParseImapKey(record.ServerUid)->UidValidity, uid));
            if (sent.State == "2") EXPECT_TRUE(Unread(record));
            unseen += sent.State == "2";
            // Only a mail with an attachment the filing had to name is written anew.
            if (ReadStoredMessageRaw(record) != Stuffed(sent.Bytes)) EXPECT_FALSE(record.Attachments.empty());
        }
        filed += records.size();
    }
    EXPECT_EQ(filed, files.size());
    // Some mails of the corpus are alike in the texts an unread mark holds.
    EXPECT_EQ(UnreadList.Count(), 4 * unseen);
    EXPECT_EQ(FindFolderSettings("Mirror\\Lists\\Dev\\") >= 0, true);
    EXPECT_TRUE(FolderTreeChanged);

    // The next check finds every message known and changes nothing.
    const std::vector<TMailFile> before = RecordsOf("Mirror");
    const std::int64_t bodyBytes = fs::file_size(UserFolder + "Mail.dat");
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    const std::vector<TMailFile> after = RecordsOf("Mirror");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Folder, before[i].Folder);
        EXPECT_EQ(after[i].ServerUid, before[i].ServerUid);
    }
    EXPECT_EQ(fs::file_size(UserFolder + "Mail.dat"), bodyBytes);
}

TEST_F(ImapCheckPeerTest, LocalMovesAndLocallyFiledMailReachTheServerAndAreNotDownloadedBack) {
    const test::MailUser user = test::NewMailUser("imap-upload");
    {
        test::ImapServer server(user);
        server.Create("Box1");
        server.Create("Entwürfe");
        for (const char* tag : {"moved", "stays", "read"})
            server.Append("INBOX", test::SmallMessage(tag),
                          std::string(tag) == "read" ? TIdMessageFlags{mfSeen} : 0u);
    }
    const TMailAccount account = Account("Up", user);
    RunCheck(account);
    ASSERT_THAT(RecordsOf("Up"), SizeIs(3));
    const std::string inbox = MailboxFolder(account, "INBOX", '.');
    const std::string box1 = MailboxFolder(account, "Box1", '.');
    const std::string drafts = MailboxFolder(account, "Entwürfe", '.');

    // One mail moved locally, one filed locally as the composer files a draft.
    std::map<std::string, TMailFile> bySubject;
    for (TMailFile& r : RecordsOf("Up"))
        bySubject[r.Subject] = r;
    {
        MailSelectionList moves{Selection(bySubject.at("moved"))};
        MoveSelectedMails(moves, box1);
        ASSERT_TRUE(moves.empty());
    }
    const std::string draft = test::SmallMessage("draft");
    TMailFile local;
    local.Subject = "draft";
    local.From = "Sender draft <sender.draft@example.org>";
    local.ToAddress = "me@example.org";
    local.Account = "Up";
    local.Folder = drafts;
    local.Date = NowDayCount();
    local.Id = "46000-<draft@example.org>";
    local.SyncState = 3;
    AppendToMailStore(local, Stuffed(draft));
    {
        const LockGuard head(MailHeadLock);
        AddMailRecord(local, true);
    }

    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    EXPECT_TRUE(Logged("Upload draft"));
    {
        test::ImapServer server(user);
        const auto inboxNow = server.Messages("INBOX", true);
        const auto box1Now = server.Messages("Box1", true);
        const auto draftsNow = server.Messages("Entwürfe", true);
        ASSERT_THAT(inboxNow, SizeIs(2)) << "the moved mail is expunged where it was";
        ASSERT_THAT(box1Now, SizeIs(1));
        EXPECT_EQ(box1Now.begin()->second.Bytes, test::SmallMessage("moved"));
        ASSERT_THAT(draftsNow, SizeIs(1));
        EXPECT_EQ(draftsNow.begin()->second.Bytes, draft) << "the Message-ID goes whole";
    }
    // The flags as the server had them before this session read the bytes.
    const auto moved = InFolder("Up", box1);
    ASSERT_THAT(moved, SizeIs(1));
    EXPECT_EQ(moved.begin()->second.Subject, "moved");
    EXPECT_EQ(moved.begin()->second.SyncState, 1);
    const auto filed = InFolder("Up", drafts);
    ASSERT_THAT(filed, SizeIs(1));
    EXPECT_EQ(filed.begin()->second.SyncState, 1);
    EXPECT_THAT(InFolder("Up", inbox), SizeIs(2));
    EXPECT_THAT(RecordsOf("Up"), SizeIs(4)) << "nothing downloaded back";

    RunCheck(account);
    EXPECT_THAT(RecordsOf("Up"), SizeIs(4));
    EXPECT_THAT(InFolder("Up", box1), SizeIs(1));
    EXPECT_THAT(InFolder("Up", drafts), SizeIs(1));
}

// A second session deletes, expunges, flags and adds mail between two checks
// and while one runs: every message on the server is then filed once, and
// what left the server leaves the mailbox's folder for the deleted items.
TEST_F(ImapCheckPeerTest, AnotherSessionChangingTheMailboxBetweenAndDuringChecks) {
    const test::MailUser user = test::NewMailUser("imap-second");
    std::vector<std::string> uids;
    {
        test::ImapServer server(user);
        for (int n = 0; n < 30; ++n)
            uids.push_back(server.Append("INBOX", test::SmallMessage("m" + std::to_string(n))));
    }
    TMailAccount account = Account("Second", user);
    RunCheck(account);
    const std::string inbox = MailboxFolder(account, "INBOX", '.');
    ASSERT_THAT(InFolder("Second", inbox), SizeIs(30));

    {
        test::ImapServer server(user);
        server.Select("INBOX");
        server.AddFlags(uids[0], mfDeleted);
        server.Expunge();                    // m0 expunged
        server.AddFlags(uids[1], mfDeleted); // m1 only flagged
        server.AddFlags(uids[2], mfSeen);    // m2 read elsewhere
        server.Append("INBOX", test::SmallMessage("new"));
    }
    ChangeSettings([](Settings& s) { s.RemoveMailsDeletedOnImap = false; });
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    auto inFolder = InFolder("Second", inbox);
    EXPECT_THAT(inFolder, SizeIs(29)); // 30 - m0 - m1 + new
    EXPECT_EQ(inFolder.count(uids[0]) + inFolder.count(uids[1]), 0u);
    const auto deleted = InFolder("Second", account.DeletedFolder);
    ASSERT_THAT(deleted, SizeIs(2));
    for (const auto& [key, record] : deleted)
        EXPECT_TRUE(record.Subject == "m0" || record.Subject == "m1") << record.Subject;

    // While the next check runs, the other session expunges and adds again.
    {
        test::ImapServer server(user);
        for (int n = 0; n < 30; ++n)
            server.Append("INBOX", test::SmallMessage("late" + std::to_string(n)));
    }
    bool changed = false;
    whileRunning_ = [&] {
        if (changed) return;
        changed = true;
        test::ImapServer server(user);
        server.Select("INBOX");
        server.AddFlags(uids[3], mfDeleted);
        server.Expunge();
        server.Append("INBOX", test::SmallMessage("during"));
    };
    ChangeSettings([](Settings& s) { s.RemoveMailsDeletedOnImap = true; });
    RunCheck(account);
    whileRunning_ = {};
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);

    test::ImapServer server(user);
    const auto now = server.Messages("INBOX");
    inFolder = InFolder("Second", inbox);
    std::set<std::string> local;
    for (const auto& [uid, record] : inFolder)
        local.insert(uid);
    std::set<std::string> remote;
    for (const auto& [uid, message] : now)
        remote.insert(uid);
    EXPECT_EQ(local, remote);
    // m3 went while the mailbox was walked, or before: as a tombstone now.
    bool m3Gone = false;
    for (const TMailFile& r : RecordsOf("Second"))
        if (r.Subject == "m3") m3Gone = r.Deleted && r.Folder == account.DeletedFolder && r.ServerUid.empty();
    EXPECT_TRUE(m3Gone);
}

// A mailbox made anew under its name has another UIDVALIDITY: its messages
// are found again by their Message-IDs, none is filed twice, none goes to the
// deleted items.
TEST_F(ImapCheckPeerTest, AChangedUidValidityKeepsEveryMailOnce) {
    const test::MailUser user = test::NewMailUser("imap-validity");
    std::string before;
    {
        test::ImapServer server(user);
        server.Create("Box1");
        for (const char* tag : {"v1", "v2", "v3", "v4"})
            server.Append("Box1", test::SmallMessage(tag), mfSeen);
        before = server.UidValidity("Box1");
    }
    const TMailAccount account = Account("Validity", user);
    RunCheck(account);
    const std::string box1 = MailboxFolder(account, "Box1", '.');
    ASSERT_THAT(InFolder("Validity", box1), SizeIs(4));

    // Dovecot gives a mailbox a new UIDVALIDITY when its UID list is gone.
    const std::string dir = test::MailboxMaildir(user, "Box1");
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("dovecot", 0) == 0) fs::remove_all(entry.path());
    std::string after;
    {
        test::ImapServer server(user);
        after = server.UidValidity("Box1");
        server.Append("Box1", test::SmallMessage("v5"));
    }
    ASSERT_NE(after, before);

    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    const auto records = InFolder("Validity", box1);
    EXPECT_THAT(records, SizeIs(5));
    for (const auto& [uid, record] : records)
        EXPECT_EQ(ParseImapKey(record.ServerUid)->UidValidity, after) << record.Subject;
    EXPECT_THAT(InFolder("Validity", account.DeletedFolder), SizeIs(0));
    RunCheck(account);
    EXPECT_THAT(RecordsOf("Validity"), SizeIs(5));
}

// The preview of each mailbox chooses what is downloaded; what left the
// server only forgets its key, the local copy stays where it is.
TEST_F(ImapCheckPeerTest, TheHeadersFirstCheckPreviewsEachMailboxAndMovesNothing) {
    class SkipFirst : public ServerPreview {
    public:
        void LoadServerHeaders(int count, const TMailAccount&, StringList& skipFlags) override {
            counts.push_back(count);
            skipFlags.Clear();
            for (int n = 1; n <= count; ++n)
                skipFlags.Add(n == 1 ? "true" : "false");
        }
        std::vector<int> counts;
    } skipFirst;
    const test::MailUser user = test::NewMailUser("imap-preview");
    std::vector<std::string> uids;
    {
        test::ImapServer server(user);
        server.Create("Box1");
        for (const char* tag : {"p1", "p2", "p3"})
            uids.push_back(server.Append("INBOX", test::SmallMessage(tag)));
        server.Append("Box1", test::SmallMessage("b1"));
    }
    TMailAccount account = Account("Preview", user);
    account.PreviewHeaders = true;
    preview_ = &skipFirst;
    RunCheck(account);
    EXPECT_EQ(skipFirst.counts, (std::vector<int>{1, 3})); // Box1, then INBOX
    const std::string inbox = MailboxFolder(account, "INBOX", '.');
    auto inFolder = InFolder("Preview", inbox);
    ASSERT_THAT(inFolder, SizeIs(2));
    EXPECT_EQ(inFolder.count(uids[0]), 0u) << "skipped in the preview";
    EXPECT_THAT(InFolder("Preview", MailboxFolder(account, "Box1", '.')), SizeIs(0));

    {
        test::ImapServer server(user);
        server.Select("INBOX");
        server.AddFlags(uids[1], mfDeleted);
        server.Expunge();
    }
    preview_ = nullptr;
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    inFolder = InFolder("Preview", inbox);
    EXPECT_THAT(inFolder, SizeIs(3)); // p1 now, p3, and p2 without its key
    EXPECT_EQ(inFolder.count(uids[0]) + inFolder.count(uids[2]), 2u);
    EXPECT_THAT(InFolder("Preview", account.DeletedFolder), SizeIs(0));
    EXPECT_THAT(InFolder("Preview", MailboxFolder(account, "Box1", '.')), SizeIs(1));
}

// The main window's connection for its upload command: a POP3 account needs
// none; an IMAP account that keeps no password is asked for it and logs
// in; a wrong one is refused and forgotten.
TEST_F(ImapCheckPeerTest, TheMainWindowConnectsAnImapAccountAskingForItsPassword) {
    class Prompt : public PasswordPrompt {
    public:
        bool IsShowing() const override { return false; }
        PasswordAnswer Ask(const std::string& accountName) override {
            asked.push_back(accountName);
            return {password, true};
        }
        std::string password;
        std::vector<std::string> asked;
    } prompt;
    const test::MailUser user = test::NewMailUser("imap-main");
    TMailAccount account = Account("Main", user);
    account.SavePassword = false;
    account.Password.clear();
    TMailAccount pop3 = account;
    pop3.Protocol = 0;
    ImapComponents none;
    EXPECT_TRUE(ConnectImapAccount(pop3, ImapAccountLoginNow(pop3, &prompt), none));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_FALSE(none.Client.Connected());

    prompt.password = "wrong";
    ImapComponents refused;
    EXPECT_FALSE(ConnectImapAccount(account, ImapAccountLoginNow(account, &prompt), refused));
    EXPECT_TRUE(Logged("Could not connect to Main"));
    prompt.password = user.password;
    ImapComponents imap;
    EXPECT_TRUE(ConnectImapAccount(account, ImapAccountLoginNow(account, &prompt), imap));
    EXPECT_EQ(prompt.asked, (std::vector<std::string>{"Main", "Main"})) << "the wrong one was forgotten";
    EXPECT_EQ(imap.Client.ConnectionState(), csAuthenticated);
}

} // namespace
} // namespace zora
