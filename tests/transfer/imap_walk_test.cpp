// One mailbox's walk against a scripted server, for the corners dovecot does
// not show on demand: an empty mailbox, a server without UIDPLUS, another
// session's EXPUNGE arriving in the middle of the downloads, a message whose
// UID cannot be had.

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"
#include "tests/support/scripted_transport.h"
#include "tests/transfer/fake_check_window.h"
#include "transfer/check_run.h"
#include "transfer/imap_keys.h"
#include "transfer/imap_mailbox_walk.h"
#include "transfer/imap_setup.h"
#include "transfer/imap_upload.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

using Script = std::vector<std::string>;

Script Join(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Logged in (tags C1, C2) to a server with or without UIDPLUS, INBOX
// selected (C3) with `count` messages.
Script Selected(bool uidPlus, int count, const Script& rest) {
    const std::string caps = uidPlus ? "IMAP4rev1 UIDPLUS" : "IMAP4rev1";
    return Join({"S: * OK [CAPABILITY " + caps + "] ready", "C: C1 LOGIN \"joe\" \"secret\"", "S: C1 OK",
                 "C: C2 CAPABILITY", "S: * CAPABILITY " + caps, "S: C2 OK", "C: C3 SELECT \"INBOX\"",
                 "S: * " + std::to_string(count) + " EXISTS", "S: * OK [UIDVALIDITY 7] UIDs valid",
                 "S: C3 OK [READ-WRITE] done"},
                rest);
}

std::string Mail(const std::string& subject) {
    return "Subject: " + subject + "\r\nMessage-ID: <" + subject + "@x>\r\n\r\nbody of " + subject + "\r\n";
}

struct Fetched {
    int number;
    std::string subject;
};

// The size fetch of the messages (up to sizedTo when given) under tag t,
// with lines the server sends unasked in its answer, then their fetches,
// sent ahead under t+1, t+2, ...
Script Downloads(int tag, const std::vector<Fetched>& mails, const Script& unasked = {}, int sizedTo = 0) {
    const auto t = [](int n) { return "C" + std::to_string(n); };
    const int low = mails.front().number, high = sizedTo > 0 ? sizedTo : mails.back().number;
    Script s{"C: " + t(tag) + " FETCH " + std::to_string(low) + ":" + std::to_string(high) +
             " (RFC822.SIZE)"};
    for (int n = low; n <= high; ++n)
        s.push_back("S: * " + std::to_string(n) + " FETCH (RFC822.SIZE 60)");
    s = Join(s, unasked);
    s.push_back("S: " + t(tag) + " OK");
    for (std::size_t i = 0; i < mails.size(); ++i)
        s.push_back("C: " + t(tag + 1 + static_cast<int>(i)) + " FETCH " + std::to_string(mails[i].number) +
                    " (RFC822)");
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const std::string text = Mail(mails[i].subject);
        s.push_back("S: * " + std::to_string(mails[i].number) + " FETCH (RFC822 {" +
                    std::to_string(text.size()) + "}");
        // The literal's lines; the script ends each with CR LF.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            s.push_back("S: " + text.substr(at, end - at));
            at = end + 2;
        }
        s = Join(s, {"S: )", "S: " + t(tag + 1 + static_cast<int>(i)) + " OK"});
    }
    return s;
}

