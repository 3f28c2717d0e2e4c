#include "store/account_folders.h"

#include "core/core_globals.h"
#include "core/locks.h"

namespace zora {

AccountFolderHooks AccountFolders;

namespace {

// The index of the first pair whose place `offset` (0 or 1) holds the text.
long FindInPairs(const StringList& pairs, std::size_t offset, const std::string& text) {
    for (std::size_t i = offset; i < pairs.Count(); i += 2)
        if (pairs[i] == text) return static_cast<long>(i - offset);
    return -1;
}

} // namespace

bool AccountFolderIs(const std::function<bool(const std::string&)>& lookup, const std::string& path) {
    return lookup && lookup(path);
}

bool IsDeletedItemsFolder(const std::string& path) {
    LockGuard lock(MailHeadLock);
    return FindInPairs(DeletedFoldersList, 0, path) >= 0;
}

std::string DeletedItemsFolderFor(const std::string& account, const std::string& toText,
                                  const std::string& fromText) {
    LockGuard lock(MailHeadLock);
    for (const std::string* name : {&account, &toText, &fromText}) {
        const long pair = FindInPairs(DeletedFoldersList, 1, *name);
        // A pair cut short at the end has no name place, so it is never found.
        if (pair < 0) continue;
        const std::string& folder = DeletedFoldersList[static_cast<std::size_t>(pair)];
        // An account without a deleted-items folder must not hide the mail under no folder.
        return folder.empty() ? FallbackDeletedFolder : folder;
    }
    return FallbackDeletedFolder;
}

bool IsToSendFolder(const std::string& path) {
    LockGuard lock(SendFolderPairsLock);
    return FindInPairs(SendFolderPairs, 0, path) >= 0;
}

} // namespace zora
