// Retrieved messages filed into a profile of their own by save threads and by
// the synchronous filing: the real-world corpus, and small messages that show
// one rule each.
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/loaded_files.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "store/folder_settings.h"
#include "store/list_handover.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/support/paths.h"
#include "tests/transfer/filing_fixture.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/check_questions.h"
#include "transfer/check_run.h"
#include "transfer/leading_dots.h"
#include "transfer/receipt_file.h"
#include "transfer/save_thread.h"
#include "transfer/synchronous_filing.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;

class MessageFilingTest : public test::FilingTest {};

std::vector<std::string> CorpusMessages() {
    std::vector<std::string> files;
    // regex_match needs the whole file name to fit, so other files lying in the corpus folders are
    // passed over.
    const std::regex match(R"(.*\.msg|msg_.*\.txt)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime")) {
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), match))
            files.push_back(entry.path().string());
    }
    // The directory iterator promises no order; sorted, uid12 stands for the same file on each run
    // over the same corpus.
    std::sort(files.begin(), files.end());
    return files;
}

// Every file gets a save thread of its own and the server id "uid" plus its index. That id is the
// only link from a filed record back to the text it came from, since the records need not come
// back in the order of the files.
TEST_F(MessageFilingTest, EveryCorpusMessageIsFiledOnceWithItsBodyAndMarks) {
    const std::vector<std::string> files = CorpusMessages();
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    std::vector<std::string> raws;
    std::vector<SaveMThread*> threads;
    for (std::size_t n = 0; n < files.size(); ++n) {
        raws.push_back(test::Retrieved(ReadFileToString(files[n])));
        threads.push_back(NewSaveThread(raws.back(), "uid" + std::to_string(n)));
    }
    RunSaveThreads(threads);
    EXPECT_FALSE(CheckFailed) << testing::PrintToString(window_.Log());
    EXPECT_EQ(SaveThreadsFinished, static_cast<int>(files.size()));

    // Saved with the account's end, the index read back holds each mail once.
    ChkMThread run;
    // This run took no part in the filing, so its mark is set by hand before the save. Loading the
    // list afterwards makes the checks below look at what was written, not at what the threads
    // left in memory.
    run.IndexChanged = true;
    SaveMailHeadListAfterCheck(run);
    LoadMailHeadList();
    const std::vector<TMailFile> records = test::IndexRecords();
    ASSERT_EQ(records.size(), files.size());
    std::size_t asRetrieved = 0;
    std::vector<std::string> uids;
    for (const TMailFile& filed : records) {
        uids.push_back(filed.ServerUid);
        // Drops the three letters of "uid": "uid12" gives 12, the index into raws and files.
        const std::size_t n = std::stoul(filed.ServerUid.substr(3));
        EXPECT_EQ(filed.Folder, "Inbox\\");
        std::string stuffed = raws[n];
        StuffLeadingDots(stuffed);
        // A mail whose attachment was renamed is stored as written again.
        if (ReadStoredMessageRaw(filed) == stuffed) ++asRetrieved;
        TIdMessage stored;
        ParseStoredMessage(filed, stored);
        // The record's id is a prefix, a dash and the Message-ID, as in 46000-<a-b@x>. Cutting at
        // the first dash keeps the dashes of the Message-ID itself.
        EXPECT_EQ(stored.MsgId(), filed.Id.substr(filed.Id.find('-') + 1)) << files[n];
    }
    std::sort(uids.begin(), uids.end());
    // Equal ids are neighbours once sorted. Together with the equal number of records, finding no
    // such pair means that no mail was filed twice and none was left out.
    EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
    // Renamed attachments allow some mails to differ from their retrieved text, but if most did,
    // the filing would be rewriting mails it should store untouched.
    EXPECT_GT(asRetrieved, files.size() / 2);
    // The unread list takes four lines for each mail: subject, sender, date and id.
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
    EXPECT_EQ(PendingListRows.Count(), PendingRowLines * files.size());
}

// Reads the mail back through the parser, which takes the stuffed dots off again, so the lines
// compare directly with what the sender wrote.
std::vector<std::string> StoredBody(const TMailFile& filed) {
    TIdMessage stored;
    ParseStoredMessage(filed, stored);
    return {stored.Body.begin(), stored.Body.end()};
}

