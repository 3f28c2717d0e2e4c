#pragma once
// The account list: "MailAccount.dat" held whole, line for line, in
// AccountList. There is no parsed cache; every operation walks the raw blocks
// (transfer/account_file.h) and parses the one it needs. Every operation here
// takes and releases AccountListLock itself, except ParseAccountRecord, whose
// caller holds it. Where two blocks carry the same name, the first one counts.
//
// A damaged file (truncated or hand-edited) is read up to its first damaged
// block: the program goes on with the accounts before it. The file itself is
// never written over while it is damaged: an operation that changes the list
// throws AccountFileError then, changing nothing, so the accounts after the
// damage are still there to be mended by hand. A list put together in memory
// with a damaged block makes the operations that reach it throw the same way.

#include "core/string_list.h"
#include "store/mail_records.h"
#include "transfer/account_file.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zora {

// The name a look-up leaves in the record when it found no account.
inline constexpr const char* NoAccountName = "&&NoAccount&&";

// Loads UserFolder + "MailAccount.dat" whole into AccountList (an empty list
// when the file does not exist) and checks every block. Returns why the file
// is damaged (the file, the block and its first wrong line), empty when it is
// sound; of a damaged file, AccountList holds the blocks before the damaged
// one. Throws FileError when the file cannot be read.
[[nodiscard]] std::string LoadAccountList();

// Fills the record from the block that starts at the line. The caller holds
// AccountListLock.
void ParseAccountRecord(std::size_t start, TMailAccount& account);

// Look-ups: the record is filled from the first matching block; without one
// only Name changes, to NoAccountName. By name: exact and case-sensitive. By
// index: 0-based. By address: equal when lower-cased (A to Z only).
void GetAccountByName(const std::string& name, TMailAccount& account);
void GetAccountByIndex(int index, TMailAccount& account);
void GetAccountByAddress(const std::string& address, TMailAccount& account);

// Every account, in file order, read in one walk.
std::vector<TMailAccount> ReadAllAccounts();

// The number of accounts minus one; -1 for none.
int AccountHighIndex();

// The first line of the first block with this name; -1 when there is none.
int FindAccountBlock(const std::string& name);

// Adds every account name, then sorts the list (ASCII case ignored).
void FillAccountNames(StringList& names);

// The named account's spam folder (incoming folder); the default when there is
// no such account.
std::string GetAccountSpamFolder(const std::string& name, const std::string& defaultFolder);
std::string GetAccountInboxFolder(const std::string& name, const std::string& defaultFolder);

// True when the path equals exactly the spam, sent, outbox or incoming folder
// of some account.
bool IsAccountSpamFolder(const std::string& path);
bool IsAccountSentFolder(const std::string& path);
bool IsAccountOutboxFolder(const std::string& path);
bool IsAccountInboxFolder(const std::string& path);

// The changes below write the whole list to UserFolder + "MailAccount.dat" by
// a safe save. When the save fails they throw FileError, and when the file is
// damaged AccountFileError; AccountList then stays as it was, so memory never
// holds what the file does not.

// Removes the block named as the record (if any) and appends the record as a
// new block at the end: an edited account moves to the end of the file.
void StoreAccount(const TMailAccount& account);
// The same for an account whose name changed: the block named oldName goes
// and the record is appended, in one save, so that no reader ever finds the
// account missing or twice. The caller makes sure no other block has the
// record's name.
void ReplaceAccount(const std::string& oldName, const TMailAccount& account);

// Removes the first block with this name; the file is saved also when none matched.
void DeleteAccountBlock(const std::string& name);

// Every incoming, temp, sent, to-send, deleted and spam folder of every
// account that equals the old path exactly becomes the new path.
void RenameFolderInAccounts(const std::string& oldPath, const std::string& newPath);

} // namespace zora
