/*
 * Fills the store's AccountFolders table with the account list's three folder tests and its rename
 * function.
 */
#include "transfer/store_account_hooks.h"

#include "store/account_folders.h"
#include "transfer/account_list.h"

namespace zora {

void HandAccountFoldersToStore() {
    AccountFolders = {IsAccountInboxFolder, IsAccountSentFolder, IsAccountSpamFolder, RenameFolderInAccounts};
}

} // namespace zora
