#include "transfer/httpmail_send.h"

namespace zora {

std::string HttpMailSend(const StringList&, const TMailAccount& account, bool) {
    return "sending through httpmail is not available yet for the account \"" + account.Name + "\"";
}

} // namespace zora
