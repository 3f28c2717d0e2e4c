#pragma once
// What writing to someone leaves behind: the recipient's address joins the
// collected addresses ("Address.dat") that the compose window completes
// from, and, when the TrustContactsAndRecipients setting is on, the trusted
// senders ("MList.dat"). A list that cannot be saved is written to the send
// log; the mail itself is not failed for it.

#include <string>

namespace zora {

// Any thread: the recipient's text as written joins the collected addresses.
void CollectRecipientAddress(const std::string& recipient);

// Main thread: the recipient's bare address joins the trusted senders unless
// it is the sender's own or the setting is off.
void TrustRecipient(const std::string& recipient, const std::string& senderAddress);

} // namespace zora
