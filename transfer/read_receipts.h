#pragma once
// Read receipts: a mail that asked for one and is opened on purpose is
// answered as ReceiptMode says (0 ask, 1 always, 2 never). The receipt is a
// mail built from the reading-confirmation template, sent on a worker to the
// sender's bare address through the account the mail came to, and not filed.

#include "store/mail_records.h"
#include "store/store_window.h"

#include <functional>
#include <memory>
#include <string>

namespace zora {

class TIdMessage;

// The built-in reading-confirmation template, CR LF lines.
extern const char* const kDefaultReceiptTemplate;

// The options' template: UserFolder + "RCTemplate.dat" when it exists, else
// the built-in one.
std::string ReceiptTemplate();

enum class ReceiptAnswer { Yes, No, Cancel };

// Main thread, for a mail opened on purpose. The first request of
// ReceiptList naming the mail (its Id, the sender's bare address, subject
// and To) is decided: mode 1 Yes, 2 No, else `ask` (Yes/No/Cancel). Yes sends
// the receipt; Yes and No remove the request and save the list; Cancel keeps
// it for the next opening. Takes ReceiptListLock, never while asking.
// `sent` (may be empty) gets the send's error text on the main thread.
void AnswerReceiptRequest(const MessageRowFields& mail, const std::function<ReceiptAnswer()>& ask,
                          std::function<void(const std::string&)> sent = {});

// The receipt for the mail, built; null when no account sends it (none
// has the mail's To address, nor the one the template names). Any thread.
std::unique_ptr<TIdMessage> BuildReadReceipt(const TMailFile& received, TMailAccount& account);

// Builds and sends the receipt on a worker; a password the account does not
// keep is asked for through the request flags. `done` gets the error text
// (empty when sent, or "" too when no account sends it) on the main thread.
void SendReadReceipt(const TMailFile& received, std::function<void(const std::string&)> done);

} // namespace zora
