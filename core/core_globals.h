#pragma once
// The process-wide lists and flags that hold the open profile's state in
// memory, shared by the main thread and the worker threads. Each list is
// guarded by the lock named beside it (core/locks.h); a list without a lock is
// written on the main thread only.
//
// CreateGlobalLists runs first in start-up stage one and again after every
// logout; FreeGlobalLists runs once at the end of the process. The lists
// marked "loading" are created and filled by the loading of the profile's
// data, not by CreateGlobalLists. State of other subsystems lives in their own
// globals headers: the message index MailHeadList and the body-file stream
// (the store), the contact file (the address book), the Bayes models (the
// filters), the language and message texts (the language texts).

#include "core/shared_list.h"
#include "core/string_list.h"

#include <atomic>
#include <string>

namespace zora {

// The program folder, ending in "/": the user list, the automatic-login
// file and the hand-over file live there, and every profile is one of its
// sub-folders. The folder of the program file unless ZORA_PROGRAM_FOLDER
// names another.
extern std::string ProgramFolder;

// The folder of the program file, ending in "/"; empty when not known.
extern std::string InstallFolder;

// The folder that holds a read-only file of the installation (the language
// files, the icon strips, the splash, the window icon): the program folder
// when it has the entry, else InstallFolder when that has it, else the
// program folder.
std::string ResourceFolder(const std::string& entry);

// The open profile's data folder, ending in "/"; every data file name is
// relative to it. Holds the program folder until a profile is chosen.
extern std::string UserFolder;

// The store key of the session: the password typed at login when the profile
// has one, empty when it has none, ExitMarker after a cancelled or failed
// login. Written only on the main thread while no worker runs.
extern std::string LoginPassword;

// The UTF-8 bytes typed in the login window; copied into LoginPassword only
// when the profile has a password.
extern std::string TypedPassword;

// Put into LoginPassword when no profile was opened.
extern const std::string ExitMarker;

// True during the first pass through the two start-up stages of the process:
// only then is the login automatic, are the step texts shown and is the
// hand-over file written.
extern bool FirstStart;
// The splash shows the step texts of the running stage.
extern bool SplashStepsShown;

// Account-derived lists, rebuilt whenever the account list is filled.
extern StringList AccountCheckTimers;  // own check intervals, three lines an account
extern StringList DeletedFoldersList;  // pairs: deleted-items folder, account name; MailHeadLock
extern StringList OutgoingFoldersList; // the outgoing folder of every account
extern StringList SpamFoldersList;     // the spam folder of every account
extern StringList SendFolderPairs;     // pairs: to-send folder, outgoing folder; SendFolderPairsLock
extern StringList TempFoldersList;     // distinct temp folders; case-sensitive

extern StringList AccountList;        // "MailAccount.dat" whole; AccountListLock
extern StringList FolderSettingsList; // "FolderSettings.dat", eight lines a folder; UnreadLock
extern StringList PendingListRows;    // message-list rows waiting for the main window; ListRowsLock
extern StringList FileIconExtensions; // extensions in the order of the attachment icons
extern StringList ReceiptList;        // "ReceiptAddr.dat"; ReceiptListLock
extern StringList BlackListSnapshot;  // the black list as a mail check or filter run started with
extern SharedList TrustedAddresses;   // "MList.dat"
extern SharedList WarnExtensions;     // "Warn.dat": opening these asks first
extern StringList PasswordCache;      // passwords kept for the session; PasswordCacheLock
extern StringList SpamWordList;       // the spam words as a mail check or filter run started with
extern StringList TickerItems;        // entries of the new-mail ticker; TickerItemsLock

// Loading: created and filled from their files at login.
extern StringList FilterRules;     // "Actions.dat"
extern StringList CalendarEntries; // "Calendar.dat"
extern StringList ServerDelList;   // "ServerDel.dat"; UnreadLock
extern StringList UnreadList;      // "UnRead.dat"; UnreadLock
extern StringList TemplateList;    // "Template.dat"
extern StringList AddressList;     // "Address.dat", sorted; UnreadLock
// Flags read by worker threads while the main thread sets them.
extern std::atomic<bool> StopRequested;
extern std::atomic<bool> ProgramClosing;
extern std::atomic<bool> WindowsEnding;
extern std::atomic<bool> DownloadErrorQuestion;
extern std::atomic<bool> StoreErrorQuestion;
extern std::atomic<bool> HttpMailFailQuestion;
extern std::atomic<bool> HttpMailStoreFailQuestion;
extern std::atomic<bool> InternalPreviewNavigation; // the program itself navigates the preview
extern std::atomic<bool> InternalNavigation;
// Set by a fill of the message list, cleared by a saver as it adds an index
// record: a saver that finds it set again has had its mail listed by the fill
// and queues no row for it. Cleared under MailHeadLock, set under ListRowsLock
// and read under it.
extern std::atomic<bool> MessageListRefilled;

// Replaces every list it creates by a new empty one (releasing the previous
// one), puts the built-in English texts into MessageTexts and TipTexts, and
// resets the flags to false.
void CreateGlobalLists();

// Releases the lists at the end of the process, except those whose windows
// release them (PendingListRows) or that live to the end (FileIconExtensions,
// SpamWordList, FilterRules, ServerDelList, UnreadList).
void FreeGlobalLists();

} // namespace zora
