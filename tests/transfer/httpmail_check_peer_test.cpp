// Whole httpmail checks and sends against the scripted WebDAV peer: what is
// fetched and in which order, what is filed once, what is moved to the
// deleted items and when, authentication over HTTP and HTTPS, credentials
// that never leave the account's server, refusals and broken replies that
// end clearly and lose nothing, sending the bytes as written, and the
// deferred filter replies.

#include "core/core_globals.h"
#include "core/main_thread_queue.h"
#include "maillib/message.h"
#include "store/stored_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/webdav_peer.h"
#include "tests/tools/test_account.h"
#include "tests/transfer/pop3_check_fixture.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/check_questions.h"
#include "transfer/composed_send.h"
#include "transfer/httpmail_replies.h"
#include "transfer/httpmail_send.h"
#include "transfer/leading_dots.h"
#include "transfer/outgoing_filters.h"
#include "transfer/pending_replies.h"
#include "transfer/smtp_send.h"
#include "transfer/transfer_globals.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using test::WebDavUser;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A message with an 8-bit body, a line "." and a line "..x": each must come
// back as it was.
std::string Mail(const std::string& tag, const std::string& date = "Mon, 21 Dec 2026 12:00:00 +0000") {
    // Sender and Message-ID both come from the tag, so two calls with the same tag and date build
    // the same mail, which the duplicate case below relies on. The literal is broken after \x9F
    // because a hex escape swallows every hex digit that follows, and the "e" of the next piece
    // would be read as part of it.
    return "From: Sender " + tag + " <sender." + tag +
           "@example.org>\r\nTo: me@example.org\r\nSubject: " + tag + "\r\nDate: " + date +
           "\r\nMessage-ID: <" + tag +
           "@example.org>\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "8bit\r\n\r\n"
           "Gr\xC3\xBC\xC3\x9F"
           "e from " +
           tag + "\r\n.\r\n..x\r\nend\r\n";
}

// Each test puts mail and faults on the scripted peer, runs a check, then compares the peer's
// request record with the filed records and the log. Requests() shows what went over the wire,
// Subjects() what was filed.
class HttpMailCheckTest : public test::Pop3CheckTest {
protected:
    void SetUp() override {
        // The base is set up first, so the hook assigned below is the one in force when the test
        // body starts.
        Pop3CheckTest::SetUp();
        whileRunning_ = [this] {
            for (std::atomic<bool>* flag : {&HttpMailFailQuestion, &HttpMailStoreFailQuestion}) {
                if (!*flag) continue;
                // The question is noted and answered before its flag is lowered, so code that
                // waits for the flag to fall finds the answer already applied to the delete list.
                questions_.push_back(DownloadQuestionMsgNo);
                ApplyDownloadQuestionAnswer(answer_, HttpMailDeleteList);
                *flag = false;
            }
        };
    }
    void TearDown() override {
        // The sender is global, and the deferred reply test installs one that refers to its own
        // local variables. Clearing it here also covers a test that left early through an ASSERT.
        SetTemplateReplySender({});
        Pop3CheckTest::TearDown();
    }

    // Starts from the POP3 test account and makes it an httpmail one; Protocol 2 is also what the
    // reply rule further down tests for. The host field takes the user's complete URL, so the port
    // stays 0 and tls only picks between the two URLs.
    static TMailAccount Account(const std::string& name, const WebDavUser& user, bool tls = false) {
        TMailAccount a = test::DovecotPop3Account(name, user.name, user.password, false);
        a.Protocol = 2;
        a.IncomingHost = tls ? user.tlsUrl : user.url;
        a.IncomingPort = 0;
        return a;
    }

