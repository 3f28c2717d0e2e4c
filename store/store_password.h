#pragma once
// "Set Password" of the options dialog's Encrypt page: sets, changes or
// removes the profile password, which is also the key of the message index,
// the body file and the contact file. The three stores and "Setup.ini" with
// the password's verifier change together (store/store_rekeying.h): when
// the command fails, the profile is as it was, under the old password.
#include <string>

namespace zora {

enum class PasswordOutcome {
    Busy,      // a mail check, send or save runs: message 34, nothing done
    Set,       // "Encypted"
    Removed,   // "Decypted"
    Unchanged, // nothing to re-key; the settings were saved
    Failed,    // Error says why; the old password holds
};

struct PasswordChange {
    PasswordOutcome Outcome = PasswordOutcome::Unchanged;
    std::string Error;
};

// The page's check box and its password field (UTF-8). Main thread, the
// profile loaded; the caller holds the automatic check back meanwhile.
// Busy is judged from the running workers, not from what windows show.
PasswordChange SetStorePassword(bool passwordBoxChecked, const std::string& password);

} // namespace zora
