#pragma once
// An empty, loaded message index in a profile folder of its own, and mails
// to put into it.

#include "store/mail_records.h"
#include "tests/support/temp_dir.h"

#include <string>

namespace zora::test {

// Points UserFolder at `profile`, empties the index and the unread,
// server-deletion and hand-over lists, and allows adding.
void StartEmptyIndex(const TempDir& profile);

// A read mail of the folder with an Id of its own derived from the subject.
TMailFile ListMail(const std::string& subject, double date, const std::string& folder = "\\Inbox\\");

} // namespace zora::test
