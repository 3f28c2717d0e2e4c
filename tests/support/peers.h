#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The real servers on loopback that tests/peers/peers_start.sh starts for
// every test labelled "peer" (CTest fixture "peers"). Their ports, users and
// files are in peers.env (the build's, or the file that the environment
// variable ZORA_PEERS_ENV names); the keys are listed in tests/peers/README.md.
namespace zora::test {

// A value from peers.env. Throws std::runtime_error naming the key when the
// file or the key is missing (the peers are not running).
std::string PeerValue(const std::string& key);
int PeerPort(const std::string& key);

// A dovecot user of one test's own, so that tests running side by side never
// share a mailbox. The password is plain, so APOP works for it as well.
struct MailUser {
    std::string name;
    std::string password;
    std::string maildir;
};
struct MailUserOptions {
    std::string password; // empty: a random one
    // The last field of the passwd-file: settings of the user's own, such
    // as "userdb_namespace/inbox/separator=/".
    std::string userdbFields;
};
MailUser NewMailUser(const std::string& hint, const MailUserOptions& options = {});

// Puts one message into maildir/new the way a delivery agent does (written
// in tmp/, then renamed); returns its file name. The bytes are stored as given.
std::string DeliverMessage(const std::string& maildir, const std::string& bytes);
// Removes every message of the maildir.
void ResetMaildir(const std::string& maildir);
// The messages now in the maildir (new/ and cur/), in delivery order.
std::vector<std::string> MaildirMessages(const std::string& maildir);

// One message as the SMTP peer accepted it.
struct ReceivedMail {
    std::string mailFrom;
    std::string mailFromArgs; // MAIL FROM parameters, "BODY=8BITMIME SIZE=12"
    std::vector<std::string> rcptTo;
    std::string authUser; // empty without AUTH
    bool tls = false;
    std::string helo;
    std::string data; // the DATA bytes after the server undid the dot-stuffing
};
// Every message the SMTP peer accepted with this recipient, oldest first.
// The peer stores a message before it answers the final ".", so a client
// that got its 250 finds the message here at once.
std::vector<ReceivedMail> ReceivedMailsTo(const std::string& recipient);

// What the cutting proxy does to the sessions it forwards.
struct CutOptions {
    long long cutClient = -1;         // bytes passed from client to server before the cut; -1: no cut
    long long cutServer = -1;         // bytes passed from server to client before the cut; -1: no cut
    std::optional<std::string> reply; // sent to the client at the cut
    long long cutSessions = -1;       // only the first ones are cut; -1: all
    bool reset = false;               // end the client's side with a reset instead of a close
};

// The cutting proxy (tests/peers/cut_proxy.cpp) in front of a port on
// loopback, running while the object lives. It ends with the thread that
// made it, so make it on the test's own thread.
class CutProxy {
public:
    CutProxy(int targetPort, const CutOptions& options);
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;
    ~CutProxy();

    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace zora::test