    // The paths below the account's address of the requests the peer answered.
    static std::vector<std::string> Requests(const WebDavUser& user, const std::string& method) {
        std::vector<std::string> paths;
        // The 2 stands for the slashes around the user name: for a user "u", "/u/folders/inbox/"
        // loses its first 3 characters and becomes "folders/inbox/", while the account's root
        // "/u/" becomes an empty string. A path shorter than that prefix would make substr throw.
        for (const test::WebDavRequest& r : test::AnsweredWebDavRequests(user))
            if (r.method == method) paths.push_back(r.path.substr(user.name.size() + 2));
        return paths;
    }

    bool LogHas(const std::string& part) {
        // The log is copied once, so begin and end belong to the same container. Unlike the exact
        // texts given to Logged, a part is enough here, which suits lines that carry addresses.
        const auto log = window_.Log();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    std::vector<std::string> Subjects(const std::string& account) {
        std::vector<std::string> subjects;
        for (const TMailFile& r : RecordsOf(account))
            subjects.push_back(r.Subject);
        // Sorted, so that the expectations do not depend on the order of filing; where the order
        // matters, the tests look at the GET requests.
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
};

TEST_F(HttpMailCheckTest, FilesNewMailLastFirstOnceAndNeverFetchesAKnownAddressAgain) {
    const WebDavUser user = test::NewWebDavUser("order");
    test::PutWebDavMessage(user, "inbox", "1 a.eml", Mail("a"));
    test::PutWebDavMessage(user, "inbox", "2 b.eml", Mail("b"));
    test::PutWebDavMessage(user, "inbox", "3 c.eml", Mail("c"));
    test::PutWebDavMessage(user, "sentitems", "s.eml", Mail("sent"));
    test::MakeWebDavFolder(user, "Lists");
    const TMailAccount account = Account("Web", user);
    RunCheck(account);
    // The names begin with 1, 2 and 3, so the list shows the inbox being worked through from its
    // last entry to its first. The space in a name travels as %20.
    EXPECT_THAT(Requests(user, "GET"),
                ElementsAre("folders/inbox/3%20c.eml", "folders/inbox/2%20b.eml", "folders/inbox/1%20a.eml"));
    // The special folders are never listed; the empty one is.
    EXPECT_THAT(Requests(user, "PROPFIND"),
                ElementsAre("", "", "folders/", "folders/Lists/", "folders/inbox/"));
    // The requests as the dialect has them.
    const std::vector<test::WebDavRequest> requests = test::AnsweredWebDavRequests(user);
    // An ASSERT, because the lines below index into the vector and would read past its end if the
    // check had stopped early.
    ASSERT_GE(requests.size(), 5u);
    // The account's root is asked for twice, and both requests must be the same, with a depth of
    // 0.
    for (const std::size_t root : {0u, 1u}) {
        EXPECT_EQ(requests[root].depth, "0");
        EXPECT_EQ(requests[root].contentType, "text/xml");
        EXPECT_EQ(requests[root].body, HttpMailRootBody);
    }
    EXPECT_EQ(requests[2].depth, "");
    EXPECT_EQ(requests[2].body, HttpMailFolderListBody);
    // Index 3 is the listing of the empty Lists folder. It comes before any GET because that
    // folder has no mail to fetch.
    EXPECT_EQ(requests[3].body, HttpMailMessageListBody);
    // Downloads are sent without a user agent, every other request with the fixed one.
    for (const test::WebDavRequest& r : requests)
        EXPECT_EQ(r.userAgent, r.method == "GET" ? "" : HttpMailUserAgent) << r.method;
    EXPECT_THAT(Subjects("Web"), ElementsAre("a", "b", "c"));
    for (const TMailFile& r : RecordsOf("Web")) {
        EXPECT_EQ(r.Folder, "Web\\Inbox\\");
        // The digit is rebuilt from the subject: "c" minus "a" is 2, and '1' plus 2 gives '3', so
        // the record with subject "c" must carry the address ending in "3%20c.eml".
        const std::string number(1, static_cast<char>('1' + (r.Subject[0] - 'a')));
        EXPECT_EQ(r.ServerUid, user.url + "folders/inbox/" + number + "%20" + r.Subject + ".eml");
        // The stored form differs from the sent one in its leading dots, so the expected text goes
        // through StuffLeadingDots before the byte comparison. The "." and "..x" lines of Mail are
        // there for this.
        std::string stuffed = Mail(r.Subject);
        StuffLeadingDots(stuffed);
        EXPECT_EQ(ReadStoredMessageRaw(r), stuffed) << r.Subject;
    }
    // The account as built here leaves its mail on the server, so no move may be asked for.
    EXPECT_THAT(Requests(user, "BMOVE"), IsEmpty());

    // A new one, and a copy of a filed one under another address: only these
    // two are fetched, and the copy is known by its sender, Message-ID and date.
    test::PutWebDavMessage(user, "inbox", "4 d.eml", Mail("d"));
    // The same tag as the first mail under a new address. The address is unknown, so the mail has
    // to be fetched before it can be recognised as a duplicate.
    test::PutWebDavMessage(user, "inbox", "5 copy.eml", Mail("a"));
    RunCheck(account);
    // The list is cumulative over both checks: three old downloads, then two new ones, again last
    // first. Five downloads end in four records, since the copy of "a" is not filed again.
    EXPECT_THAT(Requests(user, "GET"),
                ElementsAre("folders/inbox/3%20c.eml", "folders/inbox/2%20b.eml", "folders/inbox/1%20a.eml",
                            "folders/inbox/5%20copy.eml", "folders/inbox/4%20d.eml"));
    EXPECT_THAT(Subjects("Web"), ElementsAre("a", "b", "c", "d"));
    EXPECT_FALSE(CheckFailed);
}

TEST_F(HttpMailCheckTest, LeaveOnServerAndDeleteFromServerDecideWhatIsMoved) {
    const struct {
        const char* name;
        bool leaveOnServer;
        bool deleteFromServer;
        int serverDays;
        std::vector<std::string> left;
        // Both vectors are in name order, because they are compared element by element with the
        // peer's folder names, and moved also builds the expected request body.
        std::vector<std::string> moved;
    } cases[] = {
        {"left off: every mail goes once filed", false, false, -1, {}, {"new.eml", "old.eml"}},
        {"left on, no deleting: nothing goes, old or not", true, false, 30, {"new.eml", "old.eml"}, {}},
        {"left on, deleting after 30 days: the old one goes", true, true, 30, {"new.eml"}, {"old.eml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WebDavUser user = test::NewWebDavUser("moves");
        test::PutWebDavMessage(user, "inbox", "new.eml", Mail("new"));
        // A date in 2020 lies well over 30 days back, so this mail is past the limit in the cases
        // that set one.
        test::PutWebDavMessage(user, "inbox", "old.eml", Mail("old", "Tue, 01 Dec 2020 12:00:00 +0000"));
        // The case's index in the array goes into the account name, giving Moves0, Moves1 and
        // Moves2, so that records filed by one case are not counted in the next.
        TMailAccount account = Account(std::string("Moves") + std::to_string(&c - cases), user);
        account.LeaveOnServer = c.leaveOnServer;
        account.DeleteFromServer = c.deleteFromServer;
        account.ServerDays = c.serverDays;
        RunCheck(account);
        // Both mails are filed in every case; the settings decide only what happens to the copies
        // on the server.
        EXPECT_EQ(RecordsOf(account.Name).size(), 2u);
        EXPECT_EQ(test::WebDavMessageNames(user, "inbox"), c.left);
        EXPECT_EQ(test::WebDavMessageNames(user, "deleteditems"), c.moved);
        for (const test::WebDavRequest& r : test::AnsweredWebDavRequests(user)) {
            // The move goes to the source folder's own path, names the target folder in the
            // destination header and lists the messages in its body. Comparing with the body for
            // all of c.moved means one request has to carry the whole batch. Where nothing is to
            // be moved, the folder names above are the real check.
            if (r.method != "BMOVE") continue;
            EXPECT_EQ(r.path, "/" + user.name + "/folders/inbox/");
            EXPECT_EQ(r.destination, user.url + "folders/deleteditems/");
            EXPECT_EQ(r.contentType, "text/xml");
            EXPECT_EQ(r.body, HttpMailMoveBody(c.moved));
        }
        EXPECT_FALSE(CheckFailed);
    }
}

TEST_F(HttpMailCheckTest, BasicAndDigestOverHttpAndHttpsAndAWrongPassword) {
    const struct {
        const char* auth;
        bool tls;
    } cases[] = {{"basic", false}, {"digest", false}, {"basic", true}, {"digest", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + (c.tls ? " over https" : " over http"));
        const WebDavUser user = test::NewWebDavUser("auth", {.auth = c.auth});
        test::PutWebDavMessage(user, "inbox", "1.eml", Mail("one"));
        const TMailAccount account = Account(std::string("Auth") + c.auth + (c.tls ? "S" : ""), user, c.tls);
        RunCheck(account);
        EXPECT_EQ(RecordsOf(account.Name).size(), 1u);
        // This looks at all recorded requests, not just the answered ones, so a first attempt that
        // was turned away for want of credentials must have used the right listener too.
        for (const test::WebDavRequest& r : test::WebDavRequests(user))
            EXPECT_EQ(r.listener, c.tls ? "WEBDAVS_PORT" : "WEBDAV_PORT");
    }
    // Refused: the status and the words of the server's page, nothing filed.
    const WebDavUser user = test::NewWebDavUser("wrong", {.auth = "digest"});
    test::PutWebDavMessage(user, "inbox", "1.eml", Mail("one"));
    TMailAccount account = Account("Wrong", user);
    // Only the account's copy of the password changes; the peer still expects the one the user was
    // made with.
    account.Password = "not it";
    RunCheck(account);
    EXPECT_TRUE(Logged("Couldn't check Wrong"));
    // The log line joins the HTTP status with the readable text of the error page in brackets, so
    // its two ends are looked for separately.
    EXPECT_TRUE(LogHas(": 401 Unauthorized (")) << ::testing::PrintToString(window_.Log());
    EXPECT_TRUE(LogHas("Log in first.)")) << ::testing::PrintToString(window_.Log());
    EXPECT_THAT(RecordsOf("Wrong"), IsEmpty());
    EXPECT_TRUE(CheckFailed);

    // https trusts what the system trusts, here not the peers' CA: nothing goes out.
    {
        // SSL_CERT_FILE replaces the trusted certificates with one that did not sign the peer's.
        // The variable is changed for this block alone, so later connections see the usual setting
        // again.
        const test::ScopedEnv stranger("SSL_CERT_FILE", test::PeerValue("SELF_SIGNED_CERT").c_str());
        const WebDavUser untrusted = test::NewWebDavUser("untrusted");
        RunCheck(Account("Untrusted", untrusted, true));
        EXPECT_TRUE(Logged("Couldn't check Untrusted"));
        EXPECT_TRUE(LogHas("Untrusted: The secure connection failed (PROPFIND https://"))
            << ::testing::PrintToString(window_.Log());
        // The handshake fails before any HTTP is spoken, so the peer has no request on record, and
        // with it no credentials.
        EXPECT_THAT(test::WebDavRequests(untrusted), IsEmpty());
    }

    // Without a login name nothing is asked at all.
    const WebDavUser nobody = test::NewWebDavUser("nologin");
    TMailAccount anonymous = Account("NoLogin", nobody);
    // With an empty login the check fails before it connects: the account is reported as not
    // checked, yet the peer's record stays empty.
    anonymous.Login.clear();
    RunCheck(anonymous);
    EXPECT_TRUE(Logged("Invalid response from server"));
    EXPECT_TRUE(Logged("Couldn't check NoLogin"));
    EXPECT_THAT(test::WebDavRequests(nobody), IsEmpty());
}

TEST_F(HttpMailCheckTest, CredentialsNeverLeaveTheAccountsServer) {
    // A redirect to another server is not followed at all.
    const WebDavUser user = test::NewWebDavUser("redirect");
    test::PutWebDavMessage(user, "inbox", "1.eml", Mail("one"));
    // The root request passes, as its path has no "folders/" in it. The folder list is the first
    // request to be redirected, when the account is already logged in.
    test::SetWebDavFaults(user, R"([{"method": "PROPFIND", "match": "folders/", "redirect": "other"}])");
    RunCheck(Account("Redirected", user));
    EXPECT_TRUE(Logged("Couldn't check Redirected"));
    EXPECT_TRUE(LogHas("another server; the request was not sent there with the account's password"))
        << ::testing::PrintToString(window_.Log());
    for (const test::WebDavRequest& r : test::WebDavRequests(user))
        EXPECT_EQ(r.listener, "WEBDAV_PORT");

    // A folder the server places on another server is asked for without them.
    const WebDavUser other = test::NewWebDavUser("elsewhere");
    // The same user and path on the peer's second listener, so the request can be served there and
    // recorded under WEBDAV_OTHER_PORT.
    const std::string foreign = "http://" + test::PeerValue("WEBDAV_OTHER_HOST") + ":" +
                                test::PeerValue("WEBDAV_OTHER_PORT") + "/" + other.name + "/folders/inbox/";
    // The canned folder list names a single folder, whose address is the foreign one. Being
    // limited to one use, it is spent on the folder list, and the message list that follows gets
    // the peer's own answer.
    test::SetWebDavFaults(
        other,
        R"([{"method": "PROPFIND", "match": "folders/", "times": 1, "reply": "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" xmlns:hm=\"urn:schemas:httpmail:\"><D:response><D:href>)" +
            foreign +
            R"(</D:href><D:propstat><D:prop><D:displayname>inbox</D:displayname><hm:unreadcount>0</hm:unreadcount><D:visiblecount>0</D:visiblecount></D:prop></D:propstat></D:response></D:multistatus>"}])");
    RunCheck(Account("Elsewhere", other));
    EXPECT_TRUE(Logged("Couldn't check Elsewhere"));
    // Without this flag the loop would also pass if the other server had never been asked, and the
    // test would prove nothing.
    bool askedThere = false;
    for (const test::WebDavRequest& r : test::WebDavRequests(other)) {
        if (r.listener != "WEBDAV_OTHER_PORT") continue;
        askedThere = true;
        EXPECT_EQ(r.credentials, "none") << r.method << " " << r.path;
    }
    EXPECT_TRUE(askedThere);
}

TEST_F(HttpMailCheckTest, ACutMessageIsFiledOnceByTheNextCheck) {
    const WebDavUser user = test::NewWebDavUser("cut");
    for (const char* tag : {"1", "2", "3"})
        test::PutWebDavMessage(user, "inbox", std::string(tag) + ".eml", Mail(tag));
    // Messages are fetched last first, so 3 arrives whole, 2 breaks off and 1 is never reached in
    // this check. The fault is used up by then, so the next check gets 2 in full.
    test::SetWebDavFaults(user, R"([{"method": "GET", "match": "2.eml", "times": 1, "cut": 60}])");
    TMailAccount account = Account("Cut", user);
    account.LeaveOnServer = false;
    RunCheck(account);
    EXPECT_TRUE(Logged("Couldn't check Cut"));
    EXPECT_THAT(Subjects("Cut"), ElementsAre("3"));
    // Nothing moved before the folder was done.
    EXPECT_EQ(test::WebDavMessageNames(user, "inbox").size(), 3u);

    // The flag is a global that the first check raised; it is lowered here so that the expectation
    // below speaks for the second check alone.
    CheckFailed = false;
    RunCheck(account);
    EXPECT_FALSE(CheckFailed);
    EXPECT_THAT(Subjects("Cut"), ElementsAre("1", "2", "3"));
    // 3 appears once, because it was filed before the break; 2 appears twice, the cut download and
    // the full one.
    EXPECT_THAT(Requests(user, "GET"), ElementsAre("folders/inbox/3.eml", "folders/inbox/2.eml",
                                                   "folders/inbox/2.eml", "folders/inbox/1.eml"));
    // 3 is moved as well, although an earlier check filed it: the move covers messages already
    // known, not just those fetched in this run.
    EXPECT_THAT(test::WebDavMessageNames(user, "deleteditems"), ElementsAre("1.eml", "2.eml", "3.eml"));
}

// The stop of the check ends a download under way at once, long before
// the read time-out would, and nothing of the message is filed.
TEST_F(HttpMailCheckTest, AStopEndsADownloadUnderWay) {
    const WebDavUser user = test::NewWebDavUser("stop");
    test::PutWebDavMessage(user, "inbox", "1.eml", Mail("1"));
    test::PutWebDavMessage(user, "inbox", "2.eml", Mail("2"));
    // The stall is on 2.eml because it is fetched first; 1.eml must then never be asked for.
    test::SetWebDavFaults(user, R"([{"method": "GET", "match": "2.eml", "stall": 30}])");
    // Replaces the fixture's hook for this test, so no download question would be answered here.
    // The stop is raised only once the peer has the GET on record, which makes sure it hits a
    // running download and not the listing before it.
    whileRunning_ = [&user] {
        if (!Requests(user, "GET").empty()) StopRequested = true;
    };
    const auto started = std::chrono::steady_clock::now();
    RunCheck(Account("Stopped", user));
    // The constant is in milliseconds, hence the division. Taking less than one read time-out
    // shows that the stop ended the wait and not the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(IdReadTimeoutDefault / 1000));
    // A check that was stopped is not reported as a failed one.
    EXPECT_FALSE(Logged("Couldn't check Stopped")) << ::testing::PrintToString(window_.Log());
    EXPECT_THAT(RecordsOf("Stopped"), IsEmpty());
    EXPECT_THAT(Requests(user, "GET"), ElementsAre("folders/inbox/2.eml"));
    // The stop request is global and would end the next test's check as well if it stayed raised.
    StopRequested = false;
}

TEST_F(HttpMailCheckTest, RefusedMovesAndBrokenListsEndClearlyAndLoseNothing) {
    const struct {
        const char* name;
        std::string faults;
        std::string logged;
        // Moving comes after filing, so a refused move still leaves 2 records; a message list that
        // fails comes before any download and leaves 0.
        std::size_t filed;
    } cases[] = {
        {"BMOVE refused", R"([{"method": "BMOVE", "times": 1, "status": 500, "body": "Store is busy"}])",
         "500 Internal Server Error (Store is busy)", 2},
        {"an item of BMOVE refused",
         R"([{"method": "BMOVE", "times": 1, "reply": "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>1.eml</D:href><D:status>HTTP/1.1 423 Locked</D:status></D:response></D:multistatus>"}])",
         "did not move every message", 2},
        {"a message list cut short",
         R"([{"method": "PROPFIND", "match": "inbox/", "times": 1, "reply": "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>x"}])",
         "cannot be read", 0},
        {"an error page for the message list",
         R"([{"method": "PROPFIND", "match": "inbox/", "times": 1, "status": 503, "contentType": "text/html", "body": "<html><body><p>Down for maintenance</p></body></html>"}])",
         "503 Service Unavailable (Down for maintenance)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WebDavUser user = test::NewWebDavUser("refused");
        test::PutWebDavMessage(user, "inbox", "1.eml", Mail("1"));
        test::PutWebDavMessage(user, "inbox", "2.eml", Mail("2"));
        test::SetWebDavFaults(user, c.faults);
        TMailAccount account = Account(std::string("Refused") + std::to_string(&c - cases), user);
        account.LeaveOnServer = false;
        // Lowered for each case, as the case before left it raised and the expectation below would
        // pass without this check having failed.
        CheckFailed = false;
        RunCheck(account);
        EXPECT_TRUE(Logged("Couldn't check " + account.Name));
        EXPECT_TRUE(LogHas(c.logged)) << ::testing::PrintToString(window_.Log());
        EXPECT_EQ(RecordsOf(account.Name).size(), c.filed);
        EXPECT_TRUE(CheckFailed);
        // The next check files what is missing, fetches nothing twice and moves it all.
        const std::size_t gets = Requests(user, "GET").size();
        // Each fault is limited to one use, so this second check meets a peer that behaves
        // normally.
        RunCheck(account);
        EXPECT_EQ(RecordsOf(account.Name).size(), 2u);
        // The total after both checks must be 2 in each case: 2 and then none where the move
        // failed, none and then 2 where the list failed. The earlier count is printed only on a
        // mismatch.
        EXPECT_EQ(Requests(user, "GET").size(), 2u) << gets;
        EXPECT_THAT(test::WebDavMessageNames(user, "inbox"), IsEmpty());
    }
}

// The reply rule of a sent httpmail mail is deferred to the next check (here
// the rule's stand-in defers it as the filter engine's reply action does);
// a refused reply stays for the check after.
TEST_F(HttpMailCheckTest, ADeferredReplyGoesOutOnceAtTheEndOfACheck) {
    const WebDavUser user = test::NewWebDavUser("replies");
    const TMailAccount account = Account("Replies", user);
    // The send run below names its account only by text, so the account has to be stored and the
    // derived lists filled before it starts.
    StoreAccount(account);
    FillAccountDerivedLists();
    // The rule matches on the text of the outgoing mail and queues a reply under the template name
    // "Thanks" without sending anything itself.
    SetOutgoingFilterRules([](const std::string& text, TMailFile& record, const TMailAccount& a) {
        if (a.Protocol == 2 && text.find("please answer") != std::string::npos)
            AddPendingReply({record, a, "Thanks"});
        return false;
    });
    int sent = 0;
    // An empty result means sent, any other text is the reason for the failure. The counter rises
    // on success only, so it tells a refused attempt from a reply that went out.
    SetTemplateReplySender([&](const THMRecord& entry) {
        // Envelope lines come first, then an empty line, then the mail itself with its headers,
        // another empty line and the body.
        StringList lines;
        lines.Add("MAIL FROM: <" + entry.MailAccount.Address + ">");
        lines.Add("RCPT TO:<" + entry.Mail.ToAddress + ">");
        lines.Add("");
        lines.Add("Subject: Re: " + entry.Mail.Subject);
        lines.Add("");
        lines.Add("Thanks (" + entry.TemplateName + ")");
        const std::string failure = HttpMailSend(lines, entry.MailAccount, true);
        if (failure.empty()) ++sent;
        return failure;
    });

    auto run = std::make_shared<SendMThread>();
    run->Composed.AccountName = account.Name;
    run->Composed.Mail.ToText = "asker@x.org";
    run->Composed.Mail.Subject = "question";
    run->Composed.Mail.TextBody.SetText("Hello, please answer\r\n");
    bool ended = false;
    StartSendThread(run, [&](SendMThread&) { ended = true; });
    // Main-thread tasks are run here until the end of the send has been reported. The limit of 60
    // seconds turns a run that never ends into a failed ASSERT instead of a hang.
    for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ended && std::chrono::steady_clock::now() < limit;)
        RunMainThreadTasks();
    ASSERT_TRUE(ended);
    EXPECT_EQ(run->ErrorText, "");
    // One post is the mail itself; the reply is only pending and must not have gone out with it.
    EXPECT_THAT(test::WebDavPosts(user), testing::SizeIs(1));
    EXPECT_EQ(PendingReplyCount(), 1u);

    // The refusal holds for one POST, so the first check fails to send the reply and keeps it, and
    // the second one sends it and empties the list.
    test::SetWebDavFaults(user, R"([{"method": "POST", "times": 1, "status": 550, "body": "Try later"}])");
    RunCheck(account);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(PendingReplyCount(), 1u);
    EXPECT_TRUE(LogHas("The reply to \"question\" was not sent: The server refused POST"));

    RunCheck(account);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(PendingReplyCount(), 0u);
    const std::vector<test::WebDavRequest> requests = test::AnsweredWebDavRequests(user);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, "POST"); // after the folders
    // A third check must not send the reply again now that nothing is pending.
    RunCheck(account);
    EXPECT_EQ(sent, 1);
    // The two posts are the question and the reply; the refused attempt is not among them. The
    // ASSERT guards the index below.
    ASSERT_THAT(test::WebDavPosts(user), testing::SizeIs(2));
    EXPECT_THAT(test::WebDavPosts(user)[1],
                HasSubstr("RCPT TO:<asker@x.org>\r\n\r\nSubject: Re: question\r\n"));
    // The rule is global too and has to go before other tests send mail.
    SetOutgoingFilterRules({});
}

TEST_F(HttpMailCheckTest, SendingPostsTheBytesAsWrittenAndReportsARefusal) {
    const WebDavUser user = test::NewWebDavUser("send", {.auth = "digest"});
    const TMailAccount account = Account("Send", user, true);
    StringList lines;
    lines.Add("MAIL FROM: \"Me\" <me@x.org>");
    lines.Add("RCPT TO:<you@x.org>");
    lines.Add("");
    lines.Add("Subject: 8 bit");
    lines.Add("");
    // The last two bytes are not valid UTF-8, so any conversion of the text on its way would
    // change them and show up in the comparison.
    lines.Add("Gr\xC3\xBC\xC3\x9F"
              "e \xFF\xFE");
    EXPECT_EQ(HttpMailSend(lines, account, true), "");
    ASSERT_THAT(test::WebDavPosts(user), testing::SizeIs(1));
    // The lines are joined with CRLF, and the last one gets its CRLF as well.
    EXPECT_EQ(test::WebDavPosts(user)[0],
              "MAIL FROM: \"Me\" <me@x.org>\r\nRCPT TO:<you@x.org>\r\n\r\nSubject: 8 bit\r\n\r\n"
              "Gr\xC3\xBC\xC3\x9F"
              "e \xFF\xFE\r\n");
    const test::WebDavRequest post = test::AnsweredWebDavRequests(user).back();
    EXPECT_EQ(post.saveInSent, "t");
    EXPECT_EQ(post.contentType, "message/rfc821");
    EXPECT_EQ(post.userAgent, HttpMailUserAgent);
    // The copy in the sent items is made by the server from the one POST; the client sends nothing
    // further for it.
    EXPECT_THAT(test::WebDavMessageNames(user, "sentitems"), testing::SizeIs(1));

    // Through the SMTP transfer: a refused POST is reported with the server's words.
    test::SetWebDavFaults(user, R"([{"method": "POST", "status": 550, "body": "Recipient rejected"}])");
    TIdMessage message;
    message.Recipients.SetEMailAddresses("you@x.org");
    message.Subject = "refused";
    SmtpComponents set;
    // The same refusal taken through the general send entry point, which has to recognise the
    // httpmail account and return the failure as text. Address and timing vary, so only the fixed
    // parts of the text are compared.
    const std::string error = SmtpSendMessage(message, account, set);
    EXPECT_THAT(error, HasSubstr("Could not send the message (The server refused POST "));
    EXPECT_THAT(error, HasSubstr(": 550 "));
    EXPECT_THAT(error, HasSubstr("(Recipient rejected)"));
    // Still the one post from the first half, as a refused one does not count.
    EXPECT_THAT(test::WebDavPosts(user), testing::SizeIs(1));
}

} // namespace
} // namespace zora
