#pragma once
// What the store needs to know of the accounts' folders. The account list
// lives above the store, so the start-up hands its look-ups in; a look-up
// left empty answers false (no folder is any account's) and a missing rename
// reaches no account.

#include <functional>
#include <string>

namespace zora {

struct AccountFolderHooks {
    // True when the path is exactly some account's incoming, outgoing (sent)
    // or spam folder. Each takes AccountListLock.
    std::function<bool(const std::string&)> IsAccountInboxFolder;
    std::function<bool(const std::string&)> IsAccountSentFolder;
    std::function<bool(const std::string&)> IsAccountSpamFolder;
    // Every special folder of every account that equals the old path becomes
    // the new one; the account list is saved.
    std::function<void(const std::string& oldPath, const std::string& newPath)> RenameFolderInAccounts;
};

// Set by the start-up on the main thread before any worker runs.
extern AccountFolderHooks AccountFolders;

// The answer of one of the look-ups above; false when it is not set.
bool AccountFolderIs(const std::function<bool(const std::string&)>& lookup, const std::string& path);

// The folder used for deleted mail that no account claims.
inline constexpr const char* FallbackDeletedFolder = "Deleted\\";

// DeletedFoldersList holds pairs (folder, account name); these look at the
// folder places only, or at the name places only. Each takes MailHeadLock.
bool IsDeletedItemsFolder(const std::string& path);
// The deleted-items folder of the account with this name, else of the
// account named like the to text, else like the from text; FallbackDeletedFolder
// when no account has any of these names.
std::string DeletedItemsFolderFor(const std::string& account, const std::string& toText,
                                  const std::string& fromText);

// A to-send folder: the first place of a pair in SendFolderPairs. Takes
// SendFolderPairsLock.
bool IsToSendFolder(const std::string& path);

} // namespace zora
