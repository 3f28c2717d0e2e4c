/*
 * Opens IMAP connections in two ways: for a check, working on the shared check globals and
 * settling which mailboxes to walk, and outside a check, with the login data gathered beforehand
 * and passed in. Both report a failure through the same helper, which also drops the cached
 * password so that a wrong one is not used again.
 */
#include "transfer/imap_connect.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/imap_setup.h"
#include "transfer/incoming_proxy.h"
#include "transfer/transfer_globals.h"

namespace zora {

namespace {

constexpr std::size_t kConnectFailedText = 633;

void LogConnectFailure(const TMailAccount& account, const std::string& reason) {
    CheckLog(LanguageTexts[kConnectFailedText] + account.Name);
    CheckLog(reason + " " + account.Name);
    ForgetAccountPassword(account.Name);
}

} // namespace

bool ConnectImap(ChkMThread& run, ImapComponents& imap) {
    run.ServerCount = 0;
    const TMailAccount& account = CurrentCheckAccount;
    StringList mailboxes;
    try {
        SignOffImap(imap.Client); // one left from before may be broken
        TIdIOHandlerStack& handler = SetupImapClient(account, imap);
        // A stop while the password was asked for: its timer has cancelled
        // the prompt and will cut no connection made after it.
        if (StopRequested) return false;
        RegisterCheckSocket(handler);
        imap.Client.Connect();
        // LIST is sent only when the account names no mailboxes. A refusal becomes an exception so
        // that it ends in the same handler as a failed login.
        if (account.ImapFolders.empty() && !imap.Client.ListMailBoxes(mailboxes))
            throw EIdIMAP4Exception("The server refused to list the mailboxes (LIST).");
    } catch (const std::exception& e) {
        LogConnectFailure(account, e.what());
        ConnectFailed = true;
        CheckFailed = true;
        return false;
    }
    // The shared lists are replaced only after success; a failed attempt leaves them as they were.
    ServerDeleteList.Clear();
    ImapFolderList.Clear();
    if (account.ImapFolders.empty()) {
        ImapFolderList = mailboxes;
    } else {
        // Blank entries are dropped. A list of nothing but blanks therefore gives no mailbox to
        // walk, not the server's full list.
        for (const std::string& name : account.ImapFolders)
            if (!name.empty()) ImapFolderList.Add(name);
    }
    ImapFolderList.Sort();
    return true;
}

ImapAccountLogin ImapAccountLoginNow(const TMailAccount& account, PasswordPrompt* prompt) {
    ImapAccountLogin login;
    // For other protocols the login stays empty; ConnectImapAccount tests the same field before it
    // reads the login.
    if (account.Protocol != 1) return login;
    login.Password =
        account.SavePassword ? account.Password : AccountPasswordOnThisThread(account.Name, prompt);
    if (CurrentSettings()->UseProxy) login.Proxy = ReadIncomingProxy();
    return login;
}

bool ConnectImapAccount(const TMailAccount& account, const ImapAccountLogin& login, ImapComponents& imap) {
    if (account.Protocol != 1) return true;
    try {
        SetupImapClient(account, login.Password, login.Proxy, imap);
        imap.Client.Connect();
    } catch (const std::exception& e) {
        LogConnectFailure(account, e.what());
        return false;
    }
    return imap.Client.Connected();
}

} // namespace zora