class ImapWalkTest : public test::StoreTest {
protected:
    void SetUp() override {
        CreateGlobalLists();
        StoreTest::SetUp();
        SetMainThread();
        SetCheckRunWindow(&window_);
        LoadMailHeadList();
        OpenMailFileStream();
        account_.Name = "Acc";
        account_.Protocol = 1;
        account_.LeaveOnServer = true;
        account_.IncomingFolder = "Acc\\";
        account_.DeletedFolder = "Acc\\Deleted\\";
        account_.SpamFolder = "Acc\\Spam\\";
        CurrentCheckAccount = account_;
        const LockGuard counting(SaveCountLock);
        CheckRunStamp = "1";
    }
    void TearDown() override {
        while (RunningWorkerCount() > 0) {
            RunMainThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        RunMainThreadTasks();
        {
            const LockGuard counting(SaveCountLock);
            CheckRunStamp.clear();
        }
        SetCheckRunWindow(nullptr);
        StoreTest::TearDown();
        CreateGlobalLists();
    }

    // Walks INBOX through the script; the walk's end.
    ImapWalkEnd Walk(Script script) {
        ImapWalkEnd end{};
        Session(std::move(script), {"INBOX"}, [&](ImapComponents& imap, ImapWalk& walk, ChkMThread& run) {
            end = WalkImapMailbox(run, imap, 0, walk);
        });
        return end;
    }

    // Logs in through the script with the mailboxes listed, and runs body.
    void Session(Script script, const std::vector<std::string>& mailboxes,
                 const std::function<void(ImapComponents&, ImapWalk&, ChkMThread&)>& body) {
        test::Dialogue dialogue(std::move(script));
        ImapComponents imap;
        imap.Plain.SetTransportFactory(dialogue.Factory());
        imap.Client.SetIOHandler(&imap.Plain);
        imap.Client.Host = "imap.test";
        imap.Client.Port = 143;
        imap.Client.Username = "joe";
        imap.Client.Password = "secret";
        imap.Client.MailBoxSeparator = '.';
        imap.Client.Connect();
        ImapFolderList.Clear();
        for (const std::string& m : mailboxes)
            ImapFolderList.Add(m);
        ImapWalk walk;
        walk.Mailboxes = ImapFolderList;
        ChkMThread run;
        body(imap, walk, run);
        EXPECT_TRUE(dialogue.Finished()) << dialogue.Remaining();
        imap.Client.Disconnect(false);
    }

    // A record of the account for message uid of INBOX.
    void FileKnown(const std::string& uid, const std::string& subject,
                   const std::string& folder = "Acc\\INBOX\\", int syncState = 1) {
        TMailFile m = test::FolderMail(folder, std::stoi(uid));
        m.Subject = subject;
        m.Account = "Acc";
        m.Id = "46000-<" + subject + "@x>";
        m.SyncState = syncState;
        m.ServerUid = MakeImapKey("INBOX", "7", uid);
        AppendToMailStore(m, Mail(subject));
        const LockGuard head(MailHeadLock);
        AddMailRecord(m, false);
    }

    std::map<std::string, TMailFile> Records() {
        std::map<std::string, TMailFile> bySubject;
        for (TMailFile& r : test::IndexRecords())
            bySubject[r.Subject] = r;
        return bySubject;
    }

    test::FakeWindow window_;
    TMailAccount account_;
};

TEST_F(ImapWalkTest, AnEmptyMailboxIsSelectedAndAskedNothingMore) {
    EXPECT_EQ(Walk(Selected(true, 0, {})), ImapWalkEnd::Next);
    EXPECT_EQ(ImapFolderList[0], "T");
}

// Known mails of an account that does not leave them on the server go by
// UID; without UIDPLUS the mailbox is expunged after this session's own
// flags are set, never before.
TEST_F(ImapWalkTest, QueuedMailIsFlaggedByUidAndExpungedAsTheServerAllows) {
    struct Case {
        const char* name;
        bool uidPlus;
        std::string expunge;
    };
    for (const Case& c :
         {Case{"UIDPLUS", true, "UID EXPUNGE 5"}, Case{"without UIDPLUS", false, "EXPUNGE"}}) {
        SCOPED_TRACE(c.name);
        ClearMailHeadList();
        LoadMailHeadList();
        FileKnown("5", "known");
        CurrentCheckAccount.LeaveOnServer = false;
        const Script script = Selected(c.uidPlus, 1,
                                       {"C: C4 FETCH 1:1 (UID FLAGS)", "S: * 1 FETCH (UID 5 FLAGS (\\Seen))",
                                        "S: C4 OK", "C: C5 UID STORE 5 +FLAGS.SILENT (\\Deleted)", "S: C5 OK",
                                        "C: C6 " + c.expunge, "S: * 1 EXPUNGE", "S: C6 OK"});
        EXPECT_EQ(Walk(script), ImapWalkEnd::Next);
        const TMailFile known = Records().at("known");
        // The local copy stays where it is, no longer mirrored.
        EXPECT_EQ(known.Folder, "Acc\\INBOX\\");
        EXPECT_EQ(known.ServerUid, "");
    }
}

// Another session's expunge of message 2 is reported while the sizes are
// fetched (a server must not, but one may): message 3 is fetched by its new
// number and filed under its own UID; the listing no
// longer being whole, the mailbox is not complete.
TEST_F(ImapWalkTest, AnExpungeDuringTheDownloadsKeepsUidsWithTheirMessages) {
    const Script script =
        Selected(true, 3,
                 Join({"C: C4 FETCH 1:3 (UID FLAGS)", "S: * 1 FETCH (UID 11 FLAGS ())",
                       "S: * 2 FETCH (UID 12 FLAGS ())", "S: * 3 FETCH (UID 13 FLAGS (\\Seen))", "S: C4 OK"},
                      Downloads(5, {{1, "eleven"}, {2, "thirteen"}}, {"S: * 2 EXPUNGE"}, 3)));
    EXPECT_EQ(Walk(script), ImapWalkEnd::Next);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at("eleven").ServerUid, MakeImapKey("INBOX", "7", "11"));
    EXPECT_EQ(records.at("thirteen").ServerUid, MakeImapKey("INBOX", "7", "13"));
    EXPECT_EQ(records.at("thirteen").Folder, "Acc\\INBOX\\");
    EXPECT_EQ(ImapFolderList[0], "F");
}

