// Whole POP3 checks against dovecot: what is filed, what is deleted on the
// server and when, and how the connection is made.
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "maillib/message.h"
#include "maillib/message_parts.h"
#include "maillib/pop3_client.h"
#include "platform/socks.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/profile_loading.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/maillib/peer_client.h"
#include "tests/support/paths.h"
#include "tests/support/scripted_pop3_peer.h"
#include "tests/support/silent_peer.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/leading_dots.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class Pop3CheckPeerTest : public test::Pop3CheckTest {};

std::vector<std::string> CorpusMessages() {
    std::vector<std::string> files;
    // The whole file name has to match: "a.msg" and "msg_01.txt" are taken, "msg_01.txt.bak" is
    // not.
    const std::regex match(R"(.*\.msg|msg_.*\.txt)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime"))
        if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), match))
            files.push_back(entry.path().string());
    // Directory iteration has no defined order, so sorting makes the order of delivery the same in
    // every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every message of the user's mailbox as the server sends it, by uid.
std::map<std::string, std::string> ServerCopies(const test::MailUser& user) {
    // This is a session of its own, apart from the mail check, so the copies can serve as the
    // reference for what the check files. It reads and deletes nothing.
    TIdPOP3 pop3;
    test::PointAtPeer(pop3, "POP3_PORT", utNoTLSSupport);
    pop3.Username = user.name;
    pop3.Password = user.password;
    pop3.Connect();
    CapturedLines uidl;
    EXPECT_TRUE(pop3.UIDL(uidl));
    std::map<std::string, std::string> copies;
    for (const std::string_view listed : uidl) {
        const std::string line(listed);
        // A listed line is the message number, a blank and the id: "3 abc" has its blank at 1, so
        // message 3 is retrieved and its text stored under "abc".
        const std::size_t blank = line.find(' ');
        std::ostringstream raw;
        EXPECT_TRUE(pop3.RetrieveRaw(std::stoi(line.substr(0, blank)), raw));
        copies[line.substr(blank + 1)] = raw.str();
    }
    pop3.Disconnect();
    return copies;
}

// The file names of the message's attachments that carry an extension: the
// filing keeps those as they are.
std::set<std::string> NamedAttachments(const std::string& raw) {
    // The message is parsed with its leading dots doubled, the same form in which the corpus test
    // expects to find it in the body file.
    std::string stuffed = raw;
    StuffLeadingDots(stuffed);
    TIdMessage message;
    std::istringstream in(stuffed);
    message.LoadFromStream(in);
    std::set<std::string> names;
    for (std::size_t k = 0; k < message.MessageParts.Count(); ++k) {
        if (message.MessageParts[k].PartType() != TIdMessagePartType::mptAttachment) continue;
        const auto& part = static_cast<TIdAttachment&>(message.MessageParts[k]);
        // "photo.jpg" is collected, a part called "attachment" or one without a name is not. The
        // result is a set, so two parts of the same name count once.
        if (part.FileName.find('.') != std::string::npos) names.insert(part.FileName);
    }
    return names;
}

// Delivers the corpus to a fresh mailbox, fetches reference copies over a separate session, runs a
// check and compares every record with the copy of the same server id. A second check over the
// unchanged mailbox then has to add neither records nor body text.
TEST_F(Pop3CheckPeerTest, AMailboxOfTheCorpusIsFiledWholeAndOnlyOnce) {
    const std::vector<std::string> files = CorpusMessages();
    // Without this guard a missing or nearly empty corpus would let the loops below pass with
    // little or nothing compared.
    ASSERT_GT(files.size(), 70u) << "corpus missing under " << test::CorporaDir();
    const test::MailUser user = test::NewMailUser("pop3-corpus");
    for (const std::string& file : files)
        test::DeliverMessage(user.maildir, ReadFileToString(file));
    const std::map<std::string, std::string> sent = ServerCopies(user);
    // The copies are keyed by server id, so equal sizes also show that no two messages share an
    // id. The lookup of a record's copy by its id depends on that.
    ASSERT_EQ(sent.size(), files.size());

    const TMailAccount account = PeerAccount("Corpus", user);
    RunCheck(account);
    const std::vector<TMailFile> records = RecordsOf("Corpus");
    ASSERT_EQ(records.size(), files.size());
    std::size_t rewritten = 0;
    for (const TMailFile& record : records) {
        SCOPED_TRACE(record.Subject + " " + record.ServerUid);
        ASSERT_EQ(sent.count(record.ServerUid), 1u);
        const std::string& raw = sent.at(record.ServerUid);
        EXPECT_EQ(record.Folder, "Inbox\\");
        const std::set<std::string> named = NamedAttachments(raw);
        for (const std::string& name : named)
            EXPECT_THAT(record.Attachments, Contains(name));
        // The sender's address is collected for the address completion ("<>" is none).
        const std::size_t open = record.From.rfind('<');
        if (open != std::string::npos && record.From.back() == '>') {
            std::string address = record.From.substr(open + 1, record.From.size() - open - 2);
            std::transform(address.begin(), address.end(), address.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!address.empty()) EXPECT_GE(AddressList.IndexOf(address), 0) << address;
        }
        std::string stuffed = raw;
        StuffLeadingDots(stuffed);
        // A mail that differs from its reference copy is tolerated if the record lists more
        // attachments than the message itself names with an extension. Such a mail has an
        // attachment whose name came from the filing.
        if (ReadStoredMessageRaw(record) != stuffed) {
            // Only a mail with an attachment the filing had to name is written anew.
            ++rewritten;
            EXPECT_GT(record.Attachments.size(), named.size());
        }
    }
    // Keeps the exception above from becoming the rule: at least half of the corpus has to be
    // stored byte for byte as the server sent it.
    EXPECT_LT(rewritten, files.size() / 2);
    // The list takes four entries for an unread mail, so 80 new mails would make 320. The same
    // number after the second check shows that no mail was entered again.
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
    EXPECT_FALSE(CheckFailed);
    EXPECT_TRUE(Logged("Done: Corpus"));
    EXPECT_THAT(test::MaildirMessages(user.maildir), SizeIs(files.size())) << "left on the server";

    // The next check finds every message known.
    const std::int64_t bodyBytes = std::filesystem::file_size(UserFolder + "Mail.dat");
    RunCheck(account);
    EXPECT_THAT(RecordsOf("Corpus"), SizeIs(files.size()));
    // The size is compared as well as the number of records, because a text appended to the body
    // file without a record would not show in the index.
    EXPECT_EQ(std::filesystem::file_size(UserFolder + "Mail.dat"), bodyBytes);
    EXPECT_EQ(UnreadList.Count(), 4 * files.size());
}

// Stands in for the login's user interface. It keeps the messages for the test to count, and a
// request to terminate does nothing, so the test process goes on.
class RecordingUi : public LoadDatabaseUi {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Terminate() override {}
    std::vector<std::string> messages;
};

