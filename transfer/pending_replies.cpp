/*
 * Keeps deferred replies in memory and sends them through a sender set from outside.
 * SendPendingReplies works on a copy of the list and takes the mutex again only to remove a reply
 * that went out, so other threads can add entries meanwhile.
 */
#include "transfer/pending_replies.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zora {

namespace {

struct Entry {
    unsigned long long Number; // tells an entry from its copies
    THMRecord Reply;
};

std::mutex listMutex;
std::vector<Entry> entries;
unsigned long long lastNumber = 0;
TemplateReplySender replySender;

} // namespace

void AddPendingReply(THMRecord entry) {
    const std::lock_guard guard(listMutex);
    entries.push_back({++lastNumber, std::move(entry)});
}

std::size_t PendingReplyCount() {
    const std::lock_guard guard(listMutex);
    return entries.size();
}

void SetTemplateReplySender(TemplateReplySender sender) {
    const std::lock_guard guard(listMutex);
    replySender = std::move(sender);
}

void SendPendingReplies(const std::function<void(const std::string&)>& log) {
    std::vector<Entry> waiting;
    TemplateReplySender sender;
    {
        const std::lock_guard guard(listMutex);
        // Replies added from here on wait for the next call.
        waiting = entries;
        sender = replySender;
    }
    if (!sender) return;
    for (const Entry& entry : waiting) {
        std::string failure;
        try {
            failure = sender(entry.Reply);
        } catch (const std::exception& e) {
            // An exception counts as a failure of this reply alone; the loop goes on with the
            // next.
            failure = e.what();
        }
        if (!failure.empty()) {
            log("The reply to \"" + entry.Reply.Mail.Subject + "\" was not sent: " + failure);
            continue;
        }
        const std::lock_guard guard(listMutex);
        // Found by number, since positions may have changed while the lock was free and two
        // replies can have equal content.
        std::erase_if(entries, [&entry](const Entry& e) { return e.Number == entry.Number; });
    }
}

} // namespace zora
