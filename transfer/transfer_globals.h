#pragma once
// Process-wide state of the accounts and mail transfer.

#include <atomic>
#include <string>

namespace zora {

// The password request of a worker to the main thread: the worker stores the
// account's name and sets the flag; the main thread shows the prompt, stores
// the typed password and clears the flag. All three are set, read and cleared
// under RequestFlagsLock; the flag is atomic so that a poll may peek at it.
extern std::atomic<bool> PasswordPromptWanted;
extern std::string PasswordRequestAccount;
extern std::string PromptedPassword;

} // namespace zora