// The server ids and subjects of the records the walk reaches, read line by
// line, so that a record whose other lines are damaged counts as well.
std::multiset<std::string> IndexedUids(std::vector<std::string>* subjects = nullptr) {
    // A multiset, so that an id filed twice is counted twice and the callers can see it. When
    // subjects are asked for, they come in the order of the records, the top one first.
    std::multiset<std::string> uids;
    for (const std::size_t r : MailHeadList.Records()) {
        uids.insert(DecodeStoreLine(MailHeadList[r + index_line::ServerUid]));
        if (subjects) subjects->push_back(DecodeStoreLine(MailHeadList[r + index_line::Subject]));
    }
    return uids;
}

// A store damaged between two sessions: the login says so, and the next
// check files only the new mail, behind every text the index names.
TEST_F(Pop3CheckPeerTest, AfterDamageFoundAtLoginTheCheckFilesNoMailTwiceAndOverwritesNoText) {
    using Lines = std::vector<std::string>;
    using Body = std::optional<std::string>; // none: "Mail.dat" is missing
    // One way of damaging the store. The function changes the lines of the index and the bytes of
    // the body file in memory, and the test then writes both back to the profile.
    struct Case {
        const char* name;
        // The lines of the index, the first lines of its three records, the body file.
        std::function<void(Lines&, const std::vector<std::size_t>&, Body&)> damage;
    };
    // The first three cases harm the body file, the others the second of the three records.
    // "CutIndex" removes eleven lines, those at offsets 6 to 16 of that record, so the lines after
    // them no longer stand where a walk by whole records expects them. The other two leave the
    // number of lines as it is and spoil one value.
    const std::vector<Case> cases{
        {"CutBodyFile", [](auto&, auto&, Body& b) { b->resize(b->size() / 2); }},
        {"EmptiedBodyFile", [](auto&, auto&, Body& b) { b->clear(); }},
        {"MissingBodyFile", [](auto&, auto&, Body& b) { b.reset(); }},
        {"HugeAttachmentCount",
         [](Lines& l, auto& starts, auto&) { l[starts[1] + index_line::AttachmentCount] = "999999999"; }},
        {"CutIndex", [](Lines& l, auto& starts,
                        auto&) { l.erase(l.begin() + starts[1] + 6, l.begin() + starts[1] + 17); }},
        {"BadDate", [](Lines& l, auto& starts, auto&) { l[starts[1] + index_line::Date] = "40210.5q"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with an empty store. The list and the stream are let go before the
        // files are removed, and both are opened anew afterwards, so nothing of the previous case
        // is carried over.
        ClearMailHeadList();
        MailFileStream.Close();
        std::filesystem::remove(UserFolder + "MailHead.dat");
        std::filesystem::remove(UserFolder + "Mail.dat");
        LoadMailHeadList();
        OpenMailFileStream();
        const test::MailUser user = test::NewMailUser(std::string("pop3-damage-") + c.name);
        for (const char* tag : {"one", "two", "three"})
            test::DeliverMessage(user.maildir, test::SmallMessage(tag));
        const TMailAccount account = PeerAccount(c.name, user);
        RunCheck(account);
        ASSERT_THAT(RecordsOf(c.name), SizeIs(3));
        // The ids and the first lines of the records have to be taken while the list is still
        // loaded and whole. The line numbers are used below on the lines read from the file, which
        // are the same lines in the same order.
        const std::multiset<std::string> known = IndexedUids();
        const std::vector<std::size_t> starts = MailHeadList.Records();

        // Logout, damage, login.
        ClearMailHeadList();
        MailFileStream.Close();
        Lines lines = SplitLines(profile_.read("MailHead.dat"));
        const std::string good = profile_.read("Mail.dat");
        Body body = good;
        c.damage(lines, starts, body);
        profile_.write("MailHead.dat", StringList(lines).Text());
        // The old file is removed in every case, since leaving out the write alone would not make
        // it a missing one. An emptied body is still written, as a file of no bytes.
        std::filesystem::remove(UserFolder + "Mail.dat");
        if (body) profile_.write("Mail.dat", *body);
        RecordingUi ui;
        LoadDatabase(ProfileLoaders{}, ui);
        // The damage has to be reported, and by one message, not by one for every line or record
        // affected.
        ASSERT_THAT(ui.messages, SizeIs(1));
        // Read after the login and not taken from the damaged copy, so that whatever the login
        // itself does to the file is part of the state the check must leave alone.
        const std::string damagedBody = profile_.read("Mail.dat");

        test::DeliverMessage(user.maildir, test::SmallMessage("four"));
        RunCheck(account);
        EXPECT_FALSE(CheckFailed);
        std::vector<std::string> subjects;
        const std::multiset<std::string> uids = IndexedUids(&subjects);
        EXPECT_EQ(std::count(subjects.begin(), subjects.end(), "four"), 1);
        // Asks for the number of each id in the multiset, so a mail that the damage made unknown
        // and the check downloaded a second time shows as 2.
        for (const std::string& uid : uids)
            EXPECT_EQ(uids.count(uid), 1u) << "filed twice: " << uid;
        // A known id that the walk no longer reaches must still be found in the damaged lines.
        // Otherwise the damage would have lost it, and the mail left on the server would look new
        // to the check.
        for (const std::string& uid : known)
            if (uids.count(uid) == 0) EXPECT_TRUE(MailHeadList.InDamagedLines(EncodeStoreLine(uid))) << uid;
        // Three known mails and the new one make four. In the cut index the walk passes over one
        // damaged record, which leaves the new mail and two others.
        EXPECT_EQ(uids.size(), std::string(c.name) == "CutIndex" ? 3u : 4u);

        // The new text lies behind the old ones, which stay as they were.
        const std::string now = profile_.read("Mail.dat");
        // Compares the beginning of the file, as long as it was after the login, byte for byte.
        // The check may append to the file but may not write into what was there.
        EXPECT_TRUE(now.compare(0, damagedBody.size(), damagedBody) == 0);
        // New records go to the top of the index, so the first one must be the mail delivered
        // after the damage.
        const std::size_t top = MailHeadList.Records().at(0);
        ASSERT_EQ(DecodeStoreLine(MailHeadList[top + index_line::Subject]), "four");
        // Measured against the undamaged length, as the index still names texts up to there. If a
        // body of 600 bytes was cut to 300, the new text has to start at 600 or later: at 300 it
        // would lie in a range that an old record claims.
        EXPECT_GE(std::stoll(DecodeStoreLine(MailHeadList[top + index_line::StartPos])),
                  static_cast<long long>(good.size()));
    }
}

// The subjects of the messages in the maildir.
std::multiset<std::string> SubjectsOnServer(const test::MailUser& user) {
    std::multiset<std::string> subjects;
    for (const std::string& message : test::MaildirMessages(user.maildir)) {
        // The name and its blank take 9 characters. With "Subject: one" found at 50, the value
        // begins at 59 and the CR stands at 62, so 62 - 50 - 9 = 3 characters are taken. This
        // relies on each message having the header, as those of SmallMessage do.
        const std::size_t at = message.find("Subject: ");
        subjects.insert(message.substr(at + 9, message.find("\r\n", at) - at - 9));
    }
    return subjects;
}

// With LeaveOnServer off, a mail goes from the server once it is filed. Both ways of saving the
// index have to end alike: an empty mailbox, and three records in the index read back from the
// disk. Reading it back matters, because a record held only in memory would otherwise pass.
TEST_F(Pop3CheckPeerTest, LeavingNothingOnTheServerDeletesWhatTheSavedIndexHolds) {
    for (const bool oncePerAccount : {false, true}) {
        SCOPED_TRACE(oncePerAccount ? "index saved once per account" : "index saved after every mail");
        ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = oncePerAccount; });
        const test::MailUser user = test::NewMailUser("pop3-leave-nothing");
        for (const char* subject : {"one", "two", "three"})
            test::DeliverMessage(user.maildir, test::SmallMessage(subject));
        // The name differs between the rounds because both use the same store. Under one name the
        // records of the first round would be counted again in the second.
        TMailAccount account = PeerAccount(oncePerAccount ? "Once" : "Each", user);
        account.LeaveOnServer = false;
        RunCheck(account);
        EXPECT_THAT(SubjectsOnServer(user), IsEmpty());
        EXPECT_FALSE(CheckFailed);
        // What was deleted there is in the index on the disk.
        LoadMailHeadList();
        EXPECT_THAT(RecordsOf(account.Name), SizeIs(3));
    }
}