// A line holding a single dot would end the message for the reader. It has to be stored as two
// dots, and ".." as three, for the parser to give back all four lines.
TEST_F(MessageFilingTest, LinesOfDotsReachTheStoredMailAsSent) {
    const TMailFile filed = FileOne(test::Mail("From: a@example.org\nSubject: dots\n", ".\n..\n.x\nend\n"));
    EXPECT_EQ(StoredBody(filed), (std::vector<std::string>{".", "..", ".x", "end"}));
}

// Of the three parts only the message/rfc822 one counts as an attachment, and it is listed under a
// made-up name because it brings none. The HTML part has a file name but is inline, so it is a
// body like the plain text.
TEST_F(MessageFilingTest, TheIndexedRecordHasTheAccountsAddressAndListsOnlyRealAttachments) {
    const TMailFile filed = FileOne(
        test::Mail("From: \"Ann\" <Ann@Example.com>\nSubject: parts\nMIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"b\"\n",
                   "--b\nContent-Type: text/plain\n\n.\nhello\n"
                   "--b\nContent-Type: text/html\nContent-Disposition: inline; filename=\"body.HTML\"\n\n"
                   "<p>hello</p>\n"
                   "--b\nContent-Type: message/rfc822\n\nFrom: x@example.com\nSubject: inner\n\ninner\n"
                   "--b--\n"));
    // The mail has no To line, so this address cannot have come from its header.
    EXPECT_EQ(filed.ToAddress, "me@example.org");
    EXPECT_EQ(filed.From, "\"Ann\" <Ann@Example.com>");
    EXPECT_EQ(filed.Attachments, std::vector<std::string>{"message2.eml"});
    TIdMessage stored;
    ParseStoredMessage(filed, stored);
    // Stops the test before the first part is accessed if the parser found none.
    ASSERT_GT(stored.MessageParts.Count(), 0u);
    // The cast relies on the first part being the text/plain one. Its lone dot must survive inside
    // a multipart mail too.
    EXPECT_EQ(static_cast<TIdText&>(stored.MessageParts[0]).Body.Lines(),
              (std::vector<std::string>{".", "hello"}));
}

// A request takes four lines of the list: the mail's id, the address to answer in lower case, the
// subject, and the address the mail came to. The list is compared with the file as well, since it
// is saved as soon as the mail is filed.
TEST_F(MessageFilingTest, AReceiptRequestIsQueuedAndSavedForAStoredMailOnly) {
    const std::string asking = test::Mail("From: a@example.org\nTo: Me@Example.org\nSubject: please confirm\n"
                                          "Disposition-Notification-To: \"Ann\" <Ann@Example.org>\n");
    const TMailFile filed = FileOne(asking);
    EXPECT_THAT(ReceiptList.Lines(),
                ElementsAre(filed.Id, "ann@example.org", "please confirm", "me@example.org"));
    EXPECT_EQ(profile_.read("ReceiptAddr.dat"), ReceiptList.Text());

    FileOne(test::Mail("From: a@example.org\nSubject: no receipt\n"), "uid2");
    EXPECT_EQ(ReceiptList.Count(), 4u);

    // With the store closed the same asking mail must add nothing, or the list would hold a
    // request for a mail that is not there. The count stays at the four lines of the first mail.
    MailFileStream.Close(); // the mail cannot be stored
    FileOne(asking, "uid3");
    EXPECT_EQ(ReceiptList.Count(), 4u);
}

