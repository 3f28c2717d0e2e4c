#pragma once
// Passwords of accounts that do not keep theirs in the account list. A
// password typed at the prompt with its session box ticked is kept in
// PasswordCache (pairs: account name, password; memory only, guarded by
// PasswordCacheLock) until the session ends or a failed login forgets it.
// Passwords never reach a log, a status text or a file.

#include <string>

namespace zora {

// What the user answered at the password prompt.
struct PasswordAnswer {
    std::string Password;        // the typed text, as bytes
    bool KeepForSession = false; // "Save the password for this session."
};

// The password prompt window, implemented by the window and by tests. Main
// thread only.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual bool IsShowing() const = 0;
    // Shows the prompt modally, naming the account it asks for, with an empty
    // edit field, and returns what was typed.
    virtual PasswordAnswer Ask(const std::string& accountName) = 0;
};

// Worker threads. The password cached last for the account; when there is
// none, posts a request to the main thread (PasswordPromptWanted with
// PasswordRequestAccount) and polls every 300 ms until it is answered or
// cancelled. A cancelled request gives an empty password. Requests of several
// workers are posted one after another, so that each gets the answer to its
// own account.
std::string GetAccountPassword(const std::string& accountName);

// Main thread, from the main window's poll. When a request is pending and the
// prompt is not showing already: shows it for the requested account, keeps
// the answer in the cache when asked to, hands it to the waiting worker and
// clears the request. Returns true when it showed the prompt.
bool ServePasswordRequest(PasswordPrompt& prompt);

// Main thread. The password cached last for the account; when there is none
// and the prompt is not showing, the password typed at the prompt (kept in the
// cache when asked to); empty when the prompt is showing already.
std::string AskAccountPassword(const std::string& accountName, PasswordPrompt& prompt);

// Any thread. On a worker as GetAccountPassword; on the main thread, which
// cannot wait for its own poll, through AskAccountPassword with the prompt
// given, or from the cache alone without one.
std::string AccountPasswordOnThisThread(const std::string& accountName, PasswordPrompt* mainThreadPrompt);

// Removes the pair cached last for the account, after a failed login, so that
// a wrong password is asked for again.
void ForgetAccountPassword(const std::string& accountName);

// Clears a pending request (the stop of a mail check); the waiting worker
// gets an empty password.
void CancelPasswordRequest();

} // namespace zora