// Runs three checks in each way of saving: one that files a mail and leaves it on the server, one
// that may delete but cannot write the index, and one after the obstacle is gone. A deletion on
// the server cannot be undone, so it has to wait until the record is on the disk.
TEST_F(Pop3CheckPeerTest, ServerDeletionsWaitForTheIndexOnTheDisk) {
    for (const bool oncePerAccount : {false, true}) {
        SCOPED_TRACE(oncePerAccount ? "index saved once per account" : "index saved after every mail");
        ChangeSettings([&](Settings& s) { s.SaveStoreOncePerAccount = oncePerAccount; });
        const test::MailUser user = test::NewMailUser("pop3-deletions");
        TMailAccount account = PeerAccount(oncePerAccount ? "Once" : "Each", user);
        test::DeliverMessage(user.maildir, test::SmallMessage("first"));
        // PeerAccount leaves mail on the server, so after this run "first" is known and still
        // there. That gives the next run one known and one new mail to hold back.
        RunCheck(account);
        ASSERT_THAT(RecordsOf(account.Name), SizeIs(1));

        // The index cannot be written: nothing is deleted, neither the known
        // mail nor the one downloaded now.
        test::DeliverMessage(user.maildir, test::SmallMessage("second"));
        const std::string index = UserFolder + "MailHead.dat";
        // A directory with an entry in it takes the name of the index file. A file can then
        // neither be opened for writing under that name nor be renamed over it.
        std::filesystem::remove(index);
        std::filesystem::create_directories(index + "/blocked");
        account.LeaveOnServer = false;
        // The flag is cleared by the test, so that the failure expected below can only come from
        // the run that follows.
        CheckFailed = false;
        RunCheck(account);
        EXPECT_EQ(SubjectsOnServer(user), (std::multiset<std::string>{"first", "second"}));
        EXPECT_TRUE(CheckFailed);

        // Once it can be written, both go, with the index that holds both on the disk.
        std::filesystem::remove_all(index);
        RunCheck(account);
        EXPECT_THAT(SubjectsOnServer(user), IsEmpty());
        // Loads the index from the disk in place of the one in memory. The multiset below then
        // also shows that "second", downloaded in the failed run, is not in the saved index twice.
        LoadMailHeadList();
        std::multiset<std::string> filed;
        for (const TMailFile& r : RecordsOf(account.Name))
            filed.insert(r.Subject);
        EXPECT_EQ(filed, (std::multiset<std::string>{"first", "second"}));
    }
}

