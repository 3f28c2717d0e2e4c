#pragma once
// The list settings of a profile, each in a file of its own in the profile
// folder: the spam words ("SpamWords.dat", UTF-16 LE with the mark FF FE),
// the black list ("SpamList.dat"), the trusted senders ("MList.dat"), the
// do-not-zip extensions ("DoNotZip.dat") and the warn extensions
// ("Warn.dat"), the last four ANSI, one entry a line. The main thread loads
// them at login and edits them in the options dialog; every edit publishes a
// new list (workers read it through a snapshot) and saves the file at once.

#include "core/shared_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class ListSetting { SpamWords, BlackList, TrustedAddresses, DoNotZip, Warn };
constexpr int kListSettingCount = 5;

// The spam words (UTF-8), the black list and the do-not-zip extensions.
extern SharedList SpamWords;
extern SharedList BlackList;
extern SharedList DoNotZipExtensions;

const char* ListFileName(ListSetting list);
// The list the setting is published in (TrustedAddresses and WarnExtensions
// are the globals of core_globals.h).
SharedList& ListOf(ListSetting list);
// What a profile without the file starts with.
StringList BuiltInList(ListSetting list);

// The list as its file's bytes give it; entries sorted (letter case aside),
// the warn list lower-cased. The spam words' file may carry any byte-order mark.
StringList DecodeListFile(ListSetting list, std::string_view bytes);
// The file's bytes for the list.
std::string EncodeListFile(ListSetting list, const StringList& entries);

// Main thread, at login: the list from UserFolder's file, or the built-in one
// when there is none; the do-not-zip and warn lists are then written as their
// files. Throws FileError.
void LoadListSetting(ListSetting list);
void LoadListSettings(); // all five

// Main thread: saves the list, sorted, to its file by a safe save and then
// publishes it. Throws FileError; the published list then stays as it was, so
// memory never holds what the file does not.
void SaveListSetting(ListSetting list, StringList entries);

// The entry a typed text gives: spam words in Unicode lower case, addresses
// in ASCII lower case; empty when nothing is typed.
std::string TypedEntry(ListSetting list, std::string_view typed);
// An extension answered in the input box: lower case, with a leading "."; empty
// when the answer is.
std::string ExtensionEntry(std::string_view answer);

// The list with a typed or answered entry added: spam words also when they
// are there already, other entries only when they are not. Unchanged for an
// empty entry.
StringList WithEntry(ListSetting list, const StringList& entries, const std::string& entry);
// The list with the lines of an imported file added without a duplicate
// check, lower-cased as typed entries are; the spam words read the file as
// Unicode text (byte-order mark, else ANSI), the black list as ANSI.
StringList WithImported(ListSetting list, const StringList& entries, std::string_view fileBytes);
// The list without the entries.
StringList WithoutEntries(const StringList& entries, const std::vector<std::string>& remove);

// Main thread: the bare address (ExtractAddress) of the text, lower-cased,
// joins TrustedAddresses unless it is there already, and "MList.dat" is
// saved. True when it was added. Throws FileError when the file cannot be
// written (the address is then not trusted).
bool AddTrustedAddress(std::string_view text);

// Main thread: the bare addresses (ExtractAddress, lower-cased) of the
// sender texts added to the list unless there, or removed from it; the list
// saved when it changed (SaveListSetting). True when it changed. Throws
// FileError, the list unchanged.
bool ChangeSenderList(ListSetting list, const std::vector<std::string>& senders, bool add);

// The extension that decides whether opening a file asks first: the name's
// last one with its dot, lower-cased, after the dots and blanks at the end
// of the name are dropped (a system that opens "virus.exe." runs
// "virus.exe"); empty for a name without one.
std::string WarnExtensionOf(std::string_view fileName);

// Opening the file asks first: its extension stands in WarnExtensions (an
// entry ending in dots or blanks counts without them).
bool WarnsBeforeOpening(std::string_view fileName);

// The bare address of the sender text is on the trusted list, in any letter
// case. A display choice only: a From line can be forged.
bool IsTrustedSender(std::string_view from);

} // namespace zora
