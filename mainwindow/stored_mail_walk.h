#pragma once
// A pass over the live records of the message index (tombstones and records
// that do not read are left out), for the counts and the address searches.
// The caller holds MailHeadLock.

#include "store/mail_records.h"

#include <functional>

namespace zora {

void ForEachLiveMail(const std::function<void(const TMailFile& mail)>& visit);

} // namespace zora