// The range fetch refused, the fallback cannot have message 2's UID: the
// messages after it keep their own UIDs, and message 2's record is not
// taken for vanished (the listing was not whole).
TEST_F(ImapWalkTest, AMessageSkippedInTheListingLeavesTheOthersPairedAndNothingVanished) {
    FileKnown("22", "skipped");
    const Script script = Selected(
        true, 3,
        Join({"C: C4 FETCH 1:3 (UID FLAGS)", "S: C4 NO busy", "C: C5 FETCH 1 (UID)", "S: * 1 FETCH (UID 21)",
              "S: C5 OK", "C: C6 FETCH 1 (FLAGS)", "S: * 1 FETCH (FLAGS ())", "S: C6 OK",
              "C: C7 FETCH 2 (UID)", "S: C7 NO gone", "C: C8 FETCH 3 (UID)", "S: * 3 FETCH (UID 23)",
              "S: C8 OK", "C: C9 FETCH 3 (FLAGS)", "S: * 3 FETCH (FLAGS (\\Seen))", "S: C9 OK"},
             Downloads(10, {{1, "twenty-one"}, {3, "twenty-three"}})));
    EXPECT_EQ(Walk(script), ImapWalkEnd::Next);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.at("twenty-one").ServerUid, MakeImapKey("INBOX", "7", "21"));
    EXPECT_EQ(records.at("twenty-three").ServerUid, MakeImapKey("INBOX", "7", "23"));
    EXPECT_EQ(records.at("skipped").Folder, "Acc\\INBOX\\");
    EXPECT_EQ(records.at("skipped").ServerUid, MakeImapKey("INBOX", "7", "22"));
    EXPECT_EQ(ImapFolderList[0], "F");
    const auto log = window_.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Skip one mail"), log.end());
}

// Without UIDPLUS a copy's new UID is not told: the record waits for it, and
// the walk of the mailbox it went to finds it by its Message-ID, neither
// downloading it again nor taking the mail for vanished; the original, flagged
// by UID, goes with the EXPUNGE of its mailbox's walk.
TEST_F(ImapWalkTest, WithoutUidPlusAMovedMailIsFoundByItsMessageIdInTheMailboxItWentTo) {
    FileKnown("5", "moved", "Acc\\Box1\\", 3);
    const std::string header = "Subject: moved\r\nMessage-ID: <moved@x>\r\n\r\n";
    const Script script =
        Selected(false, 1,
                 {"C: C4 SELECT \"Box1\"", "S: * 0 EXISTS", "S: * OK [UIDVALIDITY 9] ok",
                  "S: C4 OK [READ-WRITE] done", "C: C5 SELECT \"INBOX\"", "S: * 1 EXISTS",
                  "S: * OK [UIDVALIDITY 7] ok", "S: C5 OK [READ-WRITE] done", "C: C6 UID COPY 5 \"Box1\"",
                  "S: C6 OK copied", "C: C7 UID STORE 5 +FLAGS.SILENT (\\Deleted)", "S: C7 OK",
                  // The walk of Box1.
                  "C: C8 SELECT \"Box1\"", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 9] ok",
                  "S: C8 OK [READ-WRITE] done", "C: C9 FETCH 1:1 (UID FLAGS)",
                  "S: * 1 FETCH (UID 1 FLAGS (\\Seen))", "S: C9 OK", "C: C10 FETCH 1 (RFC822.HEADER)",
                  "S: * 1 FETCH (RFC822.HEADER {" + std::to_string(header.size()) + "}", "S: Subject: moved",
                  "S: Message-ID: <moved@x>", "S: ", "S: )", "S: C10 OK",
                  // The walk of INBOX: the original is flagged and goes.
                  "C: C11 SELECT \"INBOX\"", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] ok",
                  "S: C11 OK [READ-WRITE] done", "C: C12 FETCH 1:1 (UID FLAGS)",
                  "S: * 1 FETCH (UID 5 FLAGS (\\Seen \\Deleted))", "S: C12 OK", "C: C13 EXPUNGE",
                  "S: * 1 EXPUNGE", "S: C13 OK"});
    // The upload's first SELECT of INBOX is the script's C3.
    Session(script, {"Box1", "INBOX"}, [](ImapComponents& imap, ImapWalk& walk, ChkMThread& run) {
        EXPECT_TRUE(ImapUploadChanges(run, imap, CurrentCheckAccount, walk.Flagged));
        EXPECT_EQ(WalkImapMailbox(run, imap, 0, walk), ImapWalkEnd::Next);
        EXPECT_EQ(WalkImapMailbox(run, imap, 1, walk), ImapWalkEnd::Next);
    });
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.at("moved").ServerUid, MakeImapKey("Box1", "9", "1"));
    EXPECT_EQ(records.at("moved").Folder, "Acc\\Box1\\");
    EXPECT_EQ(records.at("moved").SyncState, 1);
}

} // namespace
} // namespace zora
