#pragma once
// Handing a mail to an httpmail (WebDAV) account's server. The lines are
// the envelope lines ("MAIL FROM: ...", "RCPT TO:...", an empty line)
// followed by the message.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

// The empty text when the server took the mail (and, with saveInSent,
// filed it in its sent folder); else why not. There is no httpmail client
// yet, so every call fails saying so.
std::string HttpMailSend(const StringList& lines, const TMailAccount& account, bool saveInSent);

} // namespace zora
