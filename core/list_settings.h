#pragma once
// The list settings of the profile that the mail views and the spam tests
// need: the trusted senders ("MList.dat", TrustedAddresses), the warn list of
// attachment extensions ("Warn.dat", WarnExtensions), the black list
// ("SpamList.dat", BlackList) and the spam words ("SpamWords.dat",
// SpamWords, UTF-16 text). The others are ANSI files, one entry a line. Main
// thread, at login; workers read the trusted senders through a snapshot
// (SharedList), which the main thread replaces whole, the warn list without
// a lock and the spam lists only through the snapshots a run takes.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

// The warn list of a profile without "Warn.dat": extensions with their dot.
extern const std::vector<std::string> BuiltInWarnExtensions;

// UserFolder + "Warn.dat" into WarnExtensions (sorted, lower case); a profile
// without the file gets the built-in list, which is written as its file.
// Throws FileError when the file cannot be read or written.
void LoadWarnList();

// TrustedAddresses emptied, then filled from UserFolder + "MList.dat" when
// it exists. Throws FileError when it cannot be read.
void LoadTrustedAddresses();

// Main thread: the bare address (ExtractAddress) of the text joins
// TrustedAddresses unless it is there already, and "MList.dat" is saved.
// True when it was added. Throws FileError when the file cannot be written
// (the address stays trusted for the session).
bool AddTrustedAddress(std::string_view text);

// The spam words of a profile without "SpamWords.dat", as stored.
extern const std::vector<std::string> BuiltInSpamWords;

// BlackList emptied (sorted), then filled from UserFolder + "SpamList.dat"
// when it exists. Throws FileError when it cannot be read.
void LoadBlackList();

// SpamWords from UserFolder + "SpamWords.dat" when it exists (sorted), else
// left as it is: the built-in words at the first login, the previous
// profile's after a logout. Throws FileError when it cannot be read.
void LoadSpamWords();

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
