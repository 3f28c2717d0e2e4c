#pragma once
// The httpmail (WebDAV) check of one account within a check run: the
// server's folders are walked (not its sent, deleted-items and send
// folders), each message the index does not know is downloaded and filed at
// once on the check thread, and the messages queued for removal are moved
// into the server's deleted-items folder once the index holding every mail
// filed is on the disk. A message is known by its address on the server
// (kept as its server id) before it is fetched, and by its sender,
// Message-ID and date after. At the end the deferred filter replies go out.

#include "maillib/message.h"
#include "store/mail_records.h"
#include "transfer/downloaded_record.h"

#include <string>

namespace zora {

class ChkMThread;

// Check thread: checks CurrentCheckAccount; returns how many mails were
// filed into folders that announce new mail. A failure ends the account
// with "Couldn't check " and its name in the log, and CheckFailed set.
int HttpMailCheckAccount(ChkMThread& run);

// Files one downloaded message (raw dot-stuffed, message parsed from it)
// under its address on the server; true as StoreDownloadedMessage.
// indexed tells whether it is in the index now.
bool HttpMailStoreMessage(ChkMThread& run, std::string& raw, TIdMessage& message,
                          const DownloadedTexts& texts, const std::string& folderName,
                          const TMailAccount& account, const std::string& href, bool& indexed);

} // namespace zora