// "Mon, 14 Dec 2026 12:00:00 +0000" for noon of the day that many days before today (UTC).
std::string NoonDaysAgo(int days) {
    // Whole days of 86400 seconds are taken off in UTC, where no change to summer time can move
    // the result to another date. For 7 days that is 604800 seconds. The hour is then set to noon,
    // well away from either midnight.
    const std::time_t now = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    utc.tm_hour = 12;
    utc.tm_min = utc.tm_sec = 0;
    char text[64];
    // The names of the day and the month follow the locale of the process. The default "C" locale
    // gives the English ones a mail date needs.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// With a limit of 7 days, the mail of seven days ago stays on the server and the one of eight days
// ago goes. Two checks are needed: the first files both as new mail and deletes neither, the
// second meets them as known mail and applies the limit.
TEST_F(Pop3CheckPeerTest, DeleteAfterDaysKeepsTheLimitAndDeletesBeyondIt) {
    // The time zone is fixed for the test, so that the zone of the machine cannot shift the date
    // of a mail or today's date by a day and change an age of 7 into 8.
    const test::ScopedEnv utc("TZ", "UTC");
    const test::MailUser user = test::NewMailUser("pop3-days");
    test::DeliverMessage(user.maildir, test::SmallMessage("seven", NoonDaysAgo(7)));
    test::DeliverMessage(user.maildir, test::SmallMessage("eight", NoonDaysAgo(8)));
    TMailAccount account = PeerAccount("Days", user);
    account.ServerDays = 7;
    RunCheck(account);
    ASSERT_THAT(RecordsOf("Days"), SizeIs(2));
    EXPECT_THAT(SubjectsOnServer(user), SizeIs(2)) << "new mail is not judged by its age";
    RunCheck(account);
    EXPECT_EQ(SubjectsOnServer(user), (std::multiset<std::string>{"seven"}));
    EXPECT_THAT(RecordsOf("Days"), SizeIs(2));
}

TEST_F(Pop3CheckPeerTest, MailWithoutAReadableDateIsNotOldEnoughToBeDeleted) {
    const test::MailUser user = test::NewMailUser("pop3-undated");
    std::string undated = test::SmallMessage("undated");
    // Cuts the whole Date line, from its name to just behind its CR LF, which is what the 2 adds.
    // With the line at 100, a date of 31 characters puts the CR LF at 137, so 137 + 2 - 100 = 39
    // characters go and Message-ID follows directly on the line before.
    undated.erase(undated.find("Date: "), undated.find("\r\nMessage-ID") + 2 - undated.find("Date: "));
    test::DeliverMessage(user.maildir, undated);
    test::DeliverMessage(user.maildir, test::SmallMessage("garbled", "not a date at all"));
    TMailAccount account = PeerAccount("Undated", user);
    // The smallest limit used here, so a missing or unreadable date that counted as day zero or as
    // some date long past would be over it. The second check is the one that matters, as new mail
    // is not judged by its age.
    account.ServerDays = 1;
    RunCheck(account);
    ASSERT_THAT(RecordsOf("Undated"), SizeIs(2));
    RunCheck(account);
    EXPECT_EQ(SubjectsOnServer(user), (std::multiset<std::string>{"garbled", "undated"}));
}

TEST_F(Pop3CheckPeerTest, MailDeletedHereIsDeletedOnTheServerAsTheAccountSays) {
    // A way of deleting a filed mail in the program, with the account's setting and what is
    // expected on the server after the next check.
    struct Case {
        const char* name;
        bool deleteFromServer;
        std::function<void(const TMailFile&, const std::string& account)> deleteHere;
        bool deletedThere;
    };
    const auto intoDeletedItems = [](const TMailFile& m, const std::string&) {
        MailSelectionList selection{
            {m.From, m.Subject, FormatDayCount(m.Date), m.ToAddress, m.Folder, m.Id, true}};
        DeleteSelectedMails(selection);
    };
    const auto forGood = [](const TMailFile& m, const std::string&) { DeleteStoredMail(m); };
    const auto askedFor = [](const TMailFile& m, const std::string& account) {
        // The list is shared with the check, so both entries are added under one lock. They belong
        // together as a pair, first the account and then the server id, and must not be separated
        // by another party's entry.
        const LockGuard lock(UnreadLock);
        ServerDelList.Add(account);
        ServerDelList.Add(m.ServerUid);
    };
    // For the first four cases the account's setting decides, whichever way the mail was deleted
    // here. The last one puts the mail into the list of requested deletions itself, and that has
    // to work with the setting off.
    const std::vector<Case> cases{
        {"into the deleted items", true, intoDeletedItems, true},
        {"into the deleted items, kept on the server", false, intoDeletedItems, false},
        {"removed for good", true, forGood, true},
        {"removed for good, kept on the server", false, forGood, false},
        {"deletion on the server asked for", false, askedFor, true},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const test::MailUser user = test::NewMailUser("pop3-local");
        test::DeliverMessage(user.maildir, test::SmallMessage("gone here"));
        test::DeliverMessage(user.maildir, test::SmallMessage("kept"));
        TMailAccount account = PeerAccount("Local" + std::to_string(n), user);
        // LeaveOnServer stays on, so the first check deletes nothing. What disappears in the
        // second follows from the deletion made in between, and "kept" shows that it touches no
        // other mail.
        account.DeleteFromServer = c.deleteFromServer;
        RunCheck(account);
        const std::vector<TMailFile> records = RecordsOf(account.Name);
        const auto gone = std::find_if(records.begin(), records.end(),
                                       [](const TMailFile& r) { return r.Subject == "gone here"; });
        ASSERT_NE(gone, records.end());
        c.deleteHere(*gone, account.Name);
        RunCheck(account);
        const std::multiset<std::string> left = c.deletedThere
                                                    ? std::multiset<std::string>{"kept"}
                                                    : std::multiset<std::string>{"gone here", "kept"};
        EXPECT_EQ(SubjectsOnServer(user), left);
        // The count is the same for the mail removed for good, so it still has a record in the
        // index. Without one, its id would be unknown, and a mail kept on the server would be
        // downloaded again.
        EXPECT_THAT(RecordsOf(account.Name), SizeIs(2)) << "nothing downloaded again";
    }
}

// The user's choices in the preview: message 2 not downloaded, message 3
// neither but deleted; or the whole account left alone.
class ChoosingPreview : public ServerPreview {
public:
    bool skipAccount = false;
    int shown = -1;
    // The list gets one entry for each message in the order of their numbers, "true" meaning not
    // to download it. For three messages that is "false", "true", "true".
    void LoadServerHeaders(int count, const TMailAccount&, StringList& skipFlags) override {
        shown = count;
        skipFlags.Clear();
        for (int n = 1; n <= count; ++n)
            skipFlags.Add(n == 2 || n == 3 ? "true" : "false");
        // Deletions are queued by message number. This is done in the skipped account as well,
        // where the test expects the mail to stay on the server all the same.
        ServerDeleteList.Add("3");
        SkipAccountDownload = skipAccount;
    }
};

TEST_F(Pop3CheckPeerTest, ThePreviewChoosesWhatIsDownloadedAndDeleted) {
    for (const bool skipAccount : {false, true}) {
        SCOPED_TRACE(skipAccount ? "account skipped" : "messages chosen");
        const test::MailUser user = test::NewMailUser("pop3-preview");
        for (const char* subject : {"take", "skip", "drop"})
            test::DeliverMessage(user.maildir, test::SmallMessage(subject));
        ChoosingPreview preview;
        preview.skipAccount = skipAccount;
        preview_ = &preview;
        TMailAccount account = PeerAccount(skipAccount ? "Skipped" : "Previewed", user);
        account.PreviewHeaders = true;
        account.LeaveOnServer = false; // with the preview, only what it queues is deleted
        RunCheck(account);
        // The preview starts with -1, so this also tells a preview that was never opened from one
        // that was given no messages.
        EXPECT_EQ(preview.shown, 3);
        std::multiset<std::string> filed;
        for (const TMailFile& r : RecordsOf(account.Name))
            filed.insert(r.Subject);
        if (skipAccount) {
            EXPECT_THAT(filed, IsEmpty());
            EXPECT_THAT(SubjectsOnServer(user), SizeIs(3));
        } else {
            // "skip" and "drop" are both left out of the download, but only "drop" was queued for
            // deletion, so "skip" is the one that stays on the server unfiled.
            EXPECT_EQ(filed, (std::multiset<std::string>{"take"}));
            EXPECT_EQ(SubjectsOnServer(user), (std::multiset<std::string>{"take", "skip"}));
        }
    }
}

// The user stops the check while the preview is open, and the preview still
// writes its answers afterwards: the check must wait for them.
class StoppedPreview : public ServerPreview {
public:
    bool checkWaitedThroughout = false;
    void LoadServerHeaders(int count, const TMailAccount&, StringList& skipFlags) override {
        // The stop comes first and the answers are written 800 milliseconds later, which leaves
        // the check ample time to react to it. Whether it is still waiting is sampled at the end
        // of that time, just before the list is filled.
        StopRequested = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        checkWaitedThroughout = CheckThread != nullptr && CheckThread->WaitingForPreview;
        skipFlags.Clear();
        for (int n = 1; n <= count; ++n)
            skipFlags.Add("true");
    }
};

TEST_F(Pop3CheckPeerTest, AStopDuringThePreviewWaitsUntilThePreviewClosed) {
    const test::MailUser user = test::NewMailUser("pop3-preview-stop");
    test::DeliverMessage(user.maildir, test::SmallMessage("waiting"));
    StoppedPreview preview;
    preview_ = &preview;
    TMailAccount account = PeerAccount("StoppedPreview", user);
    account.PreviewHeaders = true;
    RunCheck(account);
    // Every flag was written as "true" after the stop, so no record may exist. The waiting is
    // asserted separately, since an empty index alone would also result from a check that had
    // simply gone away.
    EXPECT_TRUE(preview.checkWaitedThroughout);
    EXPECT_THAT(RecordsOf(account.Name), IsEmpty());
}

// While the preview shows, another party takes one message off the server:
// the session listed it, but retrieving it fails.
class TakingAwayPreview : public ServerPreview {
public:
    std::string maildir;
    std::string fileName;
    // Both directories are searched, and by the beginning of the name: in a maildir a message
    // moves from "new" to "cur" once a server has seen it, and flags are appended to its file
    // name. An exact comparison with the name given at delivery could miss it.
    void LoadServerHeaders(int count, const TMailAccount&, StringList& skipFlags) override {
        for (const char* sub : {"cur", "new"})
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::filesystem::path(maildir) / sub))
                if (entry.path().filename().string().starts_with(fileName))
                    std::filesystem::remove(entry.path());
        skipFlags.Clear();
        for (int n = 1; n <= count; ++n)
            skipFlags.Add("false");
    }
};

