#pragma once
// Mail as the POP3 retrieval hands it over, for the filing tests.

#include "store/mail_records.h"

#include <string>
#include <vector>

namespace zora::test {

// The lines of a text cut at LF, a CR before the LF dropped.
std::vector<std::string> RetrievedLines(const std::string& text);
// Those lines, each ended by CR LF.
std::string Retrieved(const std::string& text);

// Account "Home", address "Me@Example.org", incoming folder "\Inbox\".
TMailAccount HomeAccount();

} // namespace zora::test
