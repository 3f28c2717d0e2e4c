// The IMAP4 client against dovecot on loopback, through SOCKS and through
// the cutting proxy.

#include "maillib/imap4_client.h"
#include "maillib/message.h"
#include "maillib/socket_handler.h"
#include "tests/maillib/peer_client.h"
#include "tests/support/paths.h"
#include "tests/support/peers.h"
#include "tests/tools/mime_dump_json.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using test::PeerPort;
using test::PeerValue;

// Connecting is left to the caller, so that a test can still change the host, port, proxy or
// trusted roots first.
std::unique_ptr<TIdIMAP4> NewClient(const std::string& portKey, TIdUseTLS mode, const test::MailUser& user) {
    auto imap = std::make_unique<TIdIMAP4>();
    test::PointAtPeer(*imap, portKey, mode);
    imap->Username = user.name;
    imap->Password = user.password;
    return imap;
}

// The number counts within the selected mailbox, so SelectMailBox must come first. EXPECT is used
// because gtest's ASSERT macros need a function that returns void; after a failed fetch the test
// goes on with whatever was written.
std::string Fetch(TIdIMAP4& imap, int msgNum) {
    std::ostringstream out;
    EXPECT_TRUE(imap.RetrieveNoDecodeToStream(msgNum, out)) << msgNum;
    return out.str();
}

