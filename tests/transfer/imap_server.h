#pragma once
// A second IMAP session of a dovecot test user, beside the check: it sets up
// mailboxes, changes them as another client would, and reads back what the
// server holds.

#include "maillib/imap4_client.h"
#include "tests/support/peers.h"

#include <map>
#include <string>
#include <vector>

namespace zora::test {

class ImapServer {
public:
    explicit ImapServer(const MailUser& user);
    ImapServer(const ImapServer&) = delete;
    ImapServer& operator=(const ImapServer&) = delete;
    ~ImapServer();

    TIdIMAP4& Client() { return client_; }
    void Create(const std::string& mailbox);
    // Appends the bytes (CR LF lines); the new UID.
    std::string Append(const std::string& mailbox, const std::string& bytes, TIdMessageFlags flags = 0);
    void Select(const std::string& mailbox);
    void AddFlags(const std::string& uid, TIdMessageFlags flags);
    void Expunge();

    struct Message {
        std::string State; // "1" seen .. "4" deleted and seen
        std::string Bytes; // read only when asked for
    };
    // The mailbox's messages by UID; reading the bytes marks them seen.
    std::map<std::string, Message> Messages(const std::string& mailbox, bool withBytes = false);
    std::string UidValidity(const std::string& mailbox);

private:
    TIdIMAP4 client_;
};

// The maildir folder dovecot keeps an IMAP mailbox in.
std::string MailboxMaildir(const MailUser& user, const std::string& mailbox);

} // namespace zora::test