// Each login reads the file before its save threads add to it.
TEST_F(MessageFilingTest, ReceiptRequestsOfEarlierSessionsStayInTheFile) {
    const auto asking = [](const std::string& subject) {
        return test::Mail("From: a@example.org\nSubject: " + subject +
                          "\nDisposition-Notification-To: a@example.org\n");
    };
    // Imitates a new login in the same process: what was loaded is forgotten and the list emptied.
    // Whether the file is then read is left to the caller, because that decides if later requests
    // may be written.
    const auto nextLogin = [](bool readsTheFile) {
        ForgetLoadedFiles();
        ReceiptList.Clear();
        if (readsTheFile) LoadReceiptList();
    };
    const TMailFile first = FileOne(asking("first"));
    nextLogin(true);
    const TMailFile second = FileOne(asking("second"), "uid2");
    // Eight lines, two whole records: the second request was added to the one read from the file
    // and did not replace it.
    EXPECT_THAT(SplitLines(profile_.read("ReceiptAddr.dat")),
                ElementsAre(first.Id, "a@example.org", "first", "me@example.org", second.Id, "a@example.org",
                            "second", "me@example.org"));

    // A login whose loading stopped before the file keeps its requests in memory only.
    const std::string saved = profile_.read("ReceiptAddr.dat");
    // The list in memory now knows nothing of the first two requests. Writing it out after the
    // third would wipe them from the file, so the file must stay exactly as it was while memory
    // holds the third alone.
    nextLogin(false);
    FileOne(asking("third"), "uid3");
    EXPECT_EQ(ReceiptList.Count(), 4u);
    EXPECT_EQ(profile_.read("ReceiptAddr.dat"), saved);

    // A record needs four lines, so these three are dropped and not loaded as a broken request.
    profile_.write("ReceiptAddr.dat", "id\r\naddress\r\nsubject\r\n"); // no whole record
    nextLogin(true);
    EXPECT_TRUE(ReceiptList.Empty());
}

TEST_F(MessageFilingTest, TheFolderIsChosenByProtocolAndBlackList) {
    BlackListSnapshot.Add("spam@example.com");
    const struct {
        const char* what;
        int protocol;
        const char* from;
        const char* folder;
        int syncState;
    } cases[] = {
        {"POP3", 0, "friend@example.com", "Inbox\\", 1},
        {"POP3, black-listed", 0, "\"Spammer\" <SPAM@example.com>", "Spam\\", 1},
        {"IMAP, black-listed: the move is mirrored", 1, "spam@example.com", "Spam\\", 3},
    };
    int n = 0;
    for (const auto& c : cases) {
        account_.Protocol = c.protocol;
        account_.NoSpamCheck = true; // the black list applies all the same
        const TMailFile filed =
            FileOne(test::Mail(std::string("From: ") + c.from + "\nSubject: s\n"), "u" + std::to_string(++n));
        EXPECT_EQ(filed.Folder, c.folder) << c.what;
        EXPECT_EQ(filed.SyncState, c.syncState) << c.what;
        // The save threads leave the original folder empty even for spam, unlike the synchronous
        // filing, which notes the incoming folder there.
        EXPECT_EQ(filed.OrigFolder, "") << c.what;
    }
}

// An IMAP mail goes into the folder of its mailbox below the incoming
// folder; the first mail of a mailbox without a folder adds it and asks for
// the tree to be rebuilt, the next one finds it.
TEST_F(MessageFilingTest, AnImapMailIsFiledIntoItsMailboxsFolder) {
    // The order of the cases matters: the second finds the folder that the first one made.
    account_.Protocol = 1;
    const struct {
        const char* path;
        const char* folder;
        bool created;
    } cases[] = {
        {"Lists\\Dev", "Inbox\\Lists\\Dev\\", true},
        {"Lists\\Dev", "Inbox\\Lists\\Dev\\", false},
        {"", "Inbox\\", false}, // a mailbox of no name: the incoming folder itself
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, as the flag set by the first mail would otherwise still stand for
        // the second.
        FolderTreeChanged = false;
        const std::string uid = "k" + std::to_string(++n);
        SaveMThread* saver = NewSaveThread(test::Mail("From: a@example.com\nSubject: s\n"), uid);
        // Has to be set before the thread runs, since the folder is chosen while it files the
        // mail.
        saver->MailboxPath = c.path;
        RunSaveThreads({saver});
        TMailFile filed;
        for (const TMailFile& record : test::IndexRecords())
            if (record.ServerUid == uid) filed = record;
        EXPECT_EQ(filed.Folder, c.folder);
        EXPECT_EQ(filed.SyncState, 1);
        // An index of 0 or more means the folder has settings. The case without a path is left
        // out, as it adds no folder.
        if (*c.path != 0) EXPECT_GE(FindFolderSettings(c.folder), 0);
        EXPECT_EQ(FolderTreeChanged, c.created);
    }
}

