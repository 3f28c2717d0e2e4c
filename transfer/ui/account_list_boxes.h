#pragma once
// The windows' half of filling the account list: the boxes that offer the
// accounts by name, beside the lists derived from the accounts
// (transfer/account_derived_lists.h). Main thread.

namespace zora {

// Rebuilds the derived lists (under their locks), then refills the accounts
// dialog's list ("[New Account]" first), the account box of every compose
// window and of ZEditor, the options' default-account box (showing the
// default account) and the filter editor's box (its first item "all
// accounts", selected). Throws AccountFileError for a damaged account list,
// changing nothing.
void FillAccountList();

// What follows every change of the account list: FillAccountList, the
// account menus rebuilt, the folder tree rebuilt with its first node
// expanded. A failure is shown to the user.
void AccountListChanged();

} // namespace zora
