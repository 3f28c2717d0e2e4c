/*
 * Sends one message in a single call, with all steps sharing one local HttpMailState. The root
 * request must come first, then the reading of its addresses, the folder list and the post. An
 * empty result means the server accepted the message; an exception from these steps comes back as
 * its text.
 */
#include "transfer/httpmail_send.h"

#include "transfer/account_passwords.h"
#include "transfer/httpmail_client.h"

#include <exception>

namespace zora {

std::string HttpMailSend(const StringList& lines, const TMailAccount& account, bool saveInSent,
                         PasswordPrompt* mainThreadPrompt) {
    HttpMailState state;
    state.RootUrl = account.IncomingHost;
    state.UserName = account.Login;
    if (!account.Password.empty())
        state.Password = account.Password;
    else if (!account.SavePassword)
        state.Password = AccountPasswordOnThisThread(account.Name, mainThreadPrompt);
    try {
        if (!HttpMailGetRoot(state)) return "the server gave no answer to the account's WebDAV address";
        // After a failure here MsgFolderRootUrl is still empty, so HttpMailParseFolders throws and
        // nothing is posted.
        HttpMailParseRoot(state);
        HttpMailParseFolders(state);
        std::string text;
        // Each line gets its CR LF, the last one too.
        for (const std::string& line : lines)
            text += line + "\r\n";
        HttpMailPostMessage(state, saveInSent, text);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace zora