// Thirty messages are listed, and number 12 disappears before any is retrieved. The refusal must
// cost that one message only: the other 29 are filed with their own texts, and the following check
// neither repeats the question nor files anything again.
TEST_F(Pop3CheckPeerTest, AMessageGoneInTheMiddleOfThePipelineFailsAlone) {
    // More messages than retrievals go out ahead, so the pipeline refills
    // around the refusal.
    constexpr int Mails = 30, Gone = 12;
    const test::MailUser user = test::NewMailUser("pop3-gone");
    TakingAwayPreview preview;
    preview.maildir = user.maildir;
    for (int n = 1; n <= Mails; ++n) {
        const std::string file =
            test::DeliverMessage(user.maildir, test::SmallMessage("mail " + std::to_string(n)));
        if (n == Gone) preview.fileName = file;
    }
    preview_ = &preview;
    TMailAccount account = PeerAccount("Pipelined", user);
    account.PreviewHeaders = true;
    RunCheck(account);
    EXPECT_EQ(questions_, std::vector<int>{Gone});
    EXPECT_TRUE(CheckFailed);
    // The bar of each message, the one gone too, spans its listed size and 20.
    std::vector<int> maximums;
    // The size of the text plus 20 is expected for each message, in the order of the numbers.
    // SmallMessage("mail 1") has 177 characters, which gives 197, and "mail 12" has 182, which
    // gives 202. The refused message is not left out.
    for (int n = 1; n <= Mails; ++n)
        maximums.push_back(static_cast<int>(test::SmallMessage("mail " + std::to_string(n)).size()) + 20);
    EXPECT_EQ(window_.progressMaximums, maximums);
    EXPECT_TRUE(Logged("Pipelined: The server refused to send message 12."));
    // Collects the subjects and compares each body with its own subject. Replies in a pipeline are
    // matched to requests by their order alone, so a refusal counted wrongly would give every
    // later record its neighbour's text. The CR LF in the search keeps "mail 1" from matching the
    // body of "mail 12".
    const auto filed = [&] {
        std::multiset<std::string> subjects;
        for (const TMailFile& r : RecordsOf(account.Name)) {
            subjects.insert(r.Subject);
            EXPECT_NE(ReadStoredMessageRaw(r).find("Body of " + r.Subject + "\r\n"), std::string::npos)
                << "the body of another message";
        }
        return subjects;
    };
    std::multiset<std::string> expected;
    for (int n = 1; n <= Mails; ++n)
        if (n != Gone) expected.insert("mail " + std::to_string(n));
    EXPECT_EQ(filed(), expected);

    // The next check finds nothing new and files nothing twice.
    preview_ = nullptr;
    account.PreviewHeaders = false;
    CheckFailed = false;
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    EXPECT_EQ(filed(), expected);
    // The questions add up over all runs of a test, so an unchanged list means that the second
    // check asked nothing.
    EXPECT_EQ(questions_, std::vector<int>{Gone});
}

// A record whose mail is no longer listed by the server loses its id but stays in the index. This
// is checked with an empty mailbox and with one message left, and the same id in a record of
// another account has to remain.
TEST_F(Pop3CheckPeerTest, IdsOfMessagesNoLongerOnTheServerAreForgotten) {
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty mailbox" : "one message left");
        const test::MailUser user = test::NewMailUser("pop3-vanished");
        const std::string name = empty ? "Empty" : "OneLeft";
        TMailAccount account = PeerAccount(name, user);
        test::DeliverMessage(user.maildir, test::SmallMessage("left"));
        RunCheck(account);
        ASSERT_THAT(RecordsOf(name), SizeIs(1));
        if (empty) test::ResetMaildir(user.maildir);
        TMailFile vanished = test::FolderMail("Inbox\\", 1);
        vanished.Account = name;
        vanished.ServerUid = "vanished";
        vanished.SyncState = 1;
        TMailFile otherAccount = test::FolderMail("Inbox\\", 2);
        otherAccount.ServerUid = "vanished";
        // Both records are put into the index directly, without a mail on the server, so the
        // listing of the next check cannot contain their id.
        test::FileMails({vanished, otherAccount});
        RunCheck(account);
        std::multiset<std::string> uids;
        for (const TMailFile& r : RecordsOf(name))
            uids.insert(r.ServerUid);
        // In the emptied mailbox the record of "left" and the added one both lose their ids, which
        // makes two. With the message still there, its record keeps its id and only the added one
        // is left without.
        EXPECT_EQ(uids.count(""), empty ? 2u : 1u);
        EXPECT_EQ(uids.count("vanished"), 0u);
        EXPECT_THAT(RecordsOf("Acc"), Contains(::testing::Field(&TMailFile::ServerUid, "vanished")));
        EXPECT_TRUE(Logged("Done: " + name));
    }
}

