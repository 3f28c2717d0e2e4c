/*
 * Adds a mail's recipient to the collected and the trusted addresses, turning a failure to save
 * into a line of the send log so that it does not reach the caller.
 */
#include "transfer/recipient_lists.h"

#include "addressbook/address_file.h"
#include "core/address_helpers.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "transfer/send_jobs.h"

#include <exception>

namespace zora {

void CollectRecipientAddress(const std::string& recipient) {
    try {
        CollectAddress(recipient);
    } catch (const std::exception& e) {
        LogSendLine("The collected addresses could not be saved: " + std::string(e.what()));
    }
}

void TrustRecipient(const std::string& recipient, const std::string& senderAddress) {
    if (!CurrentSettings()->TrustContactsAndRecipients) return;
    // Both sides are reduced to the address first, so a differing display name does not make the
    // sender's own address look foreign.
    if (ExtractAddress(recipient) == ExtractAddress(senderAddress)) return;
    try {
        AddTrustedAddress(recipient);
    } catch (const std::exception& e) {
        LogSendLine("The trusted addresses could not be saved: " + std::string(e.what()));
    }
}

} // namespace zora
