#include "transfer/account_passwords.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/main_thread_queue.h"
#include "transfer/transfer_globals.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace zora {

namespace {

constexpr auto kRequestPollStep = std::chrono::milliseconds(300);

// Workers post their requests one at a time. There is one request slot: a
// second worker posting meanwhile would overwrite the first one's account, and
// one of them would get the password typed for the other.
std::mutex RequestTurn;

// The index of the last pair cached for the account; -1 when none.
long LastPairOf(const std::string& accountName) {
    long found = -1;
    for (std::size_t i = 0; i + 1 < PasswordCache.Count(); i += 2)
        if (PasswordCache[i] == accountName) found = static_cast<long>(i);
    return found;
}

std::string CachedPassword(const std::string& accountName) {
    LockGuard guard(PasswordCacheLock);
    const long at = LastPairOf(accountName);
    return at < 0 ? std::string() : PasswordCache[static_cast<std::size_t>(at) + 1];
}

void KeepIfAsked(const std::string& accountName, const PasswordAnswer& answer) {
    if (!answer.KeepForSession) return;
    LockGuard guard(PasswordCacheLock);
    PasswordCache.Add(accountName);
    PasswordCache.Add(answer.Password);
}

} // namespace

std::string GetAccountPassword(const std::string& accountName) {
    if (std::string cached = CachedPassword(accountName); !cached.empty()) return cached;
    std::lock_guard turn(RequestTurn);
    // It may have been typed for this account while we waited for our turn.
    if (std::string cached = CachedPassword(accountName); !cached.empty()) return cached;
    {
        LockGuard guard(RequestFlagsLock);
        PasswordRequestAccount = accountName;
        PromptedPassword.clear();
        PasswordPromptWanted = true;
    }
    for (;;) {
        std::this_thread::sleep_for(kRequestPollStep);
        LockGuard guard(RequestFlagsLock);
        if (PasswordPromptWanted) continue;
        std::string password = std::move(PromptedPassword);
        PromptedPassword.clear();
        return password;
    }
}

bool ServePasswordRequest(PasswordPrompt& prompt) {
    if (prompt.IsShowing()) return false;
    std::string accountName;
    {
        LockGuard guard(RequestFlagsLock);
        if (!PasswordPromptWanted) return false;
        accountName = PasswordRequestAccount;
    }
    PasswordAnswer answer = prompt.Ask(accountName);
    KeepIfAsked(accountName, answer);
    LockGuard guard(RequestFlagsLock);
    // A request cancelled while the prompt showed, or posted anew for another
    // account, must not receive this password.
    if (PasswordPromptWanted && PasswordRequestAccount == accountName) {
        PromptedPassword = std::move(answer.Password);
        PasswordPromptWanted = false;
    }
    return true;
}

std::string AskAccountPassword(const std::string& accountName, PasswordPrompt& prompt) {
    if (std::string cached = CachedPassword(accountName); !cached.empty()) return cached;
    if (prompt.IsShowing()) return {};
    PasswordAnswer answer = prompt.Ask(accountName);
    KeepIfAsked(accountName, answer);
    return std::move(answer.Password);
}

std::string AccountPasswordOnThisThread(const std::string& accountName, PasswordPrompt* mainThreadPrompt) {
    if (!IsMainThread()) return GetAccountPassword(accountName);
    if (mainThreadPrompt != nullptr) return AskAccountPassword(accountName, *mainThreadPrompt);
    return CachedPassword(accountName);
}

void ForgetAccountPassword(const std::string& accountName) {
    LockGuard guard(PasswordCacheLock);
    const long at = LastPairOf(accountName);
    if (at < 0) return;
    PasswordCache.Delete(static_cast<std::size_t>(at));
    PasswordCache.Delete(static_cast<std::size_t>(at));
}

void CancelPasswordRequest() {
    LockGuard guard(RequestFlagsLock);
    PasswordPromptWanted = false;
}

} // namespace zora
