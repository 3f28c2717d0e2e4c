/*
 * Turns a newly filed mail into a fixed group of text lines and queues it for the message list if
 * its folder is the open one.
 */
#include "store/list_handover.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"

#include <string>

namespace zora {

void AppendHeaderRecord(const TMailFile& mail, bool unread) {
    // A snapshot of the settings: the main thread may change the open folder meanwhile.
    if (mail.Folder != CurrentSettings()->CurrentFolder) return;
    const auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
    // The position of a line is its meaning to the reader, so the order here must match the record
    // layout.
    std::string lines[PendingRowLines] = {flag(unread),
                                          std::to_string(mail.Priority),
                                          std::to_string(mail.Attachments.size()),
                                          mail.From,
                                          mail.Subject,
                                          FormatDayCount(mail.Date),
                                          mail.ToAddress,
                                          mail.Folder,
                                          mail.Id,
                                          flag(mail.Answered),
                                          std::to_string(mail.FullBlocks)};
    // Taken once the texts are ready and held for the whole record, so that records from two
    // threads cannot mix and a reader holding the lock finds no partial one.
    LockGuard lock(ListRowsLock);
    for (std::string& line : lines) {
        BlankControlChars(line); // the row's texts as the index keeps them
        PendingListRows.Add(std::move(line));
    }
}

} // namespace zora
