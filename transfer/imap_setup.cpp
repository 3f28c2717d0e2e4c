/*
 * Prepares an IMAP client for login and closes it again. The overload for a check finds the
 * password and proxy, hooks up the progress bar and passes on to the other overload, which has the
 * handler chosen and then fills in the credentials. Neither opens the connection; that is left to
 * the caller.
 */
#include "transfer/imap_setup.h"

#include "core/settings_store.h"
#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/incoming_connection.h"
#include "transfer/incoming_proxy.h"
#include "transfer/security_modes.h"

namespace zora {

ImapComponents::~ImapComponents() {
    // Both handlers are unregistered, as nothing here records which one is in use, and before the
    // members go, so the stop timer is left no handler that is being destroyed.
    UnregisterCheckSocket(Plain);
    UnregisterCheckSocket(Tls);
    Client.Disconnect(false);
}

TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, const std::string& password,
                                   const TIdSocksInfo& proxy, ImapComponents& imap) {
    TIdIOHandlerStack& handler =
        SetupIncomingConnection(account, imap.Client, imap.Plain, imap.Tls, imap.Socks, proxy);
    imap.Client.Username = account.Login;
    imap.Client.Password = password;
    imap.Client.AuthType =
        account.AuthPop ? TIdIMAP4AuthenticationType::atSASL : TIdIMAP4AuthenticationType::atUserPass;
    return handler;
}

TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, ImapComponents& imap) {
    // First: an account that cannot connect is not asked for its password.
    RequiredSecurityMode(account.IncomingSslMode);
    const std::string password = account.SavePassword ? account.Password : GetAccountPassword(account.Name);
    // Each part starts the bar at 0, because the reading callback reports nothing before its first
    // full step.
    imap.Client.OnWorkBeginForPart = [](TIdWorkMode, std::int64_t) { CheckProgress(0); };
    imap.Client.OnWorkForPart = CheckReadingProgress();
    return SetupImapClient(account, password,
                           CurrentSettings()->UseProxy ? CheckIncomingProxy : TIdSocksInfo{}, imap);
}

void SignOffImap(TIdIMAP4& client) {
    try {
        // The connection test is inside the try too, so an exception from it also ends in the
        // silent close.
        if (client.Connected()) client.Disconnect();
    } catch (const std::exception&) {
        client.Disconnect(false);
    }
}

} // namespace zora
