// The POP3 client against dovecot on loopback, and through the cutting proxy.

#include "maillib/message.h"
#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"
#include "platform/net_errors.h"
#include "tests/maillib/peer_client.h"
#include "tests/support/paths.h"
#include "tests/support/peers.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/mime_dump_json.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using test::PeerPort;
using test::PeerValue;
using Auth = TIdPOP3AuthenticationType;

// The client comes back unconnected, so a test can still change AuthType, Host or Port before it
// calls Connect.
std::unique_ptr<TIdPOP3> NewClient(const std::string& portKey, TIdUseTLS mode, const std::string& user,
                                   const std::string& password) {
    auto pop3 = std::make_unique<TIdPOP3>();
    test::PointAtPeer(*pop3, portKey, mode);
    pop3->Username = user;
    pop3->Password = password;
    return pop3;
}

// A refused retrieval is recorded without ending the test, and whatever reached the stream is
// returned, so the caller's own comparison still runs. An exception from RetrieveRaw passes
// straight through.
std::string Retrieve(TIdPOP3& pop3, int msgNum) {
    std::ostringstream out;
    EXPECT_TRUE(pop3.RetrieveRaw(msgNum, out));
    return out.str();
}

// What a POP3 server makes of stored bytes: every line ends with CR LF.
std::string WithCRLF(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a bare LF gains a CR; one that already follows a CR is left alone. So "a\nb\r\n"
        // becomes "a\r\nb\r\n".
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    // An unfinished last line is closed too, so "a" becomes "a\r\n", while empty input stays
    // empty.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out;
}

// Binary mode keeps the line ends as they are on disk, which matters because WithCRLF has to see
// which ones lack a CR. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(PeerPOP3, LogsInEveryWay) {
    const test::MailUser user = test::NewMailUser("login");
    test::DeliverMessage(user.maildir, "Subject: one\r\n\r\nbody\r\n");
    struct Case {
        const char* name;
        const char* port;
        TIdUseTLS mode;
        Auth auth;
    };
    const Case cases[] = {
        {"USER and PASS", "POP3_PORT", utNoTLSSupport, Auth::atUserPass},
        {"APOP", "POP3_PORT", utNoTLSSupport, Auth::atAPOP},
        {"after STLS", "POP3_PORT", utUseRequireTLS, Auth::atUserPass},
        {"APOP after STLS", "POP3_PORT", utUseExplicitTLS, Auth::atAPOP},
        {"implicit TLS", "POP3S_PORT", utUseImplicitTLS, Auth::atUserPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pop3 = NewClient(c.port, c.mode, user.name, user.password);
        // Connect also performs the login, so the way to log in must be chosen before it.
        pop3->AuthType = c.auth;
        pop3->Connect();
        EXPECT_TRUE(pop3->HasAPOP());
        EXPECT_TRUE(pop3->HasCAPA());
        // Asked again under TLS: dovecot offers STLS only in plain text.
        EXPECT_EQ(pop3->Capabilities.IndexOf("STLS") >= 0, c.mode == utNoTLSSupport);
        // The count of one shows that the login opened this user's mailbox, since exactly one
        // message was delivered to it above.
        EXPECT_EQ(pop3->CheckMessages(), 1);
        pop3->Disconnect();
        EXPECT_FALSE(pop3->Connected());
    }
}

