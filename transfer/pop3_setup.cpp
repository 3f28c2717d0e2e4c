/*
 * Sets up a POP3 client from an account and ties the client's life to the check run.
 * SetupPop3Client settles the security mode and the password, then hands over to
 * ConfigurePop3Client, which lets SetupIncomingConnection pick the handler and adds the login.
 * Neither connects: the caller does so with the handler it gets back.
 */
#include "transfer/pop3_setup.h"

#include "core/settings_store.h"
#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/incoming_connection.h"
#include "transfer/incoming_proxy.h"
#include "transfer/security_modes.h"

namespace zora {

Pop3Components::Pop3Components() {
    Client.OnWorkBegin = [](TIdWorkMode, std::int64_t) { CheckProgress(0); };
    Client.OnWork = CheckReadingProgress();
}

Pop3Components::~Pop3Components() {
    // Which handler the account used is not kept here, so both are unregistered, and before the
    // members are destroyed: the run must not hold a handler that is gone.
    UnregisterCheckSocket(Plain);
    UnregisterCheckSocket(Tls);
    Client.Disconnect(false);
}

TIdIOHandlerStack& ConfigurePop3Client(const TMailAccount& account, const std::string& password,
                                       const TIdSocksInfo& proxy, TIdIOHandlerStack& plain,
                                       TIdSocksInfo& socks, TIdPOP3& client,
                                       TIdSSLIOHandlerSocketOpenSSL& tls) {
    // With the option off an empty TIdSocksInfo goes in, whatever proxy the caller gave.
    TIdIOHandlerStack& handler = SetupIncomingConnection(
        account, client, plain, tls, socks, CurrentSettings()->UseProxy ? proxy : TIdSocksInfo{});
    client.Username = account.Login;
    client.Password = password;
    // APOP sends a digest in place of the password itself.
    client.AuthType =
        account.AuthPop ? TIdPOP3AuthenticationType::atAPOP : TIdPOP3AuthenticationType::atUserPass;
    return handler;
}

TIdIOHandlerStack& SetupPop3Client(const TMailAccount& account, TIdIOHandlerStack& plain, TIdSocksInfo& socks,
                                   TIdPOP3& client, TIdSSLIOHandlerSocketOpenSSL& tls) {
    // First: an account that cannot connect is not asked for its password.
    RequiredSecurityMode(account.IncomingSslMode);
    const std::string password = account.SavePassword ? account.Password : GetAccountPassword(account.Name);
    return ConfigurePop3Client(account, password, CheckIncomingProxy, plain, socks, client, tls);
}

} // namespace zora
