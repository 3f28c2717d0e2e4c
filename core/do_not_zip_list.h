#pragma once
// The do-not-zip list: extensions (lower case, with their dot) of files that
// the zipping of outgoing attachments leaves as they are, kept in the
// profile's "DoNotZip.dat" (one ANSI line each). The list starts with the
// built-in extensions; the options dialog edits it on the main thread while
// send threads read copies of it.

#include "core/string_list.h"

namespace zora {

// The 16 built-in extensions, sorted.
StringList BuiltInDoNotZipList();

// Main thread, at login: the list from UserFolder + "DoNotZip.dat" (sorted)
// when the file exists; otherwise the list as it stands (the built-in one at
// the first login) is written to the file by a safe save. Throws FileError
// when the file can be neither read nor written.
void LoadDoNotZipList();

// Any thread: a copy of the list as it is now.
StringList DoNotZipList();

} // namespace zora