// What dovecot gives for stored bytes: every line ends with CR LF.
std::string WithCRLF(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A bare LF gets a CR and an existing CR LF stays as it is: "a\nb\r\n" becomes
        // "a\r\nb\r\n". The test for i == 0 comes first because there is no byte before the first
        // one.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

// One message is delivered before the loop, and each round logs in afresh, so every mode must
// reach the same mailbox and count one message.
TEST(PeerIMAP4, LogsInInEverySecurityMode) {
    const test::MailUser user = test::NewMailUser("imap-modes");
    test::DeliverMessage(user.maildir, "Subject: one\r\n\r\nbody\r\n");
    struct Case {
        const char* name;
        const char* port;
        TIdUseTLS mode;
        std::string host;
    };
    const Case cases[] = {
        {"plain", "IMAP_PORT", utNoTLSSupport, PeerValue("TLS_HOST")},
        {"implicit TLS", "IMAPS_PORT", utUseImplicitTLS, PeerValue("TLS_HOST")},
        {"STARTTLS required", "IMAP_PORT", utUseRequireTLS, PeerValue("TLS_HOST")},
        {"STARTTLS when offered", "IMAP_PORT", utUseExplicitTLS, PeerValue("TLS_HOST")},
        {"LOGINDISABLED until STARTTLS", "IMAP_PORT", utUseRequireTLS, PeerValue("TLS_ONLY_HOST")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto imap = NewClient(c.port, c.mode, user);
        // Host has to be set before Connect. Four of the cases share IMAP_PORT, and there the host
        // decides whether a login in plain text is refused.
        imap->Host = c.host;
        imap->Connect();
        EXPECT_EQ(imap->ConnectionState(), csAuthenticated);
        EXPECT_NE(imap->GreetingBanner().find("Dovecot"), std::string::npos);
        EXPECT_TRUE(imap->HasUIDPlus());
        // A negative index means absent. For the last case this shows that the capabilities are
        // those given after STARTTLS: a list kept from the plain text stage would still hold
        // LOGINDISABLED.
        EXPECT_LT(imap->Capabilities.IndexOf("LOGINDISABLED"), 0);
        ASSERT_TRUE(imap->SelectMailBox("INBOX"));
        EXPECT_EQ(imap->MailBox().TotalMsgs, 1);
        EXPECT_EQ(imap->MailBox().State, TIdMailBoxState::msReadWrite);
        EXPECT_FALSE(imap->MailBox().UIDValidity.empty());
        imap->KeepAlive();
        imap->Disconnect();
        EXPECT_FALSE(imap->Connected());
    }
}

// Each case spoils one condition for a login: the security mode, the trusted root or the host
// name. The test expects an exception whose text names the cause, and no connection left open
// behind it.
TEST(PeerIMAP4, RefusesServersItCannotTrustAndSaysWhy) {
    const test::MailUser user = test::NewMailUser("imap-refused");
    struct Case {
        const char* name;
        const char* port;
        TIdUseTLS mode;
        std::string host;
        std::string trust; // the extra trusted roots
        std::string error; // the start of the message
    };
    // In the two cases with an untrusted CA a root is still set, but it is a certificate that did
    // not issue the server's. In the cases with an unnamed host the CA is right, so the name alone
    // must cause the refusal.
    const Case cases[] = {
        {"LOGINDISABLED in plain text", "IMAP_PORT", utNoTLSSupport, PeerValue("TLS_ONLY_HOST"),
         PeerValue("CA_FILE"), "The server does not allow logging in with a password on this connection"},
        {"implicit TLS, CA not trusted", "IMAPS_PORT", utUseImplicitTLS, PeerValue("TLS_HOST"),
         PeerValue("SELF_SIGNED_CERT"), "The certificate of localhost"},
        {"STARTTLS, CA not trusted", "IMAP_PORT", utUseRequireTLS, PeerValue("TLS_HOST"),
         PeerValue("SELF_SIGNED_CERT"), "The certificate of localhost"},
        {"implicit TLS, a host the certificate does not name", "IMAPS_PORT", utUseImplicitTLS,
         PeerValue("UNNAMED_HOST"), PeerValue("CA_FILE"), "The certificate of 127.0.0.2"},
        {"STARTTLS, a host the certificate does not name", "IMAP_PORT", utUseExplicitTLS,
         PeerValue("UNNAMED_HOST"), PeerValue("CA_FILE"), "The certificate of 127.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto imap = NewClient(c.port, c.mode, user);
        imap->Host = c.host;
        // The roots are read from the handler's options, so they are replaced before Connect. The
        // cast is not checked: it relies on the client having an OpenSSL handler.
        dynamic_cast<TIdSSLIOHandlerSocketOpenSSL*>(imap->IOHandler())->SSLOptions.RootCertFile = c.trust;
        try {
            imap->Connect();
            // ADD_FAILURE records the failure and returns, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            // Just the start is compared, as the rest of the message may give details that differ
            // between cases.
            EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << e.what();
        }
        EXPECT_FALSE(imap->Connected());
    }
    test::MailUser wrong = user;
    wrong.password = "not-" + user.password;
    auto imap = NewClient("IMAP_PORT", utNoTLSSupport, wrong);
    try {
        imap->Connect();
        // The handler below takes EIdIMAP4LoginFailed alone. An exception of another type leaves
        // the test body and fails it, so a wrong password must stay distinguishable from a network
        // or TLS error.
        ADD_FAILURE() << "no exception";
    } catch (const EIdIMAP4LoginFailed& e) {
        EXPECT_STREQ(e.what(), "Authentication failed.");
    }
    EXPECT_FALSE(imap->Connected());
}

TEST(PeerIMAP4, APasswordWithABlankAQuoteAndABraceLogsIn) {
    test::MailUserOptions options;
    options.password = "pa ss\"{3}\\ word";
    const test::MailUser user = test::NewMailUser("imap-password", options);
    auto imap = NewClient("IMAPS_PORT", utUseImplicitTLS, user);
    imap->Connect();
    EXPECT_EQ(imap->ConnectionState(), csAuthenticated);
    imap->Disconnect();
}

TEST(PeerIMAP4, ReachesTheServerThroughSocks) {
    const test::MailUser user = test::NewMailUser("imap-socks");
    TIdSocksInfo socks5;
    socks5.Host = PeerValue("HOST");
    socks5.Port = PeerPort("SOCKS_PORT");
    socks5.Version = svSocks5;
    // Both settings share host and port and differ in the version. They are declared outside the
    // loop, so they outlive each client that is given their address.
    TIdSocksInfo socks4 = socks5;
    socks4.Version = svSocks4;
    struct Case {
        const char* name;
        TIdSocksInfo* socks;
        TIdUseTLS mode;
    };
    const Case cases[] = {{"SOCKS 5, STARTTLS", &socks5, utUseRequireTLS},
                          {"SOCKS 4, plain", &socks4, utNoTLSSupport}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto imap = NewClient("IMAP_PORT", c.mode, user);
        imap->Host = PeerValue("HOST"); // SOCKS 4 carries no name; the certificate names the address
        // The proxy has to be in place before Connect, which opens the connection through it.
        dynamic_cast<TIdIOHandlerStack*>(imap->IOHandler())->TransparentProxy = c.socks;
        imap->Connect();
        ASSERT_TRUE(imap->SelectMailBox("INBOX"));
        imap->Disconnect();
    }
}

// The whole round trip runs once for each separator, with a user of its own, so that CreateMailBox
// does not meet the names of the round before.
TEST(PeerIMAP4, MailboxNamesRoundTripWithEitherSeparator) {
    for (const char separator : {'.', '/'}) {
        SCOPED_TRACE(std::string("separator ") + separator);
        test::MailUserOptions options;
        // "." needs no setting here; for "/" the user's entry overrides the separator of the inbox
        // namespace.
        if (separator == '/') options.userdbFields = "userdb_namespace/inbox/separator=/";
        const test::MailUser user = test::NewMailUser("imap-names", options);
        auto imap = NewClient("IMAP_PORT", utNoTLSSupport, user);
        imap->Connect();
        StringList names;
        ASSERT_TRUE(imap->ListMailBoxes(names));
        // MailBoxSeparator is learned from the LIST answer, so ListMailBoxes must run before it is
        // read.
        EXPECT_EQ(imap->MailBoxSeparator, separator);
        const std::string nested = std::string("Входящие") + separator + "Entwürfe";
        // In modified UTF-7 "&" opens an encoded run, so a plain one has to travel as "&-". The
        // quotes need escaping inside a quoted string as well, so the last name tests both layers
        // at once.
        for (const std::string& name :
             {std::string("Entwürfe"), std::string("Входящие"), nested, std::string("Tom & \"Jerry\"")})
            EXPECT_TRUE(imap->CreateMailBox(name)) << name;
        ASSERT_TRUE(imap->ListMailBoxes(names));
        for (const std::string& name : {std::string("INBOX"), std::string("Entwürfe"),
                                        std::string("Входящие"), nested, std::string("Tom & \"Jerry\"")})
            EXPECT_GE(names.IndexOf(name), 0) << name;
        // dovecot keeps the names in modified UTF-7 on disk: it read ours as such.
        EXPECT_TRUE(fs::is_directory(user.maildir + "/.Entw&APw-rfe"));
        // On disk the levels are joined by "." in both rounds, even when the client sees "/", so
        // the expected path does not depend on the separator.
        EXPECT_TRUE(fs::is_directory(user.maildir + "/.&BBIERQQ+BDQETwRJBDgENQ-.Entw&APw-rfe"));
        ASSERT_TRUE(imap->SelectMailBox(nested));
        EXPECT_EQ(imap->MailBox().Name, nested);
        EXPECT_EQ(imap->MailBox().TotalMsgs, 0);
        imap->Disconnect();
    }
}

TEST(PeerIMAP4, AppendsEveryCorpusMessageAndFetchesItBackByteForByte) {
    const test::MailUser user = test::NewMailUser("imap-corpus");
    std::vector<fs::path> files;
    for (const char* dir : {"mime/mime4j", "mime/cpython"})
        for (const auto& entry : fs::directory_iterator(fs::path(test::CorporaDir()) / dir)) {
            const std::string name = entry.path().filename().string();
            // Both patterns are applied in both directories: a file counts if it ends in ".msg" or
            // its name begins with "msg_".
            if (entry.path().extension() == ".msg" || name.rfind("msg_", 0) == 0)
                files.push_back(entry.path());
        }
    // directory_iterator gives no fixed order. Sorting keeps the message numbers the same from run
    // to run.
    std::sort(files.begin(), files.end());
    // Without a lower bound, an empty or incomplete corpus would let the loops below pass with
    // little or nothing tested.
    ASSERT_GT(files.size(), 70u);
    auto imap = NewClient("IMAPS_PORT", utUseImplicitTLS, user);
    imap->Connect();
    ASSERT_TRUE(imap->CreateMailBox("Entwürfe"));
    // These lists run parallel to files: index i belongs to message i + 1 of the mailbox, which
    // holds because the messages are appended in that order and nothing is expunged.
    std::vector<std::string> sent;
    std::vector<std::string> uids;
    std::vector<std::string> subjects;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        TIdMessage msg;
        test::LoadMessageFile(msg, file.string());
        subjects.push_back(msg.Subject);
        // The literal is made once: a nested part's boundary takes a random
        // letter each time a message is written.
        sent.push_back(TIdIMAP4::AppendText(msg));
        TIdUIDPlusResult appended;
        // The message is stored as seen, which is why its state is expected to be "1" below. The
        // UID comes from the server's answer to the append itself.
        ASSERT_TRUE(imap->AppendMsgText("Entwürfe", sent.back(), mfSeen, &appended));
        EXPECT_FALSE(appended.UID.empty());
        uids.push_back(appended.UID);
    }
    ASSERT_TRUE(imap->SelectMailBox("Entwürfe"));
    ASSERT_EQ(imap->MailBox().TotalMsgs, static_cast<int>(files.size()));
    StringList fetchedUids;
    StringList states;
    ASSERT_TRUE(imap->RetrieveUIDsAndStates(1, static_cast<int>(files.size()), fetchedUids, states));
    // The UIDs announced one by one must match those of the range fetch in order, which also
    // confirms that message n is the nth one appended.
    EXPECT_EQ(fetchedUids.Lines(), uids);
    const int count = static_cast<int>(files.size());
    std::vector<std::int64_t> sizes;
    ASSERT_TRUE(imap->RetrieveMsgSizes(1, count, sizes));
    std::vector<int> numbers;
    for (int n = 1; n <= count; ++n)
        numbers.push_back(n);
    // The plan lists the same numbers, in the same order, as the loop below asks for. Each Fetch
    // must still return its own message: an answer handed out under the wrong number would differ
    // from sent[i].
    imap->PlanRetrievals(numbers, 8);
    for (int n = 1; n <= count; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        SCOPED_TRACE(files[i].string());
        EXPECT_EQ(states[i], "1");
        // The server's size counts the bytes as stored, line ends included, so it must equal the
        // length of the literal sent.
        EXPECT_EQ(sizes[i], static_cast<std::int64_t>(sent[i].size()));
        EXPECT_EQ(Fetch(*imap, n), sent[i]);
    }
    // The second pass asks for one size at a time and lets the client decode the message. Subjects
    // are compared after parsing, so the expected value comes from the file through the same
    // parser.
    for (int n = 1; n <= count; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        SCOPED_TRACE(files[i].string());
        EXPECT_EQ(imap->RetrieveMsgSize(n), static_cast<std::int64_t>(sent[i].size()));
        TIdMessage fetched;
        ASSERT_TRUE(imap->Retrieve(n, fetched));
        EXPECT_EQ(fetched.Subject, subjects[i]);
    }
    // AppendMsg sends the message the same way.
    TIdMessage msg;
    test::LoadMessageFile(msg, files[0].string());
    ASSERT_TRUE(imap->AppendMsg("INBOX", msg));
    ASSERT_TRUE(imap->SelectMailBox("INBOX"));
    TIdMessage fetched;
    // This test has put nothing else into INBOX, so the appended message is number 1.
    ASSERT_TRUE(imap->Retrieve(1, fetched));
    EXPECT_EQ(fetched.Subject, msg.Subject);
    EXPECT_EQ(fetched.Headers.Values("Message-ID"), msg.Headers.Values("Message-ID"));
    imap->Disconnect();
}

TEST(PeerIMAP4, StoresCopiesAndExpunges) {
    const test::MailUser user = test::NewMailUser("imap-store");
    for (int i = 1; i <= 4; ++i)
        test::DeliverMessage(user.maildir,
                             "Subject: " + std::to_string(i) + "\r\n\r\nbody " + std::to_string(i) + "\r\n");
    auto imap = NewClient("IMAP_PORT", utNoTLSSupport, user);
    imap->Connect();
    ASSERT_TRUE(imap->CreateMailBox("Archiv"));
    ASSERT_TRUE(imap->SelectMailBox("INBOX"));
    StringList uids;
    StringList states;
    ASSERT_TRUE(imap->RetrieveUIDsAndStates(1, 4, uids, states));
    // "2" is an unseen message here; below, "1" is a seen one and "3" one flagged deleted.
    EXPECT_EQ(states.Lines(), (std::vector<std::string>{"2", "2", "2", "2"}));
    EXPECT_TRUE(imap->UIDStoreFlags(uids[1], TIdIMAP4StoreDataItem::sdAdd, mfSeen | mfFlagged));
    TIdMessageFlags flags = 0;
    ASSERT_TRUE(imap->RetrieveFlags(2, flags));
    // \Recent is set by the server and cannot be stored by a client, so it is masked out before
    // the comparison.
    EXPECT_EQ(flags & ~mfRecent, mfSeen | mfFlagged);
    // Removing \Flagged must leave \Seen in place: a store that replaced the whole set would lose
    // it.
    EXPECT_TRUE(imap->UIDStoreFlags(uids[1], TIdIMAP4StoreDataItem::sdRemove, mfFlagged));
    ASSERT_TRUE(imap->RetrieveFlags(2, flags));
    EXPECT_EQ(flags & ~mfRecent, mfSeen);

    TIdUIDPlusResult copied;
    ASSERT_TRUE(imap->UIDCopyMsg(uids[2], "Archiv", &copied));
    EXPECT_FALSE(copied.UID.empty());
    // A missing target mailbox gives false, not an exception, and the session stays usable for the
    // commands that follow.
    EXPECT_FALSE(imap->UIDCopyMsg(uids[2], "Nowhere"));

    // Deleting just sets a flag: all four messages keep their numbers until an expunge. DeleteMsgs
    // takes message numbers, UIDDeleteMsg takes a UID.
    EXPECT_TRUE(imap->DeleteMsgs({1}));
    EXPECT_TRUE(imap->UIDDeleteMsg(uids[3]));
    ASSERT_TRUE(imap->RetrieveUIDsAndStates(1, 4, uids, states));
    // RetrieveUIDsAndStates adds to the lists without clearing them, so the new answers begin at
    // index 4, and uids[0] to uids[3] still hold the first ones. Message 1 is deleted, 2 seen, 3
    // unseen and 4 deleted.
    EXPECT_EQ(std::vector<std::string>(states.begin() + 4, states.end()),
              (std::vector<std::string>{"3", "1", "2", "3"}));
    // UID EXPUNGE takes only the message named, not message 1.
    EXPECT_TRUE(imap->UIDExpungeMsgs({uids[3]}));
    EXPECT_EQ(imap->MailBox().TotalMsgs, 3);
    EXPECT_TRUE(imap->ExpungeMailBox());
    // Four messages less the one expunged by UID make 3; the plain expunge then takes message 1,
    // which was still flagged, and leaves 2.
    EXPECT_EQ(imap->MailBox().TotalMsgs, 2);
    EXPECT_TRUE(imap->MailBox().DeletedMsgs.empty());
    std::string uid;
    ASSERT_TRUE(imap->GetUID(1, uid));
    // With message 1 gone the numbers close up: the former message 2 is now 1 and the former 3 is
    // now 2. UIDs do not move, so uids[1] still names it.
    EXPECT_EQ(uid, uids[1]);
    EXPECT_EQ(Fetch(*imap, 2), "Subject: 3\r\n\r\nbody 3\r\n");

    ASSERT_TRUE(imap->SelectMailBox("Archiv"));
    EXPECT_EQ(imap->MailBox().TotalMsgs, 1);
    ASSERT_TRUE(imap->GetUID(1, uid));
    // The copy has a UID of its own in Archiv, the one reported when it was made, and the content
    // of the message it came from.
    EXPECT_EQ(uid, copied.UID);
    EXPECT_EQ(Fetch(*imap, 1), "Subject: 3\r\n\r\nbody 3\r\n");
    imap->Disconnect();
    // The two are those left in INBOX; counting the copy in Archiv would give three.
    EXPECT_EQ(test::MaildirMessages(user.maildir).size(), 2u);
}

// Message numbers shift when another session expunges, while UIDs stay. The test therefore takes
// uids as a fixed reference first and checks every later answer against it, so that a state paired
// with the wrong message shows up.
TEST(PeerIMAP4, ASecondSessionsChangesNeverShiftTheRangeFetch) {
    const test::MailUser user = test::NewMailUser("imap-second");
    constexpr int Mails = 30;
    for (int i = 1; i <= Mails; ++i)
        test::DeliverMessage(user.maildir, "Subject: " + std::to_string(i) + "\r\n\r\nbody\r\n");
    auto first = NewClient("IMAP_PORT", utNoTLSSupport, user);
    first->Connect();
    ASSERT_TRUE(first->SelectMailBox("INBOX"));
    StringList uids;
    StringList states;
    ASSERT_TRUE(first->RetrieveUIDsAndStates(1, Mails, uids, states));

    // The other session flags every third message and expunges message 5
    // while the first one keeps its mailbox selected.
    auto second = NewClient("IMAPS_PORT", utUseImplicitTLS, user);
    second->Connect();
    ASSERT_TRUE(second->SelectMailBox("INBOX"));
    for (int n = 3; n <= Mails; n += 3)
        ASSERT_TRUE(second->UIDStoreFlags(uids[static_cast<std::size_t>(n - 1)], TIdIMAP4StoreDataItem::sdAdd,
                                          mfSeen));
    // uids[4] is message 5. As 5 is no multiple of 3, the loop above has not marked it seen.
    ASSERT_TRUE(second->UIDDeleteMsg(uids[4]));
    ASSERT_TRUE(second->ExpungeMailBox());
    second->Disconnect();

    // The first session hears of the changes in the middle of its range
    // fetch; the expunge it may hear of only after it.
    StringList again;
    StringList newStates;
    // The result is kept, not asserted: the server may refuse a fetch that covers a message
    // already expunged elsewhere. If it does answer, the pairs are checked below.
    const bool answered = first->RetrieveUIDsAndStates(1, first->MailBox().TotalMsgs, again, newStates);
    first->KeepAlive();
    // The total has to be read after KeepAlive, whose exchange lets the server report the expunge:
    // 30 less 1 is 29.
    const int total = first->MailBox().TotalMsgs;
    EXPECT_EQ(total, Mails - 1);
    if (answered) {
        ASSERT_EQ(again.Count(), newStates.Count());
        for (std::size_t i = 0; i < again.Count(); ++i) {
            // The position is looked up by UID, not taken from i, so the check holds even if the
            // answer leaves out a message.
            const long was = uids.IndexOf(again[i]);
            ASSERT_GE(was, 0) << again[i];
            // Message 5 is still there for this session, flagged deleted.
            EXPECT_EQ(newStates[i], was == 4 ? "3" : (was + 1) % 3 == 0 ? "1" : "2") << "uid " << again[i];
        }
    }
    // Numbered anew after the expunge, each message has its UID and state.
    StringList now;
    StringList nowStates;
    ASSERT_TRUE(first->RetrieveUIDsAndStates(1, total, now, nowStates));
    ASSERT_EQ(now.Count(), static_cast<std::size_t>(Mails - 1));
    for (std::size_t i = 0; i < now.Count(); ++i) {
        // Index 4 is skipped, as that message is gone: 3 maps to 3, 4 to 5 and 28 to 29. The new
        // message 5 is thus the old 6, whose state is "1".
        const std::size_t was = i < 4 ? i : i + 1;
        EXPECT_EQ(now[i], uids[was]);
        EXPECT_EQ(nowStates[i], (was + 1) % 3 == 0 ? "1" : "2");
    }
    first->Disconnect();
}

// The client must hand over a message whole or not at all, and the same object must be able to
// connect again after the loss.
TEST(PeerIMAP4, ACutInTheMiddleOfALiteralGivesAClearErrorAndNoPartOfTheMessage) {
    const test::MailUser user = test::NewMailUser("imap-cut");
    std::string big = "Subject: big\r\n\r\n";
    // Each line carries the offset at which it starts, so a piece lost, repeated or moved cannot
    // go unnoticed in the final comparison.
    while (big.size() < 1024 * 1024)
        big += "line " + std::to_string(big.size()) + " of a big message\r\n";
    test::DeliverMessage(user.maildir, big);
    // The peer can end the connection in an orderly way or with a reset. Both must leave the
    // client in the same state.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        test::CutOptions options;
        options.cutServer = 300000; // far beyond the login, well inside the message
        options.cutSessions = 1;
        options.reset = reset;
        // Each round has its own proxy, so its single cut falls on the first session of that
        // round.
        test::CutProxy proxy(PeerPort("IMAP_PORT"), options);
        auto imap = NewClient("IMAP_PORT", utNoTLSSupport, user);
        // Host and port are redirected to the proxy before Connect; otherwise the client would go
        // straight to the server and nothing would be cut.
        imap->Host = PeerValue("HOST");
        imap->Port = proxy.port();
        imap->Connect();
        ASSERT_TRUE(imap->SelectMailBox("INBOX"));
        std::ostringstream partial;
        try {
            imap->RetrieveNoDecodeToStream(1, partial);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            // Either text is accepted in both rounds. The second is compared by its start, since
            // the port that follows the address is the proxy's.
            EXPECT_TRUE(what == "The connection closed before the server's answer was complete." ||
                        what.rfind("Reading from 127.0.0.1:", 0) == 0)
                << what;
        }
        // Part of the message had arrived by then, about 300000 bytes of more than a million, yet
        // none of it may reach the caller's stream.
        EXPECT_EQ(partial.str(), "");
        EXPECT_FALSE(imap->Connected());
        EXPECT_EQ(imap->ConnectionState(), csUnexpectedlyDisconnected);

        imap->Connect(); // the proxy lets the second session through whole
        // The selection belongs to the lost session, so the mailbox has to be selected again
        // before the fetch.
        ASSERT_TRUE(imap->SelectMailBox("INBOX"));
        EXPECT_EQ(Fetch(*imap, 1), WithCRLF(big));
        imap->Disconnect();
    }
}

} // namespace
} // namespace zora