// The same mail is filed twice, first with the default settings, which must not even create the
// Attachments folder, then with saving and unzipping switched on. broken.zip cannot be unpacked,
// which must neither keep the mail out of the index nor mark the check as failed.
TEST_F(MessageFilingTest, AttachmentsAreSavedIntoTheFolderWhenAskedAndAFailedCopyLosesNoMail) {
    const std::string mail =
        test::Mail("From: a@example.org\nSubject: files\nMIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=\"b\"\n",
                   "--b\nContent-Type: text/plain\n\nsee files\n"
                   "--b\nContent-Type: text/plain\n"
                   "Content-Disposition: attachment; filename=\"notes.txt\"\n\nnotes\n"
                   "--b\nContent-Type: application/zip\n"
                   "Content-Disposition: attachment; filename=\"broken.zip\"\n\nnot a zip\n"
                   "--b--\n");
    FileOne(mail, "off");
    EXPECT_FALSE(std::filesystem::exists(profile_.file("Attachments")));

    ChangeSettings([](Settings& s) {
        s.SaveAttachmentsInFolder = true;
        s.AutoUnzipAttachments = true;
    });
    const TMailFile filed = FileOne(mail, "on");
    EXPECT_EQ(filed.ServerUid, "on");
    // The line break before a boundary belongs to the boundary in MIME, so the saved file has no
    // line end.
    EXPECT_EQ(profile_.read("Attachments/notes.txt"), "notes");
    EXPECT_EQ(filed.Attachments,
              (std::vector<std::string>{"broken.zip", "notes.txt"})); // as the index keeps them
    EXPECT_FALSE(CheckFailed);
}

// Three mails go through in turn and the lists are not cleared between them, so each count below
// includes the mails before it.
TEST_F(MessageFilingTest, AFiledMailIsAnnouncedUnlessTheServerHasSeenIt) {
    AddQuietFolder("Quiet\\");

    // The folder is set on the account before the thread is made, and the seen mark on the thread
    // before it runs. The newest record stands first in the index, so front() is the mail just
    // filed.
    auto file = [&](const std::string& subject, bool seen, const std::string& folder) {
        account_.IncomingFolder = folder;
        SaveMThread* thread = NewSaveThread(
            test::Mail("From: \"Ann\" <Ann@Example.org>\nTo: Me@Example.org\nSubject: " + subject + "\n"),
            subject);
        thread->SeenOnServer = seen;
        RunSaveThreads({thread});
        return test::IndexRecords().front();
    };
    const TMailFile fresh = file("fresh", false, "Inbox\\");
    // Unread entries take four lines and ticker entries three; the ticker starts with the
    // receiving address in lower case.
    EXPECT_THAT(UnreadList.Lines(), ElementsAre("fresh", fresh.From, FormatDayCount(fresh.Date), fresh.Id));
    EXPECT_THAT(TickerItems.Lines(), ElementsAre("me@example.org", "fresh", "\"Ann\" <Ann@Example.org>"));
    EXPECT_TRUE(NewMailArrived);
    EXPECT_TRUE(window_.Logged("1:1 fresh (Inbox\\)"));
    EXPECT_EQ(PendingListRows[0], "T");

    NewMailArrived = false;
    // A mail already seen on the server is filed without any notice: the counts stay at 4 and 3,
    // and its list row begins with F. That row starts at PendingRowLines, right behind the row of
    // the first mail.
    file("seen", true, "Inbox\\");
    EXPECT_EQ(UnreadList.Count(), 4u);
    EXPECT_EQ(TickerItems.Count(), 3u);
    EXPECT_FALSE(NewMailArrived);
    EXPECT_EQ(PendingListRows[PendingRowLines], "F");

    // A quiet folder still gets its unread entry, which brings the list from 4 to 8 lines, but
    // neither the ticker nor the new mail mark is touched.
    file("quiet", false, "Quiet\\");
    EXPECT_EQ(UnreadList.Count(), 8u);
    EXPECT_EQ(TickerItems.Count(), 3u);
    EXPECT_FALSE(NewMailArrived);

    // Pairs of folder and count. Inbox has 2 because the seen mail is counted too.
    EXPECT_THAT(NewMailCounts.Lines(), ElementsAre("Inbox\\", "2", "Quiet\\", "1"));
    // Each save thread adds the sender without looking for an earlier entry, so three mails leave
    // the address three times.
    EXPECT_THAT(AddressList.Lines(), ElementsAre("ann@example.org", "ann@example.org", "ann@example.org"));
    // The unread list is written after the account, not after every mail.
    EXPECT_FALSE(std::filesystem::exists(profile_.file("UnRead.dat")));
}

