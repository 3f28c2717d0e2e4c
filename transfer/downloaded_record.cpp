/*
 * Turns a parsed message into the fields of its index record. ReadDownloadedTexts decodes the
 * Message-ID, subject and sender first, and FillDownloadedRecord takes them over together with the
 * account's values. ListAttachments works on its own and fills only the attachment names and
 * count, so the import of message files can use it without an account. It may also rename parts in
 * the message, which its result tells the caller.
 */
#include "transfer/downloaded_record.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/text_helpers.h"
#include "store/encoded_names.h"
#include "store/stored_attachments.h"
#include "transfer/priority_maps.h"

namespace zora {

DownloadedTexts ReadDownloadedTexts(const TIdMessage& message) {
    DownloadedTexts texts;
    texts.MessageId = message.MsgId();
    texts.SubjectText = DecodeHeaderToUtf8(message.Subject, message.CharSet);
    // A message without a From line gets an empty sender instead of a read past the list.
    const TIdEMailAddressItem sender =
        message.FromList.Count() > 0 ? message.FromList[0] : TIdEMailAddressItem();
    bool found = false;
    texts.SenderText = DecodeEncodedWords(SenderText(sender.Name, sender.Address), found, false);
    // Blanking has to follow the decoding, because an encoded word can hide a line break or
    // another control character that shows only once decoded.
    BlankControlChars(texts.SubjectText);
    BlankControlChars(texts.SenderText);
    BlankControlChars(texts.MessageId);
    return texts;
}

void FillDownloadedRecord(TMailFile& record, const TIdMessage& message, const DownloadedTexts& texts,
                          const TMailAccount& account, std::string_view uid) {
    // A mail without a readable date is dated at its filing, not at day 0,
    // which would also make it old enough to be deleted from the server.
    record.Date = message.Date != 0 ? message.Date : NowDayCount();
    record.ServerUid = std::string(uid);
    record.Id = DateTimeNamePrefix() + texts.MessageId;
    record.Answered = false;
    record.Cc = SplitAddressList(message.BccList.EMailAddresses() + "; " + message.CCList.EMailAddresses(),
                                 account.Address);
    // The record has room for one To address, so the others join Cc. To "A@x, B@y" gives ToAddress
    // "a@x" and adds "b@y; " to Cc.
    for (std::size_t k = 1; k < message.Recipients.Count(); ++k)
        record.Cc += AsciiLowerCase(message.Recipients[k].Address) + "; ";
    record.SyncState = 1;
    record.Subject = texts.SubjectText;
    record.Spare = 0;
    record.From = texts.SenderText;
    record.Account = account.Name;
    // A mail that names no To address is listed as sent to the account itself.
    record.ToAddress =
        AsciiLowerCase(message.Recipients.Count() > 0 ? message.Recipients[0].Address : account.Address);
    record.Folder = account.IncomingFolder;
    record.OrigFolder.clear();
    record.Deleted = false;
    record.Priority = PriorityToXPriority(message.Priority);
}

// Names are appended and the count is taken from the whole list, so the record should come in with
// an empty one.
bool ListAttachments(TMailFile& record, TIdMessage& message,
                     const std::function<void(TIdAttachment&)>& eachFile) {
    bool renamed = false;
    for (std::size_t k = 0; k < message.MessageParts.Count(); ++k) {
        TIdMessagePart& part = message.MessageParts[k];
        if (part.PartType() != TIdMessagePartType::mptAttachment) continue;
        auto& attachment = static_cast<TIdAttachment&>(part);
        const std::string type = AsciiLowerCase(attachment.ContentType());
        if (type == "message/rfc822") {
            // `k` counts all parts, not just attachments: a forwarded message that is the third
            // part becomes "message2.eml", even if it is the only one listed.
            record.Attachments.push_back("message" + std::to_string(k) + ".eml");
            continue;
        }
        const std::string lowerName = AsciiLowerCase(attachment.FileName);
        // Both conditions are needed: a "page.html" sent with the disposition "attachment" is a
        // real file and is listed.
        if ((lowerName.ends_with(".html") || lowerName.ends_with(".htm")) &&
            AsciiLowerCase(attachment.ContentDisposition()) == "inline")
            continue;
        const std::string name = MimeTypeToExtension(attachment.FileName, type, static_cast<int>(k));
        if (name != attachment.FileName) {
            // The part takes the new name too, so that the record and the message name the same
            // file, and eachFile already sees it.
            attachment.FileName = name;
            renamed = true;
        }
        record.Attachments.push_back(name);
        if (eachFile) eachFile(attachment);
    }
    record.AttachmentCount = static_cast<std::int64_t>(record.Attachments.size());
    return renamed;
}

} // namespace zora
