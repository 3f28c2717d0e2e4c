/*
 * Runs one IMAP login that lasts as long as the object, and turns each refused mailbox command
 * into an exception, so that a test cannot go on with a setup the server did not accept. AddFlags
 * and Expunge act on the mailbox selected last, so a Select must come before them. Messages and
 * UidValidity select their own mailbox and leave it selected for later calls.
 */
#include "tests/transfer/imap_server.h"

#include "maillib/imap4_utf7.h"
#include "tests/maillib/peer_client.h"

#include <sstream>
#include <stdexcept>

namespace zora::test {

namespace {

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("the second IMAP session could not " + what);
}

} // namespace

ImapServer::ImapServer(const MailUser& user) {
    PointAtPeer(client_, "IMAP_PORT", utNoTLSSupport);
    client_.Username = user.name;
    client_.Password = user.password;
    client_.Connect();
}

ImapServer::~ImapServer() {
    client_.Disconnect(false);
}

void ImapServer::Create(const std::string& mailbox) {
    Require(client_.CreateMailBox(mailbox), "create " + mailbox);
}

std::string ImapServer::Append(const std::string& mailbox, const std::string& bytes, TIdMessageFlags flags) {
    // The UID is the one the server reports in its UIDPLUS answer to the append.
    TIdUIDPlusResult appended;
    Require(client_.AppendMsgText(mailbox, bytes, flags, &appended), "append to " + mailbox);
    return appended.UID;
}

void ImapServer::Select(const std::string& mailbox) {
    Require(client_.SelectMailBox(mailbox), "select " + mailbox);
}

void ImapServer::AddFlags(const std::string& uid, TIdMessageFlags flags) {
    Require(client_.UIDStoreFlags(uid, TIdIMAP4StoreDataItem::sdAdd, flags), "flag " + uid);
}

void ImapServer::Expunge() {
    Require(client_.ExpungeMailBox(), "expunge");
}

std::map<std::string, ImapServer::Message> ImapServer::Messages(const std::string& mailbox, bool withBytes) {
    Select(mailbox);
    const int count = client_.MailBox().TotalMsgs;
    std::map<std::string, Message> messages;
    // An empty mailbox has no message 1, so the range 1:0 must not be asked for.
    if (count == 0) return messages;
    StringList uids, states;
    Require(client_.RetrieveUIDsAndStates(1, count, uids, states), "list " + mailbox);
    for (int n = 1; n <= count; ++n) {
        // Message numbers start at 1 and the lists at 0, so message 1 has uids[0]. The map goes by
        // UID because an expunge shifts the numbers.
        Message& m = messages[uids[n - 1]];
        m.State = states[n - 1];
        if (!withBytes) continue;
        std::ostringstream bytes;
        Require(client_.RetrieveNoDecodeToStream(n, bytes), "fetch from " + mailbox);
        m.Bytes = bytes.str();
    }
    return messages;
}

std::string ImapServer::UidValidity(const std::string& mailbox) {
    Select(mailbox);
    return client_.MailBox().UIDValidity;
}

std::string MailboxMaildir(const MailUser& user, const std::string& mailbox) {
    // INBOX is the maildir itself; other mailboxes are dot folders inside it, named in IMAP's
    // modified UTF-7, where Entwürfe becomes .Entw&APw-rfe.
    if (mailbox == "INBOX") return user.maildir;
    return user.maildir + "/." + TIdMUTF7::Encode(mailbox);
}

} // namespace zora::test
