#pragma once
// A POP3 or IMAP account of the test peers' dovecot, written into a profile as
// the accounts dialog writes it, for the tests and tools that run without windows.

#include "store/mail_records.h"

#include <string>

namespace zora::test {

// The account of a dovecot user: plain POP3 on the peers' POP3 port, or
// implicit TLS on their POP3S port with the host name of their certificate
// (the process must then trust their CA, e.g. by SSL_CERT_FILE). Password
// saved, checked automatically, mail left on the server. Its folders lie
// below "<name>\" as the dialog's root folder makes them: the incoming
// folder is "<name>\" itself.
TMailAccount DovecotPop3Account(const std::string& name, const std::string& login,
                                const std::string& password, bool tls);
// The same on the peers' IMAP port (plain) or IMAPS port (TLS from the first
// byte): every mailbox of the user mirrored below "<name>\".
TMailAccount DovecotImapAccount(const std::string& name, const std::string& login,
                                const std::string& password, bool tls);

// Stores the account in the open profile's "MailAccount.dat" (replacing one
// of the same name), adds its folders that are missing and rebuilds the lists
// derived from the accounts.
void AddAccountWithFolders(const TMailAccount& account);

} // namespace zora::test