// A refused login must surface as an exception from Connect itself, with the reply code and the
// text kept apart, and must leave the client disconnected. Both cases expect the same text,
// whether the password was wrong or the method could not work.
TEST(PeerPOP3, AFailedLoginGivesTheServersErrorAndCloses) {
    struct Case {
        const char* name;
        std::string user;
        std::string password;
        Auth auth;
    };
    const Case cases[] = {
        {"wrong password", PeerValue("APOP_USER"), "wrong-" + PeerValue("APOP_PASSWORD"), Auth::atUserPass},
        // A hashed password leaves dovecot nothing to check an APOP digest with.
        {"APOP for a hashed password", PeerValue("USER"), PeerValue("PASSWORD"), Auth::atAPOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pop3 = NewClient("POP3_PORT", utNoTLSSupport, c.user, c.password);
        pop3->AuthType = c.auth;
        try {
            pop3->Connect();
            FAIL() << "no exception";
        } catch (const EIdReplyPOP3Error& e) {
            EXPECT_EQ(e.ReplyCode(), "-ERR");
            EXPECT_STREQ(e.what(), "Authentication failed.");
        }
        EXPECT_FALSE(pop3->Connected());
    }
}

TEST(PeerPOP3, ACancelFromAnotherThreadEndsTheLoginAtOnce) {
    // dovecot holds back its answer to a wrong password for 2 s.
    auto pop3 = NewClient("POP3_PORT", utNoTLSSupport, PeerValue("APOP_USER"), "wrong");
    // The handler is fetched before the thread starts, so the cancelling thread works on it alone
    // and does not go through pop3 while Connect is running.
    auto* io = dynamic_cast<TIdIOHandlerStack*>(pop3->IOHandler());
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        io->Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(pop3->Connect(), NetCancelled);
    // The bound lies between the cancel at 300 ms and the server's answer at 2 s. A Connect that
    // sat out the server's delay would take longer than 1500 ms and fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // The thread must be joined before it is destroyed, or std::terminate is called. The checks
    // above are EXPECTs for that reason among others: a failed one does not return from the test
    // and skip this line.
    canceller.join();
    EXPECT_FALSE(pop3->IOHandler()->Opened());
    EXPECT_FALSE(pop3->Connected());
}

// Each session checks the count, sizes, ids and contents against one another and against the files
// on disk. The second session repeats it all to see whether the ids outlive a connection.
TEST(PeerPOP3, CountsSizesAndIdsAgreeWithTheMaildir) {
    const test::MailUser user = test::NewMailUser("stat");
    for (int i = 1; i <= 4; ++i)
        test::DeliverMessage(user.maildir, "Subject: " + std::to_string(i) + "\r\n\r\n" +
                                               std::string(static_cast<std::size_t>(100 * i), 'x') + "\r\n");
    const std::vector<std::string> stored = test::MaildirMessages(user.maildir);

    std::vector<std::string> firstIds;
    for (int session = 0; session < 2; ++session) {
        auto pop3 = NewClient("POP3_PORT", utNoTLSSupport, user.name, user.password);
        pop3->Connect();
        ASSERT_EQ(pop3->CheckMessages(), static_cast<int>(stored.size()));
        CapturedLines listed;
        ASSERT_TRUE(pop3->UIDL(listed));
        const std::vector<std::string> uidl(listed.begin(), listed.end());
        // The loop below indexes uidl by message number, so a list of another length has to stop
        // the test here.
        ASSERT_EQ(uidl.size(), stored.size());
        std::set<std::string> retrieved;
        std::vector<std::string> ids;
        for (int n = 1; n <= static_cast<int>(stored.size()); ++n) {
            const std::string message = Retrieve(*pop3, n);
            retrieved.insert(message);
            // The size the server reports must equal the number of bytes actually received, so it
            // has to count CR LF line ends and leave out any dot stuffing.
            EXPECT_EQ(pop3->RetrieveMsgSize(n), static_cast<std::int64_t>(message.size()));
            CapturedLines one;
            ASSERT_TRUE(pop3->UIDL(one, n));
            ASSERT_EQ(one.Count(), 1u);
            const std::string id(*one.begin());
            EXPECT_EQ(id, uidl[static_cast<std::size_t>(n - 1)]);
            // Searching backwards from position 0 makes this a test of the beginning: the line for
            // message 3 must start with "3 ". The blank keeps number 1 from matching a line for
            // number 10.
            EXPECT_EQ(id.rfind(std::to_string(n) + " ", 0), 0u);
            ids.push_back(id);
        }
        // Compared as sets, so this test does not depend on the server numbering the messages in
        // the order the maildir lists them.
        EXPECT_EQ(retrieved, std::set<std::string>(stored.begin(), stored.end()));
        // A set drops duplicates, so equal sizes mean that no two messages share an id line.
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
        // The first session supplies the reference, so the comparison below can only fail in the
        // second.
        if (session == 0) firstIds = ids;
        EXPECT_EQ(ids, firstIds); // unique ids stay with their messages
        pop3->Disconnect();
    }
}

TEST(PeerPOP3, RetrievesEveryCorpusMessageAsStored) {
    const test::MailUser user = test::NewMailUser("corpus");
    std::vector<fs::path> files;
    for (const char* dir : {"mime/mime4j", "mime/cpython"})
        for (const auto& entry : fs::directory_iterator(fs::path(test::CorporaDir()) / dir)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".msg" || name.rfind("msg_", 0) == 0)
                files.push_back(entry.path());
        }
    // Guards against a corpus that is mostly absent, with which the loop below would pass after
    // checking next to nothing.
    ASSERT_GT(files.size(), 70u);
    test::TempDir temp;
    // Our own message for the lines a POP3 server must stuff.
    temp.write("dots.eml", "Subject: dots\r\n\r\n.\r\n..\r\n.x\r\n. \r\n.\r\nlast line without its end");
    files.push_back(temp.file("dots.eml"));
    // What dovecot must give for each message, and the file it came from.
    std::map<std::string, std::vector<fs::path>> expected;
    // The key is the text as it will come over the wire, not the file's own bytes. Two files that
    // differ only in their line ends, such as "a\n" and "a\r\n", therefore share one key, and the
    // vector keeps both.
    for (const fs::path& file : files) {
        const std::string bytes = ReadFile(file);
        test::DeliverMessage(user.maildir, bytes);
        expected[WithCRLF(bytes)].push_back(file);
    }

    auto pop3 = NewClient("POP3S_PORT", utUseImplicitTLS, user.name, user.password);
    pop3->Connect();
    ASSERT_EQ(pop3->CheckMessages(), static_cast<int>(files.size()));
    for (int n = 1; n <= static_cast<int>(files.size()); ++n) {
        const std::string raw = Retrieve(*pop3, n);
        // Messages are recognised by their bytes, not by their number, so the order of delivery
        // does not matter.
        const auto found = expected.find(raw);
        ASSERT_NE(found, expected.end()) << "message " << n << " is none of those delivered";
        ASSERT_FALSE(found->second.empty()) << "message " << n << " came twice";
        // The path is copied before pop_back destroys the element. Taking one file away for each
        // match means that a message returned more often than it was delivered finds an empty
        // vector. As the count was checked first, a full run accounts for every file.
        const fs::path file = found->second.back();
        found->second.pop_back();
        SCOPED_TRACE(file.string());

        // Read into a message, it is the message its file holds.
        temp.write("retrieved.eml", raw);
        TIdMessage retrieved;
        test::LoadMessageFile(retrieved, temp.file("retrieved.eml"));
        TIdMessage stored;
        test::LoadMessageFile(stored, file.string());
        // The parsed structures are compared here; the raw bytes were already matched by the
        // lookup above.
        EXPECT_EQ(test::MimeDumpJson(retrieved), test::MimeDumpJson(stored));

        // TOP gives its header alone, and the session stays in step.
        TIdMessage header;
        ASSERT_TRUE(pop3->RetrieveHeader(n, header));
        // The expected header is parsed from the corpus file, not from the copy just retrieved, so
        // an error in retrieval cannot appear on both sides and cancel out.
        std::istringstream storedText(test::DotStuffed(ReadFile(file)));
        TIdMessage storedHeader;
        storedHeader.LoadFromStream(storedText, true);
        EXPECT_EQ(header.Headers.Lines(), storedHeader.Headers.Lines());
        EXPECT_EQ(header.Subject, storedHeader.Subject);
        EXPECT_TRUE(header.MessageParts.Count() == 0 && header.Body.Empty());
    }
    pop3->KeepAlive();
    pop3->Disconnect();
}

