/*
 * Keeps the mail accounts as raw text lines in the global AccountList and answers questions by
 * walking them block by block. A look-up for one account takes AccountListLock, finds the block
 * through FindBlock and parses just that one into the caller's record. A change edits a copy of
 * the lines and hands it to Replace, which checks the file on disk, saves the copy and only then
 * puts it in force. LoadAccountList fills the list and cuts off a damaged tail, so that later
 * walks do not run into it.
 */
#include "transfer/account_list.h"

#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/locks.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace zora {

namespace {

using Lines = std::vector<std::string>;

// Returns a reference into the shared list, not a copy: hold AccountListLock for as long as it is
// used, and do not use it after Replace, which moves a new list in.
const Lines& Current() {
    return AccountList.Lines();
}

// The first block for which match(block) holds.
template <typename Match>
std::optional<AccountBlock> FindBlock(const Lines& lines, Match match) {
    std::optional<AccountBlock> found;
    WalkAccountBlocks(lines, [&](const AccountBlock& block) {
        if (match(block)) found = block;
        // Returning true ends the walk, so the first match wins and blocks after it are not
        // examined.
        return found.has_value();
    });
    return found;
}

std::optional<AccountBlock> BlockWithLine(const Lines& lines, std::size_t line, const std::string& text) {
    return FindBlock(lines, [&](const AccountBlock& block) { return lines[block.Start + line] == text; });
}

// The block must have been found in Current() under the same lock. Without a block the record is
// left alone, which is why the look-ups set Name to NoAccountName beforehand.
void FillFrom(const std::optional<AccountBlock>& block, TMailAccount& account) {
    if (block) ReadAccountBlock(Current(), *block, account);
}

std::string FolderOf(const std::string& name, std::size_t line, const std::string& defaultFolder) {
    LockGuard guard(AccountListLock);
    const auto block = BlockWithLine(Current(), kNameLine, name);
    // The default is for an unknown account only; a known account with an empty folder line yields
    // the empty text.
    return block ? Current()[block->Start + line] : defaultFolder;
}

bool SomeAccountHas(std::size_t line, const std::string& path) {
    LockGuard guard(AccountListLock);
    return BlockWithLine(Current(), line, path).has_value();
}

// How far the lines hold accounts that can be read, and what is wrong after.
struct AccountLinesCheck {
    std::size_t SoundLines = 0; // the lines of the readable blocks
    std::size_t Accounts = 0;
    std::string Damage; // empty when every block reads
};

AccountLinesCheck CheckAccountLines(const Lines& lines) {
    AccountLinesCheck check;
    try {
        TMailAccount scratch;
        WalkAccountBlocks(lines, [&](const AccountBlock& block) {
            // Parsing into scratch also catches number lines that hold no number, which the walk
            // alone would pass. The counters move only after it succeeds: with sound blocks of 42
            // and 40 lines and a damaged third, SoundLines is 82, Accounts 2, and the message
            // names block 3.
            ReadAccountBlock(lines, block, scratch);
            check.SoundLines = block.End();
            ++check.Accounts;
            return false;
        });
    } catch (const AccountFileError& e) {
        check.Damage = std::string(e.what()) + " (account block " + std::to_string(check.Accounts + 1) + ").";
    }
    return check;
}

// The damaged file is all that is left of the accounts after the damage; a
// save from memory would erase them, so only a mended file is written over.
void RefuseToWriteOverDamage(const std::string& path) {
    if (!std::filesystem::exists(path)) return;
    StringList onDisk;
    onDisk.LoadFromFile(path);
    // The file is checked anew at every save instead of relying on the result of the load, so a
    // mended file is accepted without a restart.
    const AccountLinesCheck check = CheckAccountLines(onDisk.Lines());
    if (!check.Damage.empty())
        throw AccountFileError(check.Damage + " The accounts are not saved over it until it is mended.");
}

// Writes the new lines, then puts them in force. The caller holds AccountListLock.
void Replace(Lines lines) {
    const std::string path = UserFolder + kAccountFileName;
    RefuseToWriteOverDamage(path);
    StringList updated(std::move(lines));
    // Save before assigning: if the save throws, AccountList still holds the old lines.
    updated.SaveToFile(path);
    AccountList = std::move(updated);
}

void EraseBlock(Lines& lines, const AccountBlock& block) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(block.Start),
                lines.begin() + static_cast<std::ptrdiff_t>(block.End()));
}

} // namespace

std::string LoadAccountList() {
    StringList loaded;
    const std::string path = UserFolder + kAccountFileName;
    if (std::filesystem::exists(path)) loaded.LoadFromFile(path);
    const AccountLinesCheck check = CheckAccountLines(loaded.Lines());
    if (!check.Damage.empty()) loaded.Lines().resize(check.SoundLines);
    // Reading and checking are done by now, so the lock is held just for the swap, and a failed
    // read leaves the previous list in place.
    LockGuard guard(AccountListLock);
    AccountList = std::move(loaded);
    if (check.Damage.empty()) return {};
    return check.Damage + " Zora-Mail goes on with the accounts before it (" +
           std::to_string(check.Accounts) + "); the file is left as it is until it is mended.";
}

void ParseAccountRecord(std::size_t start, TMailAccount& account) {
    ReadAccountBlock(Current(), AccountBlockAt(Current(), start), account);
}