// The httpmail check's own thread files through the same steps.
class SynchronousFilingTest : public test::FilingTest {
protected:
    // The language texts are global, so they are kept here and put back in TearDown. All but two
    // of the 700 are left empty, which lets the tests compare whole log lines. The run's numbers 2
    // and 5 turn up in the log as "2:5".
    void SetUp() override {
        FilingTest::SetUp();
        savedTexts_ = LanguageTexts.Texts();
        std::vector<std::string> texts(700);
        texts[610] = "Done: ";
        texts[611] = "Filing for ";
        LanguageTexts.Assign(texts);
        account_.Protocol = 2;
        run_.Downloaded = 2;
        run_.ToDownload = 5;
    }
    void TearDown() override {
        LanguageTexts.Assign(savedTexts_);
        FilingTest::TearDown();
    }

    // Takes a raw mail through the steps of the check's own thread: parse it, read its texts, then
    // file it. The record starts fresh on each call, so that no folder or state of the previous
    // mail carries over. The result is false when the run was stopped or the mail not stored, and
    // also for a mail filed into a quiet folder.
    bool Store(const std::string& raw, const std::string& serverFolder) {
        std::istringstream in(raw);
        message_.LoadFromStream(in);
        texts_ = ReadDownloadedTexts(message_);
        record_ = TMailFile{};
        record_.ServerUid = "http-uid";
        raw_ = raw;
        return StoreDownloadedMessage(run_, message_, raw_, texts_, account_, true, record_, serverFolder,
                                      false);
    }

    ChkMThread run_;
    TIdMessage message_;
    DownloadedTexts texts_;
    TMailFile record_;
    std::string raw_;
    std::vector<std::string> savedTexts_;
};

// The backslash and the brackets are dropped from the server's name, so "Lists\(News)" and
// "ListsNews" lead to the same folder, and the second mail adds none. A blank name falls back to
// the incoming folder. For a black-listed mail the server folder is not created at all: the mail
// goes to spam with state 3 and remembers the incoming folder.
TEST_F(SynchronousFilingTest, TheServerFolderBecomesASubFolderOfTheIncomingFolder) {
    BlackListSnapshot.Add("spam@example.com");
    const struct {
        const char* what;
        const char* from;
        const char* serverFolder;
        const char* folder;
        const char* origFolder;
        int syncState;
        bool treeChanged;
    } cases[] = {
        {"a new folder, path characters dropped", "a@example.com", "Lists\\(News)", "Inbox\\ListsNews\\", "",
         1, true},
        {"the same folder again", "a@example.com", "ListsNews", "Inbox\\ListsNews\\", "", 1, false},
        {"no folder name", "a@example.com", "", "Inbox\\", "", 1, false},
        {"a name that can be no folder", "a@example.com", "  ", "Inbox\\", "", 1, false},
        {"black-listed", "spam@example.com", "Lists", "Spam\\", "Inbox\\", 3, false},
    };
    for (const auto& c : cases) {
        FolderTreeChanged = false;
        EXPECT_TRUE(Store(test::Mail(std::string("From: ") + c.from + "\nSubject: s\n"), c.serverFolder))
            << c.what;
        // The index lists the newest record first, so this is the mail of the current case.
        const TMailFile filed = test::IndexRecords().front();
        EXPECT_EQ(filed.ServerUid, "http-uid") << c.what;
        EXPECT_EQ(filed.Folder, c.folder) << c.what;
        EXPECT_EQ(filed.OrigFolder, c.origFolder) << c.what;
        EXPECT_EQ(filed.SyncState, c.syncState) << c.what;
        EXPECT_EQ(FolderTreeChanged, c.treeChanged) << c.what;
    }
    EXPECT_GE(FindFolderSettings("Inbox\\ListsNews\\"), 0);
}

