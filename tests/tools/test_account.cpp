/*
 * Builds account records for the test peers' dovecot from their configured hosts and ports, and
 * enters such a record into the open profile. The IMAP account is the POP3 one with protocol and
 * port replaced. The builders touch no profile; AddAccountWithFolders does, and needs one opened
 * before.
 */
#include "tests/tools/test_account.h"

#include "store/folder_settings.h"
#include "tests/support/peers.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"

#include <stdexcept>

namespace zora::test {

TMailAccount DovecotPop3Account(const std::string& name, const std::string& login,
                                const std::string& password, bool tls) {
    TMailAccount a;
    a.Name = name;
    a.DisplayName = login;
    a.Address = login + "@localhost";
    a.Login = login;
    a.Password = password;
    a.SavePassword = true;
    a.IncomingHost = PeerValue(tls ? "TLS_HOST" : "HOST");
    a.IncomingPort = PeerPort(tls ? "POP3S_PORT" : "POP3_PORT");
    a.IncomingSslMode = tls ? 2 : 0; // "TLS: SSL v2.3": TLS from the first byte
    a.LeaveOnServer = true;
    a.AutoCheck = true;
    a.Protocol = 0;
    // The account "work" gets "work\" as its incoming folder and "work\Sent\" for sent mail.
    const std::string root = name + "\\";
    a.IncomingFolder = root;
    a.SentFolder = root + "Sent\\";
    a.DeletedFolder = root + "Deleted\\";
    a.ToSendFolder = root + "Outbox\\";
    a.DraftsFolder = root + "Drafts\\";
    a.SpamFolder = root + "Spam\\";
    return a;
}

TMailAccount DovecotImapAccount(const std::string& name, const std::string& login,
                                const std::string& password, bool tls) {
    // Login, host, TLS mode and folders carry over, so a change to the POP3 account reaches this
    // one too.
    TMailAccount a = DovecotPop3Account(name, login, password, tls);
    a.Protocol = 1;
    a.IncomingPort = PeerPort(tls ? "IMAPS_PORT" : "IMAP_PORT");
    return a;
}

// The account is stored first, as the derived lists are filled from the account list. If a folder
// cannot be added, the throw leaves the account and the earlier folders in place and the derived
// lists not refilled.
void AddAccountWithFolders(const TMailAccount& account) {
    StoreAccount(account);
    for (const std::string* folder : {&account.IncomingFolder, &account.SentFolder, &account.DeletedFolder,
                                      &account.ToSendFolder, &account.DraftsFolder, &account.SpamFolder})
        if (!AddFolderSettings(*folder)) throw std::runtime_error("cannot add the folder " + *folder);
    FillAccountDerivedLists();
}

} // namespace zora::test
