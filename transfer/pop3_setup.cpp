#include "transfer/pop3_setup.h"

#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/incoming_setup.h"

namespace zora {

Pop3Components::Pop3Components() {
    Client.OnWorkBegin = [](TIdWorkMode, std::int64_t) { CheckProgress(0); };
    Client.OnWork = CheckReadingProgress();
}

Pop3Components::~Pop3Components() {
    UnregisterCheckSocket(Plain);
    UnregisterCheckSocket(Tls);
    Client.Disconnect(false);
}

TIdIOHandlerStack& SetupPop3Client(const TMailAccount& account, TIdIOHandlerStack& plain, TIdSocksInfo& socks,
                                   TIdPOP3& client, TIdSSLIOHandlerSocketOpenSSL& tls) {
    TIdIOHandlerStack& handler =
        SetupIncomingConnection(account, plain, socks, client, tls, CheckIncomingProxy);
    client.Username = account.Login;
    client.Password = account.SavePassword ? account.Password : GetAccountPassword(account.Name);
    client.AuthType =
        account.AuthPop ? TIdPOP3AuthenticationType::atAPOP : TIdPOP3AuthenticationType::atUserPass;
    return handler;
}

} // namespace zora
