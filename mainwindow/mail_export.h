#pragma once
// "Export eMails" > "eml" and "html": the stored messages of list rows as
// message files or as pages.

#include "store/store_window.h"

#include <string>
#include <vector>

namespace zora {

class AttachmentSaveReport;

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

// The same mails as pages: the n-th matching mail (from 0) goes to the
// chosen name, n and ".html" (a chosen name ending in ".html" loses it
// first); an HTML mail as it is shown, a plain one made a page. A name that
// is taken is never overwritten: that mail is reported in Failed. Writes the
// display files "temp/Export.html" and "Mail.rtf" on the way. Takes
// MailHeadLock only while it finds the mails.
ExportResult ExportRowsAsHtml(const std::vector<MessageRowFields>& rows, const std::string& base,
                              AttachmentSaveReport& report);

} // namespace zora
