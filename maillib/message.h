#pragma once
// One mail in memory: its header fields, its plain body and its MIME parts.

#include "core/string_list.h"
#include "maillib/address_list.h"
#include "maillib/encoded_words.h"
#include "maillib/header_list.h"
#include "maillib/mail_date.h"
#include "maillib/message_parts.h"
#include "maillib/mime_boundary.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zora {

enum class TIdMessageEncoding { meDefault, meMIME, mePlainText };
enum class TIdMessagePriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// The message flags as a set of bits.
enum TIdMessageFlag : unsigned {
    mfAnswered = 1u << 0,
    mfFlagged = 1u << 1,
    mfDeleted = 1u << 2,
    mfDraft = 1u << 3,
    mfSeen = 1u << 4,
    mfRecent = 1u << 5,
};
using TIdMessageFlags = unsigned;
// "\Answered", "\Flagged", "\Deleted", "\Draft", "\Seen", "\Recent".
std::string_view MessageFlagName(TIdMessageFlag flag);

class TIdMessage {
public:
    // May change the header charset, the encoding letter and the transfer mode.
    using InitializeISOEvent = std::function<void(TTransfer& transfer, char& letter, std::string& charset)>;
    // May supply the attachment for a part being read (from its header
    // pairs); returning nullptr lets the message make a TIdAttachmentFile.
    using CreateAttachmentEvent =
        std::function<TIdAttachment*(TIdMessage& message, const StringList& headers)>;

    TIdMessage();
    TIdMessage(const TIdMessage&) = delete;
    TIdMessage& operator=(const TIdMessage&) = delete;
    virtual ~TIdMessage() = default;

    // ClearHeader, then ClearBody.
    void Clear();
    // Empties the parts and the body.
    void ClearBody();
    // Empties the header fields; keeps InReplyTo, AttachmentTempDirectory,
    // NoEncode, NoDecode, ExceptionOnBlockedAttachments and the events.
    void ClearHeader();

    // Transfer bit8, letter "B", the machine's default charset; ISO-2022-JP
    // travels as iso2022jp, ISO-8859-1 takes letter "Q"; then OnInitializeISO.
    void InitializeISO(TTransfer& transfer, char& letter, std::string& charset);
    TIdAttachment& DoCreateAttachment(const StringList& headers);
    // True when the body holds only CR, LF, tabs and spaces.
    bool IsBodyEmpty() const;

    // Fills LastGeneratedHeaders from the fields, starting from a copy of
    // Headers when the mail was read.
    void GenerateHeader();
    // Sets the fields from Headers.
    void ProcessHeaders();

    // The MIME text, dot-stuffed as on a transfer, ending with a line ".".
    void SaveToStream(std::ostream& stream, bool headersOnly = false);
    // The same into a file (through a safe save), Bcc included.
    void SaveToFile(const std::string& fileName, bool headersOnly = false);
    // Clears the message and reads it from a stream of that form; the end
    // line may be missing. A malformed message is read as far as it goes.
    void LoadFromStream(std::istream& stream, bool headersOnly = false);
    // Throws EIdMessageCannotLoad "Cannot load message from file <name>"
    // for a file that cannot be opened.
    void LoadFromFile(const std::string& fileName, bool headersOnly = false);

    // The first From address; reading adds an empty one to an empty list.
    TIdEMailAddressItem& From();
    void SetFrom(const TIdEMailAddressItem& item) { From() = item; }
    // True exactly when Date is 0: the header then gets the time it is written.
    bool UseNowForDate() const { return Date == 0; }
    void SetUseNowForDate(bool value);
    TIdMessageEncoding Encoding() const { return encoding_; }
    // meMIME sets AttachmentEncoding "MIME", any other value "UUE".
    void SetEncoding(TIdMessageEncoding value);
    const std::string& AttachmentEncoding() const { return MessageParts.AttachmentEncoding(); }
    void SetAttachmentEncoding(std::string_view name) { MessageParts.SetAttachmentEncoding(name); }
    // Ids are kept in angle brackets, which are added when missing.
    const std::string& MsgId() const { return msgId_; }
    void SetMsgId(std::string_view value);
    const std::string& InReplyTo() const { return inReplyTo_; }
    void SetInReplyTo(std::string_view value);
    // Kept without a trailing "/".
    const std::string& AttachmentTempDirectory() const { return attachmentTempDirectory_; }
    void SetAttachmentTempDirectory(std::string_view value);

    TIdEMailAddressList BccList;
    StringList Body; // the plain body, or the preamble of a multipart mail
    std::string CharSet;
    TIdEMailAddressList CCList;
    std::string ContentType;
    std::string ContentTransferEncoding;
    std::string ContentDisposition;
    TDateTime Date = 0;
    TIdHeaderList ExtraHeaders;
    TIdMessageFlags Flags = 0;
    TIdEMailAddressList FromList;
    TIdHeaderList Headers; // the raw header lines as read
    TIdMessageParts MessageParts{*this};
    TIdMIMEBoundary MIMEBoundary;
    StringList NewsGroups;
    bool NoEncode = false;
    bool NoDecode = false;
    InitializeISOEvent OnInitializeISO;
    std::string Organization;
    TIdMessagePriority Priority = TIdMessagePriority::mpNormal;
    std::string Subject;
    TIdEMailAddressItem ReceiptRecipient;
    TIdEMailAddressList Recipients;
    std::string References;
    TIdEMailAddressList ReplyTo;
    TIdEMailAddressItem Sender;
    std::string UID;
    CreateAttachmentEvent OnCreateAttachment;
    TIdHeaderList LastGeneratedHeaders;
    bool ConvertPreamble = true;
    bool SavingToFile = false;
    bool IsMsgSinglePartMime = false;
    bool ExceptionOnBlockedAttachments = false;
    // Attachment contents read beyond this size go to temporary files in
    // AttachmentTempDirectory; smaller ones stay in memory. Tests lower it.
    std::size_t AttachmentMemoryBound = kMaxAttachmentBytesInMemory;

protected:
    virtual void DoInitializeISO(TTransfer& transfer, char& letter, std::string& charset);

private:
    TIdMessageEncoding encoding_ = TIdMessageEncoding::meDefault;
    std::string msgId_;
    std::string inReplyTo_;
    std::string attachmentTempDirectory_;
};

} // namespace zora