TEST_F(SynchronousFilingTest, ItFilesAtOnceWithoutCountingAsASaveThread) {
    const std::string mail = test::Mail("From: Ann@Example.org\nTo: me@example.org\nSubject: hello\n"
                                        "Disposition-Notification-To: ann@example.org\n");
    EXPECT_TRUE(Store(mail, ""));
    EXPECT_TRUE(window_.Logged("Filing for Home (2:5 hello)"));
    EXPECT_TRUE(run_.IndexChanged);
    EXPECT_EQ(UnreadList.Count(), 4u);
    EXPECT_EQ(profile_.read("UnRead.dat"), UnreadList.Text()); // written after each mail
    EXPECT_EQ(ReceiptList.Count(), 4u);
    EXPECT_EQ(TickerItems.Count(), 3u);
    // The two marks of the save threads stay untouched here; the caller learns of new mail from
    // the return value.
    EXPECT_EQ(SaveThreadsFinished, 0);
    EXPECT_FALSE(NewMailArrived);

    // The same mail once more: it is filed and counted again, but its sender is already in the
    // address list and is not added twice.
    EXPECT_TRUE(Store(mail, ""));
    EXPECT_THAT(AddressList.Lines(), ElementsAre("ann@example.org"));
    EXPECT_THAT(NewMailCounts.Lines(), ElementsAre("Inbox\\", "2"));

    AddQuietFolder("Quiet\\");
    account_.IncomingFolder = "Quiet\\";
    // False does not mean failure here. The next line shows that the third mail is in the index.
    EXPECT_FALSE(Store(mail, "")); // filed, but into a folder that tells of no new mail
    EXPECT_EQ(test::IndexRecords().size(), 3u);
}

// With the store closed, Store raises a question and waits until its flag is cleared. A second
// thread has to play the user and must be running before Store is called, or the test would hang.
TEST_F(SynchronousFilingTest, AFailureAsksTheQuestionAndFilesNothing) {
    MailFileStream.Close();
    DownloadQuestionMsgNo = 4;
    std::thread answer([] {
        while (!HttpMailStoreFailQuestion)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The question shows the subject as it stands in the header, still encoded.
        EXPECT_EQ(DownloadQuestionText, "=?utf-8?q?gr=C3=BC=C3=9Fe?=");
        EXPECT_EQ(DownloadQuestionMsgNo, 4);
        // Clearing the flag is the answer that lets Store go on and return false.
        HttpMailStoreFailQuestion = false;
    });
    EXPECT_FALSE(Store(test::Mail("From: a@example.org\nSubject: =?utf-8?q?gr=C3=BC=C3=9Fe?=\n"), ""));
    // The helper has to be joined before it goes out of scope, as destroying a running std::thread
    // ends the program.
    answer.join();
    EXPECT_TRUE(window_.Logged("Done: Home"));
    EXPECT_TRUE(test::IndexRecords().empty());
    EXPECT_EQ(UnreadList.Count(), 0u);
    EXPECT_EQ(ReceiptList.Count(), 0u);
}

// A stop requested beforehand is noticed before anything is written. It is passed on in
// run_.Stopped, which tells a stopped run from a mail that merely went to a quiet folder.
TEST_F(SynchronousFilingTest, AStoppedRunFilesNothing) {
    StopRequested = true;
    EXPECT_FALSE(Store(test::Mail("From: a@example.org\nSubject: s\n"), ""));
    EXPECT_TRUE(run_.Stopped);
    EXPECT_TRUE(test::IndexRecords().empty());
    EXPECT_EQ(UnreadList.Count(), 0u);
}

} // namespace
} // namespace zora
