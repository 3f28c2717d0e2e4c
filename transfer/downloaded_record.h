#pragma once
// What a downloaded message gives its index record: the fields read from the
// parsed message and the names its attachments are listed under.

#include "maillib/message.h"
#include "store/mail_records.h"

#include <functional>
#include <string>
#include <string_view>

namespace zora {

// The texts of a downloaded message beside its record, UTF-8, control
// characters blanked.
struct DownloadedTexts {
    std::string MessageId;
    std::string SubjectText;
    std::string SenderText;
};

DownloadedTexts ReadDownloadedTexts(const TIdMessage& message);

// Fills the record of a mail downloaded for the account from the parsed
// message (the record's other fields stay as they are). The folder is the
// account's incoming folder; a message without a readable date is dated now.
void FillDownloadedRecord(TMailFile& record, const TIdMessage& message, const DownloadedTexts& texts,
                          const TMailAccount& account, std::string_view uid);

// Lists the attachment names in the record in part order: an inline ".htm"
// or ".html" file is the HTML body and is not listed, a forwarded message is
// "message<k>.eml", a file whose name MimeTypeToExtension changes is renamed
// in the message. Each listed file part (not a forwarded message) is handed
// to eachFile under its listed name. Returns whether a part was renamed, so
// that the stored copy must be written from the message again.
bool ListAttachments(TMailFile& record, TIdMessage& message,
                     const std::function<void(TIdAttachment&)>& eachFile = {});

} // namespace zora
