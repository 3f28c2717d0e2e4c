/*
 * Holds the process-wide lists and flags and swaps them for empty ones. CreateGlobalLists and
 * FreeGlobalLists both work through the Renew overloads, which assign a fresh list over the old
 * object, so references to a global stay valid. A lock passed to Renew is held for that one swap
 * only, so each swap is complete in itself but the set as a whole is not one atomic step.
 */
#include "core/core_globals.h"

#include "core/locks.h"
#include "core/message_tables.h"

#include <filesystem>

namespace zora {

std::string ProgramFolder;
std::string InstallFolder;
std::string UserFolder;
std::string LoginPassword;
std::string TypedPassword;
// The literal is in two parts because a hex escape takes in every hex digit after it: in one
// piece, the last "\xA7" would swallow the "E" of "Exit".
const std::string ExitMarker = "!!\xA7\xA7\xA7"
                               "Exit now immediately&&&!!";
bool FirstStart = true;
bool SplashStepsShown = false;

StringList AccountCheckTimers;
StringList DeletedFoldersList;
StringList OutgoingFoldersList;
StringList SpamFoldersList;
StringList SendFolderPairs;
StringList TempFoldersList;
StringList AccountList;
StringList FolderSettingsList;
StringList PendingListRows;
StringList FileIconExtensions;
StringList ReceiptList;
StringList BlackListSnapshot;
SharedList TrustedAddresses;
SharedList WarnExtensions;
StringList PasswordCache;
StringList SpamWordList;
StringList TickerItems;

StringList FilterRules;
StringList CalendarEntries;
StringList ServerDelList;
StringList UnreadList;
StringList TemplateList;
StringList AddressList;

std::atomic<bool> StopRequested{false};
std::atomic<bool> ProgramClosing{false};
std::atomic<bool> WindowsEnding{false};
std::atomic<bool> DownloadErrorQuestion{false};
std::atomic<bool> StoreErrorQuestion{false};
std::atomic<bool> HttpMailFailQuestion{false};
std::atomic<bool> HttpMailStoreFailQuestion{false};
std::atomic<bool> InternalPreviewNavigation{false};
std::atomic<bool> InternalNavigation{false};
std::atomic<bool> MessageListRefilled{false};

namespace {

// A new empty list in place of the old one, which is released.
void Renew(StringList& list) {
    list = StringList();
}

void Renew(SharedList& list) {
    list = StringList();
}

// Pass the lock that the header names for the list: a thread reading under the same lock then sees
// the old entries or none, never a list in mid-swap.
void Renew(StringList& list, NamedLock& lock) {
    LockGuard guard(lock);
    list = StringList();
}

} // namespace

void CreateGlobalLists() {
    BuildMessageTable();
    Renew(AccountCheckTimers);
    Renew(FolderSettingsList, UnreadLock);
    Renew(PendingListRows, ListRowsLock);
    Renew(FileIconExtensions);
    Renew(DeletedFoldersList);
    Renew(OutgoingFoldersList);
    Renew(SpamFoldersList);
    Renew(SendFolderPairs, SendFolderPairsLock);
    Renew(TempFoldersList);
    // Must follow the Renew, which puts a list with default settings in place.
    TempFoldersList.SetCaseSensitive(true);
    Renew(ReceiptList, ReceiptListLock);
    Renew(AccountList, AccountListLock);
    Renew(BlackListSnapshot);
    Renew(TrustedAddresses);
    Renew(WarnExtensions);
    Renew(PasswordCache, PasswordCacheLock);
    Renew(SpamWordList);
    Renew(TickerItems, TickerItemsLock);

    // Without the reset, a flag left true by one session would carry over into the next login.
    StopRequested = false;
    ProgramClosing = false;
    WindowsEnding = false;
    DownloadErrorQuestion = false;
    StoreErrorQuestion = false;
    HttpMailFailQuestion = false;
    HttpMailStoreFailQuestion = false;
    InternalPreviewNavigation = false;
    InternalNavigation = false;
    MessageListRefilled = false;
}

void FreeGlobalLists() {
    Renew(AccountList, AccountListLock);
    Renew(AddressList, UnreadLock);
    Renew(FolderSettingsList, UnreadLock);
    Renew(TemplateList);
    Renew(TickerItems, TickerItemsLock);
    Renew(PasswordCache, PasswordCacheLock);
    Renew(ReceiptList, ReceiptListLock);
    Renew(BlackListSnapshot);
    Renew(TrustedAddresses);
    Renew(WarnExtensions);
    Renew(CalendarEntries);
    Renew(DeletedFoldersList);
    Renew(OutgoingFoldersList);
    Renew(SpamFoldersList);
    Renew(SendFolderPairs, SendFolderPairsLock);
    Renew(TempFoldersList);
    Renew(AccountCheckTimers);
}

// Gives a folder, not a path, so the caller appends the entry itself. A check that fails counts as
// not found and throws nothing, thanks to the error_code overloads. ProgramFolder also comes back
// when neither folder has the entry, so the result is no proof that it exists.
std::string ResourceFolder(const std::string& entry) {
    std::error_code ec;
    if (!std::filesystem::exists(ProgramFolder + entry, ec) && !InstallFolder.empty() &&
        std::filesystem::exists(InstallFolder + entry, ec))
        return InstallFolder;
    return ProgramFolder;
}

} // namespace zora
