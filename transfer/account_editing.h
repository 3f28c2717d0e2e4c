#pragma once
// What the accounts dialog and the account wizard do to the account list.
// Main thread. Each returns the text to show when it refuses (nothing is
// changed then), empty when it did its work; a file that cannot be written
// throws as the account list's changes do.

#include "store/mail_records.h"

#include <optional>
#include <string>

namespace zora {

// Stores an account of the dialog. `editedName` names the account that was
// shown for editing, none for a new one. A new account, or an edited one
// renamed, is refused when its name belongs to another account; an edited
// one replaces its old block, and a rename carries its known mail over to
// the new name (so a check does not download again what was left on the
// server). A rename waits while a mail check runs: the check files its mail
// under the name it started with.
std::string SaveDialogAccount(const TMailAccount& account, const std::optional<std::string>& editedName);

// Stores a copy of the named account under the name with "1" appended;
// nothing when there is no such account or the copy's name is taken.
// Returns whether a copy was stored.
bool CopyAccount(const std::string& name);

// Stores a new account, refused when its name cannot be an account's or
// belongs to an account already.
std::string StoreNewAccount(const TMailAccount& account);

// The refusal of a name that another account has: the name and " already exists".
std::string AlreadyExistsText(const std::string& name);

} // namespace zora
