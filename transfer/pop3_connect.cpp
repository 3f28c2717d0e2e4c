#include "transfer/pop3_connect.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/pop3_setup.h"
#include "transfer/transfer_globals.h"

namespace zora {

namespace {
constexpr std::size_t kConnectFailedText = 633;
} // namespace

bool ConnectPop3(ChkMThread& run, Pop3Components& pop3) {
    run.ServerCount = 0;
    const TMailAccount& account = CurrentCheckAccount;
    try {
        pop3.Client.Disconnect();
        TIdIOHandlerStack& handler = SetupPop3Client(account, pop3.Plain, pop3.Socks, pop3.Client, pop3.Tls);
        // A stop while the password was asked for: its timer has cancelled
        // the prompt and will cut no connection made after it.
        if (StopRequested) return false;
        RegisterCheckSocket(handler);
        pop3.Client.Connect();
    } catch (const std::exception& e) {
        CheckLog(LanguageTexts[kConnectFailedText] + account.Name);
        CheckLog(std::string(e.what()) + " " + account.Name);
        ForgetAccountPassword(account.Name);
        ConnectFailed = true;
        CheckFailed = true;
        return false;
    }
    ServerDeleteList.Clear();
    run.ServerCount = pop3.Client.CheckMessages();
    return true;
}

} // namespace zora
