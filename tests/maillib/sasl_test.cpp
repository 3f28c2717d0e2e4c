/*
 * Checks the SASL login in two steps: finding the mechanisms in a server's capability lines, and
 * running the challenge exchange for the chosen one. The login tests put EchoMechanism objects
 * into a TIdSASLEntries list and hand it to LoginSASL through a Session, whose client is already
 * connected to a scripted Dialogue. The script holds both sides of the talk in order, "C:" for
 * what the client must send and "S:" for what it gets back. Entries are tried from the last one
 * added to the first.
 */
#include "maillib/command_connection.h"
#include "maillib/sasl.h"
#include "maillib/socket_handler.h"
#include "tests/support/scripted_transport.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;

TEST(ParseCapaReply, FindsTheOfferedMechanisms) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* keyword;
        std::vector<std::string> mechanisms;
    };
    // A keyword counts when a space or "=" follows it, so "AUTHX LOGIN" gives nothing, and a bare
    // "AUTH" names no mechanism. In the case that names LOGIN twice, the second line repeats it
    // and has two spaces before PLAIN; the result is still LOGIN, PLAIN, with no double and no
    // empty entry.
    const Case cases[] = {
        {"SMTP", {"PIPELINING", "AUTH LOGIN PLAIN", "SIZE 10"}, "AUTH", {"LOGIN", "PLAIN"}},
        {"IMAP words", {"IMAP4rev1", "AUTH=LOGIN", "AUTH=PLAIN"}, "AUTH", {"LOGIN", "PLAIN"}},
        {"POP3", {"USER", "SASL LOGIN"}, "SASL", {"LOGIN"}},
        {"old SMTP form", {"AUTH=LOGIN PLAIN"}, "AUTH", {"LOGIN", "PLAIN"}},
        {"lower case counts", {"auth cram-md5"}, "AUTH", {"CRAM-MD5"}},
        {"a longer word does not", {"AUTHX LOGIN", "AUTH"}, "AUTH", {}},
        {"named twice, listed once", {"AUTH LOGIN", "AUTH=LOGIN  PLAIN"}, "AUTH", {"LOGIN", "PLAIN"}},
        {"empty list", {}, "AUTH", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StringList lines(c.lines);
        const std::optional<StringList> found = ParseCapaReply(&lines, c.keyword);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->Lines(), c.mechanisms);
    }
    // No list at all differs from an empty list: null gives no value, while the empty list above
    // gives a value without mechanisms.
    EXPECT_FALSE(ParseCapaReply(nullptr).has_value());
}

// A mechanism that answers each challenge with "<name>:<challenge>".
class EchoMechanism : public TIdSASL {
public:
    explicit EchoMechanism(std::string name) : name_(std::move(name)) {}
    std::string StartAuthenticate(const std::string& challenge) override { return name_ + ":" + challenge; }
    std::string ContinueAuthenticate(const std::string& last) override { return name_ + ":" + last; }
    void FinishAuthenticate() override { ++finished; }
    std::string ServiceName() const override { return name_; }
    // Counts the calls, so that a test can tell a mechanism that was run through from one refused
    // at the start.
    int finished = 0;

private:
    std::string name_;
};

// Reads replies in the RFC form but expects no greeting on connecting, which is why the scripts
// here begin with a client line or are empty.
class SmtpLikeClient : public TIdTCPClient {
public:
    SmtpLikeClient() : TIdTCPClient(MakeReply<TIdReplyRFC>) {}
};

// The dialogue is declared before the client, so it is built first and outlives the client, whose
// transport comes from it.
struct Session {
    Dialogue dialogue;
    SmtpLikeClient client;
    explicit Session(std::vector<std::string> script) : dialogue(std::move(script)) {
        auto* io = new TIdIOHandlerStack;
        // The factory has to be in place before Connect, which opens the transport.
        io->SetTransportFactory(dialogue.Factory());
        client.SetIOHandler(io, true);
        client.Host = "smtp.test";
        client.Connect();
    }
    bool Login(const TIdSASLEntries& entries, const StringList* capabilities) {
        // 235 is the reply that ends a login with success and 334 the one that carries a
        // challenge; other codes refuse the mechanism.
        return entries.LoginSASL("AUTH", {"235"}, {"334"}, client, capabilities);
    }
};

TEST(LoginSASL, RunsTheChallengesOfTheLastOfferedMechanism) {
    // XOTHER is added after PLAIN but is missing from the capability list, so it must be passed
    // over without a command.
    EchoMechanism login("LOGIN"), plain("PLAIN"), other("XOTHER");
    TIdSASLEntries entries;
    entries.Add(&plain);
    entries.Add(&other);
    entries.Add(&login);
    entries.Add(); // an entry without a mechanism is skipped
    // "VXNlcm5hbWU6" is "Username:", "TE9HSU46VXNlcm5hbWU6" "LOGIN:Username:".
    Session s({"C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6", "C: TE9HSU46VXNlcm5hbWU6", "S: 334 UGFzc3dvcmQ6",
               "C: TE9HSU46UGFzc3dvcmQ6", "S: 235 2.7.0 accepted"});
    const StringList capabilities(std::vector<std::string>{"AUTH PLAIN LOGIN"});
    EXPECT_TRUE(s.Login(entries, &capabilities));
    EXPECT_EQ(login.finished, 1);
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(LoginSASL, FallsBackToTheNextCandidate) {
    EchoMechanism login("LOGIN"), plain("PLAIN");
    TIdSASLEntries entries;
    entries.Add(&plain);
    entries.Add(&login);
    // Without a capability list every mechanism is a candidate.
    Session s({"C: AUTH LOGIN", "S: 504 unknown", "C: AUTH PLAIN", "S: 334 ", "C: UExBSU46", "S: 535 wrong"});
    // LOGIN was added last and goes first. Its 504 comes before any challenge, so it is dropped
    // and PLAIN gets its turn; the 535 then leaves no candidate and the result is false, not an
    // exception.
    EXPECT_FALSE(s.Login(entries, nullptr));
    EXPECT_EQ(login.finished, 0);
    // FinishAuthenticate runs once the exchange has taken place, even when the server's last word
    // is a refusal.
    EXPECT_EQ(plain.finished, 1);
    EXPECT_TRUE(s.dialogue.Finished()) << s.dialogue.Remaining();
}

TEST(LoginSASL, SendsNothingWithoutACandidate) {
    EchoMechanism plain("PLAIN");
    const StringList loginOnly(std::vector<std::string>{"AUTH LOGIN"});
    TIdSASLEntries empty;
    TIdSASLEntries plainOnly;
    plainOnly.Add(&plain);
    // The script is empty, so a single command from any of the three logins would show up in
    // Sends.
    Session s({});
    EXPECT_FALSE(s.Login(empty, &loginOnly));
    EXPECT_FALSE(s.Login(empty, nullptr));
    EXPECT_FALSE(s.Login(plainOnly, &loginOnly));
    EXPECT_TRUE(s.dialogue.Sends.empty());

    plainOnly.RemoveByComp(&plain);
    EXPECT_EQ(plainOnly.Count(), 0u);
}

TEST(LoginSASL, AChallengeThatIsNotBase64IsAnError) {
    EchoMechanism login("LOGIN");
    TIdSASLEntries entries;
    entries.Add(&login);
    Session s({"C: AUTH LOGIN", "S: 334 not*base64"});
    // A broken challenge is raised as an exception, so that it can't be taken for the plain
    // refusal that returns false.
    EXPECT_THROW(s.Login(entries, nullptr), EIdSASLException);
}

} // namespace
} // namespace zora
