#pragma once
// "Address.dat": the collected mail addresses that the compose window offers
// for completion, one a line, the whole text scrambled as one string under
// the address key (the key runs on across line ends).

#include <string>

namespace zora {

// Main thread, at login: AddressList from the file, sorted; a missing file
// leaves it empty. Throws when the file cannot be read.
void LoadAddressList();

// Main thread. Sorts AddressList (case folded, each address once) and saves
// it, unless the file was not read at this login. Takes UnreadLock, then
// DataFileLock. Throws FileError when it cannot be written; the old file then
// stays as it was.
void SaveAddressList();

// Any thread: the address as written joins AddressList, which is then saved,
// unless the list holds it already. Takes UnreadLock, then DataFileLock.
// Throws FileError as SaveAddressList does.
void CollectAddress(const std::string& address);

} // namespace zora
