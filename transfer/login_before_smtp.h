#pragma once
// POP3 before SMTP: servers that take mail only from a client that has just
// logged in to its mailbox.

#include "store/mail_records.h"

namespace zora {

class PasswordPrompt;

// Logs in to the account's incoming POP3 or IMAP server with a client of its
// own, set up as a mail check sets it up, and signs off again. Silent on
// failure: the SMTP connection follows either way. The password as
// SmtpSendMessage gets it.
void LoginBeforeSmtp(const TMailAccount& account, PasswordPrompt* mainThreadPrompt = nullptr);

} // namespace zora
