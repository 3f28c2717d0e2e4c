/*
 * Logs in to the account's incoming server and out again, fetching nothing. LoginBeforeSmtp gets
 * the password, then picks the helper by protocol. The helpers let their exceptions through, and
 * LoginBeforeSmtp swallows those derived from std::exception, so the caller can go on to send.
 */
#include "transfer/login_before_smtp.h"

#include "core/settings_store.h"
#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"
#include "transfer/account_passwords.h"
#include "transfer/imap_setup.h"
#include "transfer/pop3_setup.h"
#include "transfer/proxy_snapshot.h"

namespace zora {

namespace {

void LoginToPop3(const TMailAccount& account, const std::string& password) {
    // Declared before the client, so these are destroyed after it.
    TIdIOHandlerStack plain;
    TIdSSLIOHandlerSocketOpenSSL tls;
    TIdSocksInfo socks;
    TIdPOP3 client;
    try {
        ConfigurePop3Client(account, password, PublishedIncomingProxy(), plain, socks, client, tls);
        client.Connect();
        client.Disconnect();
    } catch (const std::exception&) {
        // A failed login is disconnected here too, before the exception goes on to the caller.
        client.Disconnect(false);
        throw;
    }
}

void LoginToImap(const TMailAccount& account, const std::string& password) {
    ImapComponents imap;
    // With UseProxy off, a default-made TIdSocksInfo is passed in place of the published one.
    SetupImapClient(account, password,
                    CurrentSettings()->UseProxy ? PublishedIncomingProxy() : TIdSocksInfo{}, imap);
    imap.Client.Connect(true);
    imap.Client.Disconnect();
}

} // namespace

void LoginBeforeSmtp(const TMailAccount& account, PasswordPrompt* mainThreadPrompt) {
    // httpmail sends over its own requests, never over SMTP.
    if (account.Protocol != 0 && account.Protocol != 1) return;
    try {
        // Inside the try, so that failing to get a password only skips the login.
        const std::string password = account.SavePassword
                                         ? account.Password
                                         : AccountPasswordOnThisThread(account.Name, mainThreadPrompt);
        if (account.Protocol == 0)
            LoginToPop3(account, password);
        else
            LoginToImap(account, password);
    } catch (const std::exception&) {
        // The mail may still go out: the SMTP server decides.
    }
}

} // namespace zora
