#pragma once
// Filing a composed mail instead of sending it: as a draft, one stored mail
// with every address as written, or for later sending in the to-send
// folder, one stored mail per To address of which only the first carries the
// CC and BCC recipients, so that each of them gets the mail once. Both keep
// the Bcc header in the stored copy (the outbox never sends it). Main thread.

#include "store/mail_records.h"
#include "transfer/outgoing_message.h"

#include <string>

namespace zora {

// What the compose window hands over for storing or sending.
struct ComposedMail {
    OutgoingMail Mail;
    std::string AccountName; // UTF-8, as the account box shows it
    // The mail answered, or the stored mail opened with "send again"; an
    // empty Id for none.
    TMailFile SourceMail;
    bool SendAgain = false;
};

enum class StoreTarget { Draft, ToSend };

// The To text split at ";": blanks before an item skipped, empty items
// dropped.
StringList SplitRecipients(const std::string& toText);

// The message's text as a stored copy keeps it: with its Bcc header.
std::string ComposedCopyText(TIdMessage& message);

// Files the text (ComposedCopyText) under the record (folder set), the
// display copy made from the message, adds the record, saves the index and
// counts it in its folder's caption. The message then has lost the parts a
// view cannot show, so every copy's text is written before the first is filed.
void FileComposedCopy(TMailFile& record, TIdMessage& message, const std::string& text);

// Builds the mail and files it in the account's drafts or to-send folder.
// A draft marks no mail answered: only a sent reply does. A mail opened with
// "send again" is removed once everything was filed. Each To address joins
// the collected and, as set, the trusted addresses. Returns the empty text
// on success, else what went wrong; the window then stays open with its text.
std::string StoreComposedMail(ComposedMail& composed, StoreTarget target);

} // namespace zora
