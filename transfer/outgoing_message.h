#pragma once
// Building an outgoing mail: what a compose window holds and the sending
// account become a complete message and the index record its copy is filed
// under. Runs on the send threads and on the main thread.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <memory>
#include <string>

namespace zora {

class TIdMessage;

struct OutgoingMail {
    std::string ToText;  // addresses separated by ";", as typed
    std::string CcText;  // the same form
    std::string BccText; // the same form
    std::string Subject; // UTF-8
    // The index record Id of the mail answered (its Message-ID follows the
    // first "-"); empty for a new mail.
    std::string References;
    // Full paths, each followed by "; ".
    std::string AttachmentText;
    StringList TextBody;     // UTF-8 lines
    StringList HtmlBody;     // UTF-8 lines
    StringList RelatedFiles; // the pictures the HTML shows; edited in place
    bool IsHtml = false;
    int CharsetMode = 1; // 0 ISO-8859-15 where it holds the texts, 1 UTF-8
    int Priority = 3;    // 1..5, 5 highest
    bool ZipAttachments = false;
    bool WantReceipt = false;
};

// A new Message-ID: "<" 32 random hex digits "@" the domain of the address
// (or the host name, or "localhost") ">".
std::string NewMessageId(const std::string& senderAddress);

// The plain text as the send path takes it: wrapped by WrapLinesKeepLinks
// at LineBreakColumn when the AutoLineBreak setting is on, else unchanged.
StringList PlainTextForSending(const std::string& utf8Text);

// The message as a file holds it: the writer's text without the
// transfer's dot-stuffing and its end line ".".
std::string MessageFileText(TIdMessage& message);

// Builds the message into `message` (replacing what it held) and fills the
// record. Returns the empty text on success, else the failure text of the
// step that failed with the reason in brackets; the message may then be half
// built. A named attachment that is missing or unreadable fails the build.
// Takes UnreadLock, then DataFileLock (for "Address.dat").
std::string BuildOutgoingMessage(OutgoingMail& mail, const TMailAccount& account,
                                 std::unique_ptr<TIdMessage>& message, TMailFile& record);

} // namespace zora
