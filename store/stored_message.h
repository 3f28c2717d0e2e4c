#pragma once
// Stored mails as message objects: filing a message built or read by the
// program, and reading a stored one back for upload, sending or the source
// view.

#include "store/mail_records.h"

#include <memory>
#include <string>
#include <string_view>

namespace zora {

class TIdMessage;

// StoreMessage for a parsed message: the display copy, when one is needed,
// is written from message itself, which then has lost the attachment parts a
// view cannot show and its header fields.
void StoreMessage(TMailFile& record, TIdMessage& message, std::string_view text);

// Writes message with the message writer (without Bcc) and stores that text
// as the full copy, with a display copy when needed; fills the record's
// positions. message changes as StoreMessage says.
void StoreMessageRecord(TMailFile& record, TIdMessage& message);

// Reads the full copy into message (cleared first), whose attachment
// contents go to the profile's "temp" folder; message's NoEncode and
// NoDecode stay as the caller set them. Throws StoreError for a damaged
// record.
void ParseStoredMessage(const TMailFile& record, TIdMessage& message);

// The full copy as a new message with NoEncode and NoDecode on: its header
// lines and body are kept raw, so that it is written back as it was stored.
std::unique_ptr<TIdMessage> LoadStoredMessage(const TMailFile& record);

// The full copy's text, as stored.
std::string ReadStoredMessageRaw(const TMailFile& record);

// The stored full copy as a message file: without the dot-stuffing and the
// end line "." of the stored form, as the mail was sent. Throws StoreError
// for a damaged record.
std::string StoredMailAsEml(const TMailFile& record);

} // namespace zora
