#include "transfer/imap_setup.h"

#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/incoming_setup.h"

namespace zora {

ImapComponents::ImapComponents() {
    Client.OnWorkBeginForPart = [](TIdWorkMode, std::int64_t) { CheckProgress(0); };
    Client.OnWorkForPart = CheckReadingProgress();
}

void SignOffImap(TIdIMAP4& client) {
    try {
        if (client.Connected()) client.Disconnect();
    } catch (const std::exception&) {
        client.Disconnect(false);
    }
}

ImapComponents::~ImapComponents() {
    UnregisterCheckSocket(Plain);
    UnregisterCheckSocket(Tls);
    Client.Disconnect(false);
}

TIdIOHandlerStack& ApplyImapAccount(const TMailAccount& account, const std::string& password,
                                    const TIdSocksInfo& proxy, ImapComponents& imap) {
    TIdIOHandlerStack& handler =
        SetupIncomingConnection(account, imap.Plain, imap.Socks, imap.Client, imap.Tls, proxy);
    imap.Client.Username = account.Login;
    imap.Client.Password = password;
    imap.Client.AuthType =
        account.AuthPop ? TIdIMAP4AuthenticationType::atSASL : TIdIMAP4AuthenticationType::atUserPass;
    return handler;
}

TIdIOHandlerStack& SetupImapClient(const TMailAccount& account, ImapComponents& imap) {
    return ApplyImapAccount(account,
                            account.SavePassword ? account.Password : GetAccountPassword(account.Name),
                            CheckIncomingProxy, imap);
}

} // namespace zora
