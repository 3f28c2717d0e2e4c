#pragma once
// The filter rules' replies deferred for httpmail accounts (sending a mail
// of such an account defers the reply a rule asks for) until the end of the
// next httpmail check. An entry leaves the list only once its reply went
// out; one that fails stays for the next check. Any thread.

#include "store/mail_records.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zora {

// Appends one deferred reply.
void AddPendingReply(THMRecord entry);
std::size_t PendingReplyCount();

// Sends one reply (the filter rules' template reply): the empty text when
// it went out, else why not.
using TemplateReplySender = std::function<std::string(const THMRecord&)>;
// Main thread, before any check: the sender; none leaves every entry waiting.
void SetTemplateReplySender(TemplateReplySender sender);

// Sends every entry in list order, without holding the list's lock while it
// sends; each failure is logged with the entry's subject.
void SendPendingReplies(const std::function<void(const std::string&)>& log);

} // namespace zora
