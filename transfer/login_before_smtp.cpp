#include "transfer/login_before_smtp.h"

#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"
#include "transfer/account_passwords.h"
#include "transfer/pop3_setup.h"
#include "transfer/proxy_snapshot.h"

namespace zora {

void LoginBeforeSmtp(const TMailAccount& account, PasswordPrompt* mainThreadPrompt) {
    if (account.Protocol != 0) return;
    TIdIOHandlerStack plain;
    TIdSSLIOHandlerSocketOpenSSL tls;
    TIdSocksInfo socks;
    TIdPOP3 client;
    try {
        const std::string password = account.SavePassword
                                         ? account.Password
                                         : AccountPasswordOnThisThread(account.Name, mainThreadPrompt);
        ConfigurePop3Client(account, password, PublishedIncomingProxy(), plain, socks, client, tls);
        client.Connect();
        client.Disconnect();
    } catch (const std::exception&) {
        // The mail may still go out: the SMTP server decides.
        client.Disconnect(false);
    }
}

} // namespace zora