TEST(PeerPOP3, PipelinedRetrievalsKeepTheirOrderAndAMessageGoneMeanwhileFailsAlone) {
    const test::MailUser user = test::NewMailUser("pipelined");
    constexpr int Mails = 40;
    std::vector<std::string> files;
    for (int i = 1; i <= Mails; ++i) {
        // Sizes that put the messages' ends anywhere in the reads.
        std::string body;
        for (int line = 0; line < i * 7 % 50; ++line)
            body += (line % 5 == 0 ? "." : "") +
                    std::string(static_cast<std::size_t>(line * 13 % 90), static_cast<char>('a' + i % 26)) +
                    "\r\n";
        files.push_back(
            test::DeliverMessage(user.maildir, "Subject: " + std::to_string(i) + "\r\n\r\n" + body));
    }
    // Unlike the test of counts and ids, this one relies on order: message n is compared with
    // stored[n - 1], and files[gone - 1] must be the same message as number 17.
    const std::vector<std::string> stored = test::MaildirMessages(user.maildir);
    // The plain round has to come first, because the TLS round removes a file for good and the
    // plain round expects all 40 messages.
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "implicit TLS" : "plain");
        auto pop3 = tls ? NewClient("POP3S_PORT", utUseImplicitTLS, user.name, user.password)
                        : NewClient("POP3_PORT", utNoTLSSupport, user.name, user.password);
        pop3->Connect();
        ASSERT_TRUE(pop3->CanPipeline());
        std::vector<int> numbers;
        for (int n = 1; n <= Mails; ++n)
            numbers.push_back(n);
        std::vector<std::int64_t> sizes;
        ASSERT_TRUE(pop3->RetrieveMsgSizes(numbers, sizes));
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), -1), 0);
        // Another party takes message 17 away after this session listed it.
        const int gone = 17;
        // Both folders are searched, and only the start of the name is compared, because a maildir
        // message can move from new to cur and gain a flag suffix on its name.
        if (tls)
            for (const char* sub : {"cur", "new"})
                for (const auto& entry : fs::directory_iterator(fs::path(user.maildir) / sub))
                    if (entry.path().filename().string().starts_with(files[gone - 1]))
                        fs::remove(entry.path());
        // The plan lists the numbers in the same order in which the loop below asks for them, and
        // it still includes message 17 after its file is gone.
        pop3->PlanRetrievals(numbers, 8);
        for (int n = 1; n <= Mails; ++n) {
            std::string message;
            const bool retrieved = pop3->RetrieveRaw(n, message);
            // The missing message gives false, not an exception. Messages 18 to 40 must still
            // match their own text, so a reply credited to the wrong number would show at once.
            if (tls && n == gone) {
                EXPECT_FALSE(retrieved);
                continue;
            }
            ASSERT_TRUE(retrieved) << n;
            EXPECT_EQ(message, WithCRLF(stored[static_cast<std::size_t>(n - 1)])) << n;
            EXPECT_EQ(sizes[static_cast<std::size_t>(n - 1)], static_cast<std::int64_t>(message.size())) << n;
        }
        pop3->KeepAlive(); // every reply read: the session goes on
        pop3->Disconnect();
    }
}