void GetAccountByName(const std::string& name, TMailAccount& account) {
    LockGuard guard(AccountListLock);
    account.Name = NoAccountName;
    FillFrom(BlockWithLine(Current(), kNameLine, name), account);
}

void GetAccountByIndex(int index, TMailAccount& account) {
    LockGuard guard(AccountListLock);
    account.Name = NoAccountName;
    int at = 0;
    // The counter advances once per block visited: index 1 fails on the first block (0) and
    // matches on the second (1). A negative or too large index matches none.
    FillFrom(FindBlock(Current(), [&](const AccountBlock&) { return at++ == index; }), account);
}

void GetAccountByAddress(const std::string& address, TMailAccount& account) {
    LockGuard guard(AccountListLock);
    account.Name = NoAccountName;
    const Lines& lines = Current();
    FillFrom(FindBlock(lines,
                       [&](const AccountBlock& block) {
                           return AsciiEqualIgnoreCase(lines[block.Start + kAddressLine], address);
                       }),
             account);
}

std::vector<TMailAccount> ReadAllAccounts() {
    LockGuard guard(AccountListLock);
    std::vector<TMailAccount> accounts;
    WalkAccountBlocks(Current(), [&](const AccountBlock& block) {
        ReadAccountBlock(Current(), block, accounts.emplace_back());
        return false;
    });
    return accounts;
}

int AccountHighIndex() {
    LockGuard guard(AccountListLock);
    int count = 0;
    WalkAccountBlocks(Current(), [&](const AccountBlock&) {
        ++count;
        return false;
    });
    return count - 1;
}

int FindAccountBlock(const std::string& name) {
    LockGuard guard(AccountListLock);
    const auto block = BlockWithLine(Current(), kNameLine, name);
    // The line number holds only until the list next changes, since removing a block shifts those
    // after it.
    return block ? static_cast<int>(block->Start) : -1;
}

void FillAccountNames(StringList& names) {
    // Names are gathered under the lock and added after it is released; if the walk throws, the
    // caller's list is untouched.
    Lines found;
    {
        LockGuard guard(AccountListLock);
        WalkAccountBlocks(Current(), [&](const AccountBlock& block) {
            found.push_back(Current()[block.Start + kNameLine]);
            return false;
        });
    }
    for (auto& name : found)
        names.Add(std::move(name));
    names.SetSorted(true);
}

std::string GetAccountSpamFolder(const std::string& name, const std::string& defaultFolder) {
    return FolderOf(name, kSpamFolderLine, defaultFolder);
}

std::string GetAccountInboxFolder(const std::string& name, const std::string& defaultFolder) {
    return FolderOf(name, kIncomingFolderLine, defaultFolder);
}

bool IsAccountSpamFolder(const std::string& path) {
    return SomeAccountHas(kSpamFolderLine, path);
}
bool IsAccountSentFolder(const std::string& path) {
    return SomeAccountHas(kSentFolderLine, path);
}
bool IsAccountOutboxFolder(const std::string& path) {
    return SomeAccountHas(kToSendFolderLine, path);
}
bool IsAccountInboxFolder(const std::string& path) {
    return SomeAccountHas(kIncomingFolderLine, path);
}

void StoreAccount(const TMailAccount& account) {
    // No lock is taken here because ReplaceAccount takes it.
    ReplaceAccount(account.Name, account);
}

void ReplaceAccount(const std::string& oldName, const TMailAccount& account) {
    LockGuard guard(AccountListLock);
    const Lines& lines = Current();
    // The whole list is walked: a damaged block anywhere would swallow the
    // lines appended after it.
    std::optional<AccountBlock> old;
    std::size_t end = 0;
    WalkAccountBlocks(lines, [&](const AccountBlock& block) {
        if (!old && lines[block.Start + kNameLine] == oldName) old = block;
        end = block.End();
        return false;
    });
    Lines updated(lines.begin(),
                  lines.begin() + static_cast<std::ptrdiff_t>(end)); // without trailing empty lines
    if (old) EraseBlock(updated, *old);
    for (auto& line : AccountBlockLines(account))
        updated.push_back(std::move(line));
    Replace(std::move(updated));
}

void DeleteAccountBlock(const std::string& name) {
    LockGuard guard(AccountListLock);
    Lines updated = Current();
    if (const auto block = BlockWithLine(updated, kNameLine, name)) EraseBlock(updated, *block);
    Replace(std::move(updated));
}

void RenameFolderInAccounts(const std::string& oldPath, const std::string& newPath) {
    static constexpr std::size_t kFolderLines[] = {kIncomingFolderLine, kDraftsFolderLine,  kSentFolderLine,
                                                   kToSendFolderLine,   kDeletedFolderLine, kSpamFolderLine};
    LockGuard guard(AccountListLock);
    Lines updated = Current();
    WalkAccountBlocks(updated, [&](const AccountBlock& block) {
        for (const std::size_t line : kFolderLines) {
            // Editing during the walk works because a line's text changes but no line is added or
            // removed, and the count lines are not touched, so block.End() stays right.
            std::string& folder = updated[block.Start + line];
            // Whole paths are compared: renaming "Old\" leaves "Old\Sub\" as it is, so a subfolder
            // needs a call of its own.
            if (folder == oldPath) folder = newPath;
        }
        return false;
    });
    Replace(std::move(updated));
}

} // namespace zora
