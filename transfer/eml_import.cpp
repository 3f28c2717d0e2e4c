/*
 * Reads a message file from the disk, builds an index record without an account and files both in
 * the given folder. The raw text is dot-stuffed and parsed, ReadDownloadedTexts and
 * ListAttachments supply the decoded texts and attachment names, and the sender joins the shared
 * address list. Storing and indexing come last, once the record is complete.
 */
#include "transfer/eml_import.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "transfer/downloaded_record.h"
#include "transfer/leading_dots.h"
#include "transfer/priority_maps.h"

namespace zora {

TMailFile ImportEmlFile(const std::string& filePath, const std::string& folder,
                        AttachmentSaveReport& report) {
    std::string raw = ReadFileToString(filePath);
    // The reader takes the transfer form; a file holds the message as it is.
    StuffLeadingDots(raw);
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    auto stream = StringToStream(raw);
    message.LoadFromStream(stream);

    TMailFile record;
    const DownloadedTexts texts = ReadDownloadedTexts(message);
    record.Id = DateTimeNamePrefix() + texts.MessageId;
    record.Subject = texts.SubjectText;
    record.From = texts.SenderText;
    record.Cc =
        SplitAddressList(message.BccList.EMailAddresses() + "; " + message.CCList.EMailAddresses(), "");
    // With no account to fall back on, ToAddress stays empty when the message names no recipient.
    if (message.Recipients.Count() > 0) record.ToAddress = AsciiLowerCase(message.Recipients[0].Address);
    for (std::size_t k = 1; k < message.Recipients.Count(); ++k)
        record.Cc += AsciiLowerCase(message.Recipients[k].Address) + "; ";
    // These two come straight from the message's address lists and have not been through the
    // blanking in ReadDownloadedTexts.
    BlankControlChars(record.ToAddress);
    BlankControlChars(record.Cc);
    record.Folder = folder;
    record.Date = message.Date != 0 ? message.Date : NowDayCount();
    record.Priority = PriorityToXPriority(message.Priority);

    const Settings& settings = *CurrentSettings();
    ListAttachments(record, message, [&](TIdAttachment& part) {
        if (settings.SaveAttachmentsInFolder)
            SaveAttachmentPart(part, UserFolder + "Attachments/", settings.AutoUnzipAttachments, report);
    });
    // A line break in a decoded name would split its index line.
    for (std::string& name : record.Attachments)
        BlankControlChars(name);

    const std::string address = ExtractAddress(record.From);
    if (!address.empty()) {
        // Lookup and adding share one lock, so no other holder of it can add the same address in
        // between.
        LockGuard lock(UnreadLock);
        if (AddressList.IndexOf(address) < 0) AddressList.Add(address);
    }
    // Stored before it is indexed: if storing throws, the index gets no entry for a mail that is
    // not there.
    StoreMessageRecord(record, message);
    AddMailRecord(record, true);
    return record;
}

} // namespace zora
