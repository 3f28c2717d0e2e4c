/*
 * Checks a change to the account list before writing anything, so a refusal leaves it as it was.
 * New accounts from the dialog go through StoreNewAccount; edited ones replace their block and,
 * when renamed, are then renamed in the store too. CopyAccount reports a refusal as false instead
 * of a text.
 */
#include "transfer/account_editing.h"

#include "core/language_texts.h"
#include "store/account_rename.h"
#include "transfer/account_form.h"
#include "transfer/account_list.h"
#include "transfer/transfer_globals.h"

namespace zora {

namespace {
constexpr std::size_t kTryLaterText = 34; // message text: "... Please try later"
} // namespace

std::string AlreadyExistsText(const std::string& name) {
    return name + " already exists";
}

std::string StoreNewAccount(const TMailAccount& account) {
    if (std::string problem = AccountNameProblem(account.Name); !problem.empty()) return problem;
    if (FindAccountBlock(account.Name) >= 0) return AlreadyExistsText(account.Name);
    StoreAccount(account);
    return {};
}

std::string SaveDialogAccount(const TMailAccount& account, const std::optional<std::string>& editedName) {
    if (!editedName) return StoreNewAccount(account);
    if (std::string problem = AccountNameProblem(account.Name); !problem.empty()) return problem;
    // An unchanged name skips the search, which would find the account's own block, and may be
    // saved during a check.
    const bool renamed = account.Name != *editedName;
    if (renamed && FindAccountBlock(account.Name) >= 0) return AlreadyExistsText(account.Name);
    if (renamed && CheckRunning) return MessageTexts[kTryLaterText];
    // If this throws, the store is not renamed.
    ReplaceAccount(*editedName, account);
    if (renamed) RenameAccountInStore(*editedName, account.Name);
    return {};
}

bool CopyAccount(const std::string& name) {
    TMailAccount copy;
    GetAccountByName(name, copy);
    if (copy.Name == NoAccountName) return false;
    copy.Name = name + "1";
    // Copying Home twice stores Home1 once; the second call finds it and returns false.
    if (FindAccountBlock(copy.Name) >= 0) return false;
    StoreAccount(copy);
    return true;
}

} // namespace zora
