#pragma once
// A renamed account keeps what the store knows of its mail: the mail is
// known by the account's name (an index record's account line with its
// server id, a pending deletion on the server), so without this a check
// would take every mail left on the server for new and download it again.

#include <string>

namespace zora {

// Every index record of the old account (removed ones included) and every
// pending server deletion of it changes to the new name; the index and
// "ServerDel.dat" are saved. Takes MailHeadLock and inside it UnreadLock. Throws
// FileError when a file cannot be written (memory holds the new names, for
// the next save) and StoreError while the index is not loaded.
void RenameAccountInStore(const std::string& oldName, const std::string& newName);

} // namespace zora
