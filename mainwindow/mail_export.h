#pragma once
// "Export eMails" > "eml": the stored messages of list rows as message files.

#include "store/store_window.h"

#include <string>
#include <vector>

namespace zora {

// The file of the n-th exported message: the chosen name as it was typed,
// then n and ".eml" ("mail" gives "mail0.eml", "mail.eml" "mail.eml0.eml").
std::string ExportFileName(const std::string& base, int n);

struct ExportResult {
    int Written = 0;
    std::vector<std::string> Failed; // files that could not be written, or mails that did not read
};

// Every stored mail that matches a row (Id, folder, date, sender, subject,
// first recipient), in row order, written un-stuffed, as it was received.
// Takes MailHeadLock.
ExportResult ExportRowsAsEml(const std::vector<MessageRowFields>& rows, const std::string& base);

} // namespace zora
