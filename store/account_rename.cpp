/*
 * Moves what the store knows of an account to its new name, first the index records and then the
 * pending server deletions, under a single hold of MailHeadLock.
 */
#include "store/account_rename.h"

#include "core/locks.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_globals.h"

namespace zora {

void RenameAccountInStore(const std::string& oldName, const std::string& newName) {
    LockGuard lock(MailHeadLock);
    // The index holds names in encoded form, so both are encoded once and compared as lines.
    const std::string oldLine = EncodeStoreLine(oldName);
    const std::string newLine = EncodeStoreLine(newName);
    for (const std::size_t r : MailHeadList.Records())
        if (MailHeadList[r + index_line::Account] == oldLine)
            MailHeadList.SetLine(r + index_line::Account, newLine);
    // Both lists change in memory before either file is written.
    RenameAccountInServerDelList(oldName, newName);
    SafeSaveMailHead();
}

} // namespace zora