// The counterpart of the test before: an id may be forgotten only if the listing is known to be
// complete. Here the server announces two messages and gives just one id, so the absence of
// "known-b" proves nothing, and both records have to keep theirs.
TEST_F(Pop3CheckPeerTest, IdsAreKeptWhenTheServersListingIsIncomplete) {
    struct Case {
        const char* name;
        const char* uidl;
    };
    // STAT says two messages; the listing names only the first one whole.
    for (const Case& c : {Case{"a line without its id", "+OK\r\n1 known-a\r\n2\r\n.\r\n"},
                          Case{"a listing shorter than STAT", "+OK\r\n1 known-a\r\n.\r\n"}}) {
        SCOPED_TRACE(c.name);
        // A server that answers from a script, because the listing has to contradict STAT. There
        // is no answer for RETR, so the outcome rests on the listing alone.
        test::ScriptedPop3Peer server({{"CAPA", "-ERR\r\n"},
                                       {"USER", "+OK\r\n"},
                                       {"PASS", "+OK\r\n"},
                                       {"STAT", "+OK 2 200\r\n"},
                                       {"UIDL", c.uidl}});
        TMailAccount account = PeerAccount(c.name, test::MailUser{"u", "p", ""});
        account.IncomingHost = "127.0.0.1";
        account.IncomingPort = server.Port();
        TMailFile first = test::FolderMail("Inbox\\", 1);
        TMailFile second = test::FolderMail("Inbox\\", 2);
        first.Account = second.Account = account.Name;
        first.ServerUid = "known-a";
        second.ServerUid = "known-b"; // message 2, whose id the listing does not give
        test::FileMails({first, second});
        RunCheck(account);
        std::set<std::string> uids;
        for (const TMailFile& r : RecordsOf(account.Name))
            uids.insert(r.ServerUid);
        EXPECT_EQ(uids, (std::set<std::string>{"known-a", "known-b"}));
    }
}

TEST_F(Pop3CheckPeerTest, AClaimedCountOfMessagesCostsNothingAndAStopIsSeenAtOnce) {
    // STAT claims the largest count there is; the server lists two messages.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped as the listing is asked for" : "checked to the end");
        std::atomic<bool> stopped = false;
        std::chrono::steady_clock::time_point stoppedAt{};
        // The count in STAT is 2147483647, while UIDL and LIST both name two messages. Memory or
        // time spent by the claimed count would show in the duration. RETR gives the same text for
        // either number, and as that text ends in CR LF, the dot after it stands on a line of its
        // own.
        test::ScriptedPop3Peer server({{"CAPA", "-ERR\r\n"},
                                       {"USER", "+OK\r\n"},
                                       {"PASS", "+OK\r\n"},
                                       {"STAT", "+OK 2147483647 1\r\n"},
                                       {"UIDL", "+OK\r\n1 claimed-a\r\n2 claimed-b\r\n.\r\n"},
                                       {"LIST", "+OK\r\n1 300\r\n2 300\r\n.\r\n"},
                                       {"RETR", "+OK\r\n" + test::SmallMessage("claimed") + ".\r\n"}},
                                      [&](const std::string& command) {
                                          // The stop is set before the reply to UIDL is dealt
                                          // with, the first point where the claimed count could
                                          // cost time. The time is noted before the atomic flag is
                                          // set, so whoever sees the flag also sees the time.
                                          if (!stop || command != "UIDL") return;
                                          stoppedAt = std::chrono::steady_clock::now();
                                          stopped = true;
                                          StopRequested = true; // the check button while busy
                                      });
        TMailAccount account = PeerAccount(stop ? "ClaimsStopped" : "Claims", test::MailUser{"u", "p", ""});
        account.IncomingHost = "127.0.0.1";
        account.IncomingPort = server.Port();
        const auto started = std::chrono::steady_clock::now();
        RunCheck(account);
        if (stop) {
            ASSERT_TRUE(stopped);
            // Within the stop timer's two seconds, with room for a busy machine.
            EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, 20s);
            EXPECT_THAT(RecordsOf(account.Name), IsEmpty());
        } else {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
            EXPECT_THAT(RecordsOf(account.Name), SizeIs(2));
            EXPECT_TRUE(Logged("Done: " + account.Name));
            EXPECT_FALSE(CheckFailed);
        }
        StopRequested = false;
    }
}

// One way of connecting: the number for the account's security mode, the key of the peer's port in
// the test settings, and whether the login uses APOP, which is off unless a case says otherwise.
struct ModeCase {
    const char* name;
    int mode;
    const char* portKey;
    bool apop = false;
};

