/*
 * Fills the four slots of the table that CheckSteps() returns with the functions that check an
 * account over POP3, IMAP and HTTPMail.
 */
#include "transfer/account_checks.h"

#include "transfer/check_run.h"
#include "transfer/httpmail_check.h"
#include "transfer/imap_check.h"
#include "transfer/pop3_check.h"

namespace zora {

void RegisterAccountChecks() {
    CheckSteps().Pop3 = CheckPop3Account;
    CheckSteps().ImapHeadersFirst = CheckImapAccountHeaders;
    CheckSteps().ImapSync = CheckImapAccount;
    CheckSteps().HttpMail = HttpMailCheckAccount;
}

} // namespace zora
