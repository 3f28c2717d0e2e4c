#include "transfer/message_filing.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "maillib/message.h"
#include "store/folder_tree.h"
#include "store/list_handover.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "transfer/downloaded_record.h"
#include "transfer/leading_dots.h"

#include <sstream>

namespace zora {

TMailFile FileRetrievedMessage(std::string raw, const TMailAccount& account, std::string_view uid,
                               bool saveIndex) {
    StuffLeadingDots(raw);
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    {
        std::istringstream in(raw);
        message.LoadFromStream(in);
    }
    TMailFile record;
    FillDownloadedRecord(record, message, ReadDownloadedTexts(message), account, uid);
    // A renamed attachment lives only in the message: the stored copy is
    // written from it, so that the copy lists the name the record does.
    if (ListAttachments(record, message)) {
        StoreMessageRecord(record, message);
    } else {
        StoreMessage(record, message, raw);
    }

    const LockGuard counting(SaveCountLock);
    {
        const LockGuard head(MailHeadLock);
        AddMailRecord(record, saveIndex);
    }
    PostFolderCaptionChange(record.Folder, 1, true, true);
    try {
        AppendHeaderRecord(record, true);
    } catch (...) {
        // The list row is a convenience: the poll refills the list anyway.
    }
    AppendUnread(record);
    return record;
}

} // namespace zora
