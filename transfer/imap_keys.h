#pragma once
// How an IMAP message is known in the index, and how a server mailbox and a
// local folder of the account name each other.
//
// A message's key (its record's ServerUid) names the mailbox, the mailbox's
// UIDVALIDITY and the message's UID in the path form of an IMAP URL
// (RFC 5092) without its escaping: "INBOX;UIDVALIDITY=1700000000/;UID=23".
// The two numbers come last, so a key is read from its end and stays
// unambiguous whatever the mailbox's name holds ("INBOX1" + "23" and
// "INBOX12" + "3" differ). A key whose UIDVALIDITY is no longer the
// mailbox's names no message there. A key with an empty UID is waiting: the
// message was copied or appended to the mailbox by a server that does not
// tell the new UID, and the next walk of the mailbox finds it by its
// Message-ID.

#include "store/mail_records.h"

#include <optional>
#include <string>
#include <string_view>

namespace zora {

struct ImapKey {
    std::string Mailbox;
    std::string UidValidity; // digits; empty while waiting
    std::string Uid;         // digits; empty while waiting
    bool Waiting() const { return Uid.empty(); }
};

std::string MakeImapKey(std::string_view mailbox, std::string_view uidValidity, std::string_view uid);
// The key of a message put into the mailbox whose UID is not known yet.
std::string WaitingImapKey(std::string_view mailbox);
// None for a text that is no key of this form.
std::optional<ImapKey> ParseImapKey(std::string_view key);

// The mailbox's levels (split at the server's separator; '\0' for none)
// joined by "\": its folder's path below the incoming folder.
std::string MailboxPath(std::string_view mailbox, char separator);
// The local folder of a mailbox: the account's incoming folder, the mailbox's
// levels (split at the server's separator; '\0' for none) each followed by
// "\". The incoming folder itself for the empty name.
std::string MailboxFolder(const TMailAccount& account, std::string_view mailbox, char separator);
// The mailbox a folder of the account stands for; none for a folder that is
// not below the incoming folder.
std::optional<std::string> FolderMailbox(const TMailAccount& account, std::string_view folder,
                                         char separator);

} // namespace zora
