#include "transfer/imap_setup.h"

#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/incoming_setup.h"

#include <algorithm>
#include <limits>

namespace zora {

namespace {
// The bar moves in steps of this many bytes, not with every literal piece read.
constexpr std::int64_t kProgressStep = 32 * 1024;
} // namespace

ImapComponents::ImapComponents() {
    Client.OnWorkBeginForPart = [](TIdWorkMode, std::int64_t) { CheckProgress(0); };
    Client.OnWorkForPart = [shown = std::int64_t{0}](TIdWorkMode mode, std::int64_t count) mutable {
        if (mode != wmRead) return;
        if (count < shown) shown = 0; // a new message
        if (count - shown < kProgressStep) return;
        shown = count;
        CheckProgress(static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max())));
    };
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