TEST_F(Pop3CheckPeerTest, EverySecurityModeChecksItsPort) {
    // The port has to fit the mode: 2 and 4 begin with the TLS handshake and need the port that
    // expects it, while 5, 6 and 8 start in plain text and upgrade on the ordinary one. The cases
    // that name an old protocol method have to connect and file their mail like the others.
    const std::vector<ModeCase> cases{
        {"plain", 0, "POP3_PORT"},
        {"TLS from the first byte", 2, "POP3S_PORT"},
        {"TLS, method TLS 1.0", 4, "POP3S_PORT"},
        {"STLS", 6, "POP3_PORT"},
        {"STLS, method SSL 2.0", 5, "POP3_PORT"},
        {"APOP", 0, "POP3_PORT", true},
        {"APOP after STLS", 8, "POP3_PORT", true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::MailUser user = test::NewMailUser("pop3-modes");
        test::DeliverMessage(user.maildir, test::SmallMessage(c.name));
        TMailAccount account = PeerAccount(std::string("Mode ") + c.name, user);
        account.IncomingSslMode = c.mode;
        account.IncomingPort = test::PeerPort(c.portKey);
        account.AuthPop = c.apop;
        // Cleared for every case, as the flag is global and a failure in one case would otherwise
        // be reported for the next ones too.
        ConnectFailed = false;
        RunCheck(account);
        EXPECT_FALSE(ConnectFailed);
        ASSERT_THAT(RecordsOf(account.Name), SizeIs(1));
        EXPECT_EQ(RecordsOf(account.Name)[0].Subject, c.name);
    }
}

TEST_F(Pop3CheckPeerTest, AServerNotTrustedOrNotSpeakingTlsIsRefused) {
    const test::MailUser user = test::NewMailUser("pop3-untrusted");
    test::DeliverMessage(user.maildir, test::SmallMessage("never"));
    struct Case {
        const char* name;
        int mode;
        const char* portKey;
        const char* trust; // peers.env key of the trusted roots
    };
    // The first two cases trust a certificate that did not sign the server's. The other two have
    // the right roots, so their refusal must come from something else: a TLS handshake with a port
    // that speaks plain text, and a mode number outside the known ones, which must not end in an
    // unprotected login.
    const std::vector<Case> cases{
        {"implicit TLS, CA not trusted", 2, "POP3S_PORT", "SELF_SIGNED_CERT"},
        {"STLS, CA not trusted", 6, "POP3_PORT", "SELF_SIGNED_CERT"},
        {"implicit TLS on the plain port", 2, "POP3_PORT", "CA_FILE"},
        {"a security mode no dialog offers", 9, "POP3_PORT", "CA_FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the roots set by the fixture for this case alone and gives them back at the end
        // of the round, before the next case names its own.
        const test::ScopedEnv trust("SSL_CERT_FILE", test::PeerValue(c.trust).c_str());
        TMailAccount account = PeerAccount("Refused", user);
        account.IncomingSslMode = c.mode;
        account.IncomingPort = test::PeerPort(c.portKey);
        ConnectFailed = false;
        RunCheck(account);
        EXPECT_TRUE(ConnectFailed);
        EXPECT_TRUE(Logged("Could not connect to Refused"));
        EXPECT_THAT(RecordsOf("Refused"), IsEmpty());
    }
}

TEST_F(Pop3CheckPeerTest, TheProxyOfTheOptionsCarriesTheCheck) {
    struct Case {
        const char* name;
        bool useProxy;
        TIdSocksInfo socks;
        bool connects;
    };
    // The other proxies are copies of this one with single values changed, so it has to be
    // complete before they are made.
    TIdSocksInfo dante;
    dante.Host = test::PeerValue("HOST");
    dante.Port = test::PeerPort("SOCKS_PORT");
    dante.Version = svSocks5;
    TIdSocksInfo dante4 = dante;
    dante4.Version = svSocks4;
    TIdSocksInfo withLogin = dante;
    withLogin.Port = test::PeerPort("SOCKS_AUTH_PORT");
    withLogin.Username = test::PeerValue("SOCKS_USER");
    withLogin.Password = test::PeerValue("SOCKS_PASSWORD");
    withLogin.Authentication = saUsernamePassword;
    TIdSocksInfo nobody = dante;
    nobody.Port = test::ClosedPort();
    // The last two cases share a proxy address where nothing listens. With the option on, the
    // check must fail, which shows that it does not fall back to a direct connection. With the
    // option off, it must succeed, which shows that the address is then not used.
    const std::vector<Case> cases{
        {"SOCKS 5", true, dante, true},     {"SOCKS 5 with a login", true, withLogin, true},
        {"SOCKS 4", true, dante4, true},    {"no proxy listening", true, nobody, false},
        {"proxy off", false, nobody, true},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        ChangeSettings([&](Settings& s) { s.UseProxy = c.useProxy; });
        // The source holds its own copy of the proxy's data, so it does not depend on the case or
        // the loop when the check asks for it.
        SetIncomingProxySource([socks = c.socks] { return socks; });
        const test::MailUser user = test::NewMailUser("pop3-socks");
        test::DeliverMessage(user.maildir, test::SmallMessage("through"));
        TMailAccount account = PeerAccount("Proxy" + std::to_string(n), user);
        // The peer's address takes the place of the name PeerAccount gives, since a SOCKS 4
        // request carries an IPv4 address and not a host name.
        account.IncomingHost = test::PeerValue("HOST");
        account.IncomingSslMode = 6; // the proxy carries the TLS upgrade as well
        ConnectFailed = false;
        RunCheck(account);
        EXPECT_EQ(ConnectFailed, !c.connects);
        EXPECT_THAT(RecordsOf(account.Name), SizeIs(c.connects ? 1 : 0));
    }
}

TEST_F(Pop3CheckPeerTest, TheIpv6OptionChoosesTheAddressFamily) {
    const test::MailUser user = test::NewMailUser("pop3-ipv6");
    test::DeliverMessage(user.maildir, test::SmallMessage("by IPv4"));
    // IPv6 has to come first: both rounds use one account and one mailbox, and the round that
    // fails must leave the index empty. In the other order the record fetched by IPv4 would still
    // be counted.
    for (const bool ipv6 : {true, false}) {
        SCOPED_TRACE(ipv6 ? "IPv6: no address for an IPv4 literal" : "IPv4");
        ChangeSettings([&](Settings& s) { s.UseIPv6 = ipv6; });
        TMailAccount account = PeerAccount("Family", user);
        account.IncomingHost = test::PeerValue("HOST");
        ConnectFailed = false;
        RunCheck(account);
        EXPECT_EQ(ConnectFailed, ipv6);
        EXPECT_THAT(RecordsOf("Family"), SizeIs(ipv6 ? 0 : 1));
    }
}

// The account with the wrong password is stored first and the other one after it. The run has to
// report the first, drop its cached password and still fetch the mail of the second.
TEST_F(Pop3CheckPeerTest, AWrongPasswordEndsOnlyItsAccount) {
    const test::MailUser wrongUser = test::NewMailUser("pop3-wrong");
    const test::MailUser rightUser = test::NewMailUser("pop3-right");
    test::DeliverMessage(wrongUser.maildir, test::SmallMessage("not for us"));
    test::DeliverMessage(rightUser.maildir, test::SmallMessage("for us"));
    TMailAccount wrong = PeerAccount("A wrong", wrongUser);
    wrong.SavePassword = false; // from the session's cache
    {
        // The cache holds pairs, the account's name and then its password. The lock is kept to
        // this block, because the check started below needs the cache too and would wait for it in
        // vain.
        const LockGuard lock(PasswordCacheLock);
        PasswordCache.Add("A wrong");
        PasswordCache.Add("not the password");
    }
    const TMailAccount right = PeerAccount("B right", rightUser);
    // An empty command checks all accounts, whereas the shorter RunCheck passes the name of a
    // single one.
    RunCheck({wrong, right}, "");
    EXPECT_TRUE(ConnectFailed);
    EXPECT_TRUE(Logged("Could not connect to A wrong"));
    EXPECT_THAT(RecordsOf("A wrong"), IsEmpty());
    EXPECT_THAT(RecordsOf("B right"), SizeIs(1));
    EXPECT_FALSE(Logged("End of the check.")) << "no summary after a failed connection";
    const LockGuard lock(PasswordCacheLock);
    EXPECT_LT(PasswordCache.IndexOf("A wrong"), 0) << "the wrong password is asked for again";
}

// Twenty small mails arrive faster than they can be saved while another thread holds the body
// file. The number of save threads then grows to its limit, and the highest number seen has to be
// exactly 7: less would mean the limit was not reached, more that it was not kept.
TEST_F(Pop3CheckPeerTest, NeverMoreThanSevenSaveThreadsRunAtOnce) {
    const test::MailUser user = test::NewMailUser("pop3-throttle");
    for (int n = 0; n < 20; ++n)
        test::DeliverMessage(user.maildir, test::SmallMessage("bulk" + std::to_string(n)));
    std::atomic<int> mostRunning{0};
    whileRunning_ = [&] {
        // The two counters are read under their lock, so they belong to the same moment. With 9
        // threads started and 2 finished, 7 are running. The highest value is kept in an atomic
        // because the holder thread reads it at the same time.
        const LockGuard counting(SaveCountLock);
        if (CheckThread != nullptr)
            mostRunning = std::max(mostRunning.load(), CheckThread->SaversStarted - SaveThreadsFinished);
    };
    // The save threads wait for the body file while the check downloads on,
    // until their number has stopped growing.
    std::thread holder([&] {
        // While this lock is held no save can finish, so the number running can only grow. The
        // loop ends when at least 7 were seen and the value is the same 300 milliseconds later,
        // time enough for an eighth to show. After 5 seconds it lets go in any case, so the check
        // can end and the comparison with 7 reports the failure.
        const LockGuard body(MailFileLock);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        int seen = -1;
        while (std::chrono::steady_clock::now() < deadline && (seen < 7 || seen != mostRunning)) {
            seen = mostRunning;
            std::this_thread::sleep_for(300ms);
        }
    });
    RunCheck(PeerAccount("Bulk", user));
    // The thread uses local variables of the test and has to be over before they go.
    holder.join();
    EXPECT_THAT(RecordsOf("Bulk"), SizeIs(20));
    EXPECT_EQ(mostRunning, 7);
}

TEST_F(Pop3CheckPeerTest, AMessageTheServerRefusesIsNeitherFiledNorKnown) {
    const test::MailUser user = test::NewMailUser("pop3-refused");
    test::DeliverMessage(user.maildir, test::SmallMessage("refused once"));
    TMailAccount account = PeerAccount("Refusing", user);
    account.IncomingHost = test::PeerValue("HOST");
    // The client's lines pass up to RETR but its line end; instead of the
    // server the proxy answers RETR with a refusal and ends the session.
    const std::string passed =
        "CAPA\r\nUSER " + user.name + "\r\nPASS " + user.password + "\r\nSTAT\r\nUIDL\r\nLIST\r\nRETR 1\r";
    {
        test::CutOptions cut;
        // The cut is given in bytes, so the text above must match what the client sends up to that
        // point. One more or one changed command would move the cut, and the refusal would answer
        // something other than RETR. As the line end is held back, the server does not get a
        // complete RETR.
        cut.cutClient = static_cast<long long>(passed.size());
        cut.reply = "-ERR Message is gone\r\n";
        const test::CutProxy proxy(test::PeerPort("POP3_PORT"), cut);
        account.IncomingPort = proxy.port();
        RunCheck(account);
    }
    EXPECT_EQ(questions_, (std::vector<int>{1}));
    EXPECT_TRUE(CheckFailed);
    EXPECT_TRUE(Logged("Refusing: The server refused to send message 1."));
    EXPECT_THAT(RecordsOf("Refusing"), IsEmpty());
    // A refused message must leave no trace: no record, no unread entry, and the mail still on the
    // server. An id noted here would make the next check pass over a mail that was never received.
    EXPECT_EQ(UnreadList.Count(), 0u);
    EXPECT_THAT(SubjectsOnServer(user), SizeIs(1));

    // Its id is still unknown: the next check downloads it whole.
    account.IncomingPort = test::PeerPort("POP3_PORT");
    RunCheck(account);
    const std::vector<TMailFile> records = RecordsOf("Refusing");
    ASSERT_THAT(records, SizeIs(1));
    EXPECT_EQ(records[0].Subject, "refused once");
    EXPECT_NE(ReadStoredMessageRaw(records[0]).find("Body of refused once"), std::string::npos);
    EXPECT_EQ(questions_, (std::vector<int>{1}));
}

// A server that accepts the connection and then says nothing holds the check in a blocking read,
// once in plain text and once inside the TLS handshake. Setting the stop flag does not wake such a
// read, so the stop timer has to break the connection.
TEST_F(Pop3CheckPeerTest, TheStopTimerCancelsAServerThatDoesNotAnswer) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode == 0 ? "waiting for the greeting" : "waiting in the TLS handshake");
        const test::SilentPeer silent;
        const test::MailUser user = test::NewMailUser("pop3-silent");
        TMailAccount account = PeerAccount("Silent" + std::to_string(mode), user);
        account.IncomingHost = test::PeerValue("HOST");
        account.IncomingPort = silent.Port();
        account.IncomingSslMode = mode;
        std::chrono::steady_clock::time_point stopped{};
        whileRunning_ = [&] {
            // Acts once, and only after the log shows that connecting has begun. A time of zero
            // stands for "not stopped yet".
            if (stopped != std::chrono::steady_clock::time_point{} || !Logged("Connecting...")) return;
            std::this_thread::sleep_for(200ms); // into the blocking read
            stopped = std::chrono::steady_clock::now();
            StopRequested = true;  // the check button while busy
            CheckStopTimerFired(); // and its timer two seconds later
        };
        RunCheck(account);
        // Makes sure that the stop was really given. Without it, a run that ended for another
        // reason would be measured from a time that was never set.
        ASSERT_NE(stopped, std::chrono::steady_clock::time_point{});
        // Far less than the read time-out of a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 20s);
        EXPECT_THAT(RecordsOf(account.Name), IsEmpty());
        StopRequested = false;
    }
}

