#pragma once
// The httpmail check files its mails on its own thread, one after another,
// with the steps of the save threads: it waits for each mail to be filed.

#include "maillib/message.h"
#include "store/mail_records.h"
#include "transfer/downloaded_record.h"

#include <string>

namespace zora {

class ChkMThread;

// Files the parsed message, stored as raw (dot-stuffed by the caller), into
// record (cleared by the caller; its ServerUid is kept). With httpMail the
// folder is the incoming folder's sub-folder named like the server folder
// folderName (created when new), the spam folder for a black-listed sender.
// Logs the mail, advances the progress bar between the steps and stops when
// the run is cancelled. A failure asks the store-failure question and logs
// the end of the account. Returns true when the mail was filed into a folder
// that allows new-mail messages; indexed, when given, tells whether the mail
// is in the index now.
bool StoreDownloadedMessage(ChkMThread& run, TIdMessage& message, std::string& raw,
                            const DownloadedTexts& texts, const TMailAccount& account, bool httpMail,
                            TMailFile& record, const std::string& folderName, bool seen,
                            bool* indexed = nullptr);

} // namespace zora
