#include "transfer/account_checks.h"

#include "transfer/check_run.h"
#include "transfer/pop3_check.h"

namespace zora {

void RegisterAccountChecks() {
    CheckSteps().Pop3 = CheckPop3Account;
}

} // namespace zora