TEST(PeerPOP3, DeleteThenQuitRemovesExactlyThoseMessages) {
    const test::MailUser user = test::NewMailUser("dele");
    for (int i = 1; i <= 5; ++i)
        test::DeliverMessage(user.maildir, "Subject: " + std::to_string(i) + "\r\n\r\nbody\r\n");
    // A multiset also counts equal messages, so one lost or doubled copy would be noticed.
    std::multiset<std::string> kept;
    {
        auto pop3 = NewClient("POP3_PORT", utNoTLSSupport, user.name, user.password);
        pop3->Connect();
        // Message numbers hold for the whole session: after 2 is marked as deleted, the next
        // message is still number 3.
        for (int n = 1; n <= 5; ++n) {
            const std::string message = Retrieve(*pop3, n);
            if (n == 2 || n == 4) {
                EXPECT_TRUE(pop3->Delete(n));
            } else {
                kept.insert(message);
            }
        }
        EXPECT_THROW(pop3->Delete(2), EIdReplyPOP3Error); // already deleted
        pop3->KeepAlive();
        // The server removes marked messages only when the session ends with QUIT, so the maildir
        // is read after this.
        pop3->Disconnect();
    }
    const std::vector<std::string> left = test::MaildirMessages(user.maildir);
    EXPECT_EQ(std::multiset<std::string>(left.begin(), left.end()), kept);
}

TEST(PeerPOP3, ACutInTheMiddleOfAMessageGivesAClearErrorAndTheNextSessionWorks) {
    const test::MailUser user = test::NewMailUser("cut");
    std::string big = "Subject: big\r\n\r\n";
    while (big.size() < 1024 * 1024)
        big += "line " + std::to_string(big.size()) + " of a big message\r\n";
    test::DeliverMessage(user.maildir, big);
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        test::CutOptions options;
        options.cutServer = 300000; // far beyond the login, well inside the message
        options.cutSessions = 1;
        options.reset = reset;
        // A new proxy for each round starts the count of cut sessions afresh.
        test::CutProxy proxy(PeerPort("POP3_PORT"), options);
        auto pop3 = NewClient("POP3_PORT", utNoTLSSupport, user.name, user.password);
        // Host and port are replaced after NewClient has set them, so that the connection runs
        // through the proxy and not directly to the server.
        pop3->Host = PeerValue("HOST");
        pop3->Port = proxy.port();
        pop3->Connect();
        std::ostringstream partial;
        try {
            pop3->RetrieveRaw(1, partial);
            FAIL() << "no exception";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            // Either wording is accepted in both rounds. The second continues with the port and
            // the system's reason, which vary, so only its start is compared.
            EXPECT_TRUE(what == "The connection closed before the server's answer was complete." ||
                        what.rfind("Reading from 127.0.0.1:", 0) == 0)
                << what;
        }
        // Nothing of an incomplete message may reach the caller's stream, although about 300000
        // bytes had come through.
        EXPECT_EQ(partial.str(), "");
        EXPECT_FALSE(pop3->Connected());

        pop3->Connect(); // the proxy lets the second session through whole
        // The text was built with CR LF throughout, so it can be compared without WithCRLF.
        EXPECT_EQ(Retrieve(*pop3, 1), big);
        pop3->Disconnect();
    }
}

} // namespace
} // namespace zora
