/*
 * Files a composed mail in the account's drafts or to-send folder and answers with an error text
 * that is empty on success. StoreComposedMail looks up the account and has the message and its
 * record built. ComposedCopyText then writes each copy's text, and FileComposedCopy stores,
 * indexes and counts it. A draft is one copy, while SplitRecipients sets the number of to-send
 * copies. The sending code uses the same three helpers for its sent copies.
 */
#include "transfer/composed_mail_store.h"

#include "core/language_texts.h"
#include "maillib/message.h"
#include "store/folder_counters.h"
#include "store/folder_tree.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "transfer/account_list.h"
#include "transfer/recipient_lists.h"

#include <sstream>
#include <vector>

namespace zora {

namespace {
constexpr std::size_t kChooseAccountText = 3;
} // namespace

// The flag must be down again on either way out, so a throw while writing does not leave the
// message in its file form for whoever writes it next.
std::string ComposedCopyText(TIdMessage& message) {
    message.SavingToFile = true;
    std::ostringstream text;
    try {
        message.SaveToStream(text);
    } catch (...) {
        message.SavingToFile = false;
        throw;
    }
    message.SavingToFile = false;
    return std::move(text).str();
}

void FileComposedCopy(TMailFile& record, TIdMessage& message, const std::string& text) {
    StoreMessage(record, message, text);
    AddMailRecord(record, true);
    UpdateFolderCaption(record.Folder, +1, CountsAsNew(record.Folder, false), true);
}

StringList SplitRecipients(const std::string& toText) {
    StringList list;
    std::size_t at = 0;
    // "a@x; b@y;" is read from 0, 4 and 9; the last pass finds an empty item and drops it. At the
    // end of the text `at` becomes size + 1, which ends the loop.
    while (at <= toText.size()) {
        std::size_t end = toText.find(';', at);
        if (end == std::string::npos) end = toText.size();
        std::string item = toText.substr(at, end - at);
        // For an item of blanks the search gives npos and the erase empties it. Blanks after an
        // address stay.
        item.erase(0, item.find_first_not_of(" \t"));
        if (!item.empty()) list.Add(item);
        at = end + 1;
    }
    return list;
}

std::string StoreComposedMail(ComposedMail& composed, StoreTarget target) {
    TMailAccount account;
    GetAccountByName(composed.AccountName, account);
    if (account.Name == NoAccountName) return MessageTexts[kChooseAccountText];
    std::unique_ptr<TIdMessage> message;
    TMailFile record;
    std::string error = BuildOutgoingMessage(composed.Mail, account, message, record);
    if (!error.empty()) return error;
    try {
        if (target == StoreTarget::Draft) {
            record.Folder = account.DraftsFolder;
            FileComposedCopy(record, *message, ComposedCopyText(*message));
        } else {
            record.Folder = account.ToSendFolder;
            StringList recipients = SplitRecipients(composed.Mail.ToText);
            // Without a To address the mail is still filed, as one copy with an empty To.
            if (recipients.Empty()) recipients.Add("");
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < recipients.Count(); ++i) {
                message->Recipients.SetEMailAddresses(recipients[i]);
                if (i == 1) { // CC and BCC go out with the first copy only
                    message->CCList.Clear();
                    message->BccList.Clear();
                }
                texts.push_back(ComposedCopyText(*message));
            }
            for (std::size_t i = 0; i < recipients.Count(); ++i) {
                TMailFile copy = record;
                copy.ToAddress = recipients[i];
                // Keeps the record in step with its text, which lost the CC list from the second
                // copy on.
                if (i > 0) copy.Cc.clear();
                message->Recipients.SetEMailAddresses(recipients[i]);
                FileComposedCopy(copy, *message, texts[i]);
            }
        }
        // Comes after the filing, so an exception there leaves the source mail in place.
        if (composed.SendAgain && !composed.SourceMail.Id.empty()) DeleteStoredMail(composed.SourceMail);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Split afresh, so the empty entry added for a mail without To is not collected.
    for (const std::string& recipient : SplitRecipients(composed.Mail.ToText)) {
        CollectRecipientAddress(recipient);
        TrustRecipient(recipient, account.Address);
    }
    return {};
}

} // namespace zora