// The stop arrives while the check waits for a password, before there is a connection. It has to
// end there: with the silent server a later attempt would show in the time taken, with dovecot it
// would show as a failed login or a filed mail.
TEST_F(Pop3CheckPeerTest, AStopWhileThePasswordIsAskedForConnectsNowhere) {
    for (const bool silentServer : {true, false}) {
        SCOPED_TRACE(silentServer ? "a server that never greets" : "dovecot");
        const test::SilentPeer silent;
        const test::MailUser user = test::NewMailUser("pop3-prompt");
        test::DeliverMessage(user.maildir, test::SmallMessage("not fetched"));
        TMailAccount account = PeerAccount(silentServer ? "PromptSilent" : "PromptDovecot", user);
        // No password is stored with the account or put into the session's cache, so the check has
        // to ask for one. The hook below waits for that request and acts on it once.
        account.SavePassword = false;
        if (silentServer) {
            account.IncomingHost = test::PeerValue("HOST");
            account.IncomingPort = silent.Port();
        }
        std::chrono::steady_clock::time_point stopped{};
        whileRunning_ = [&] {
            if (stopped != std::chrono::steady_clock::time_point{} || !PasswordPromptWanted) return;
            stopped = std::chrono::steady_clock::now();
            StopRequested = true;  // the check button while the prompt waits
            CheckStopTimerFired(); // its timer cancels the prompt
        };
        ConnectFailed = false;
        RunCheck(account);
        ASSERT_NE(stopped, std::chrono::steady_clock::time_point{});
        // Nothing is left to cut a connection made now: it would wait out the
        // read time-out of a minute.
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 20s);
        EXPECT_FALSE(ConnectFailed);
        EXPECT_FALSE(Logged("Could not connect to " + account.Name)) << "a stop is no failed login";
        EXPECT_THAT(RecordsOf(account.Name), IsEmpty());
        // Cleared before the next round, whose check would otherwise start with the stop already
        // given.
        StopRequested = false;
    }
}

} // namespace
} // namespace zora
