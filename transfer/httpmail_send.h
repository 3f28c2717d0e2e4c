#pragma once
// Handing a mail to an httpmail (WebDAV) account's server. The lines are
// the envelope lines ("MAIL FROM: ...", "RCPT TO:...", an empty line)
// followed by the message; they go out as bytes, joined with CR LF after
// each, so 8-bit mail arrives as it was written.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

class PasswordPrompt;

// The empty text when the server took the mail (and, with saveInSent,
// filed it in its sent folder); else why not, with the server's status.
// mainThreadPrompt: as for SmtpSendMessage.
std::string HttpMailSend(const StringList& lines, const TMailAccount& account, bool saveInSent,
                         PasswordPrompt* mainThreadPrompt = nullptr);

} // namespace zora
