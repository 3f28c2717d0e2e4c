#include "transfer/imap_setup.h"

#include "transfer/incoming_connection.h"

namespace zora {

ImapComponents::~ImapComponents() {
    Client.Disconnect(false);
}

void SetupImapClient(const TMailAccount& account, const std::string& password, const TIdSocksInfo& proxy,
                     ImapComponents& imap) {
    SetupIncomingConnection(account, imap.Client, imap.Plain, imap.Tls, imap.Socks, proxy);
    imap.Client.Username = account.Login;
    imap.Client.Password = password;
    imap.Client.AuthType =
        account.AuthPop ? TIdIMAP4AuthenticationType::atSASL : TIdIMAP4AuthenticationType::atUserPass;
}

} // namespace zora
