/*
 * Turns a message file into a mail of the store: it parses the text, builds an index record from
 * the headers and attachment parts, collects the sender's address, writes the body and at last
 * adds the record. The body goes before the index, so a failed body write throws before any record
 * is added. MailHeadLock is taken here for the index step alone.
 */
#include "store/eml_import.h"

#include "addressbook/address_file.h"
#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/locks.h"
#include "core/text_helpers.h"
#include "maillib/mail_files.h"
#include "maillib/message.h"
#include "maillib/message_parts.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/stored_message.h"

#include <sstream>

namespace zora {

namespace {

// The X-Priority number of the index: 5 the highest, 1 the lowest.
int IndexPriority(TIdMessagePriority priority) {
    switch (priority) {
    case TIdMessagePriority::mpHighest:
        return 5;
    case TIdMessagePriority::mpHigh:
        return 4;
    case TIdMessagePriority::mpNormal:
        return 3;
    case TIdMessagePriority::mpLow:
        return 2;
    case TIdMessagePriority::mpLowest:
        return 1;
    }
    // Reached for a value outside the named ones, which then counts as normal.
    return 3;
}

} // namespace

void ImportEmlFile(const std::string& path, const std::string& folder) {
    const std::string stuffed = ReadEmlFile(path);
    TIdMessage message;
    message.SetAttachmentTempDirectory(TempFolder());
    std::istringstream in(stuffed);
    message.LoadFromStream(in);

    TMailFile record;
    FillEmlRecord(record, message);
    record.Id = DateTimeNamePrefix() + message.MsgId();
    // Index records are kept as lines, so a line break inside one of these texts would shift the
    // lines after it.
    BlankControlChars(record.Id);
    BlankControlChars(record.Subject);
    BlankControlChars(record.From);
    record.Folder = folder;
    record.Date = message.Date != 0 ? message.Date : NowDayCount();
    record.Priority = IndexPriority(message.Priority);
    // k counts all parts, not just attachments: an attached mail at part 2, after two text parts,
    // is named "message2.eml".
    for (std::size_t k = 0; k < message.MessageParts.Count(); ++k) {
        TIdMessagePart& part = message.MessageParts[k];
        if (part.PartType() != TIdMessagePartType::mptAttachment) continue;
        auto& attachment = static_cast<TIdAttachment&>(part);
        if (AsciiLowerCase(attachment.ContentType()) == "message/rfc822")
            record.Attachments.push_back("message" + std::to_string(k) + ".eml");
        else
            record.Attachments.push_back(attachment.FileName);
    }
    record.AttachmentCount = static_cast<std::int64_t>(record.Attachments.size());
    try {
        CollectAddress(ExtractAddress(record.From));
    } catch (const FileError&) {
        // the address list not saved now is saved with the next address; the mail is filed all the same
    }
    StoreMessageRecord(record, message);
    LockGuard lock(MailHeadLock);
    AddMailRecord(record, true);
}

} // namespace zora
