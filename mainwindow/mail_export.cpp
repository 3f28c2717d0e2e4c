#include "mainwindow/mail_export.h"

#include "core/locks.h"
#include "mainwindow/stored_mail_walk.h"
#include "store/index_lines.h"
#include "store/store_errors.h"
#include "store/stored_message.h"

#include <fstream>

namespace zora {

std::string ExportFileName(const std::string& base, int n) {
    return base + std::to_string(n) + ".eml";
}

ExportResult ExportRowsAsEml(const std::vector<MessageRowFields>& rows, const std::string& base) {
    ExportResult result;
    LockGuard lock(MailHeadLock);
    for (const MessageRowFields& row : rows) {
        double date = 0;
        if (!TryParseIndexDate(row.DateText, date)) continue;
        ForEachLiveMail([&](const TMailFile& mail) {
            if (mail.Id != row.Id || mail.Folder != row.Folder || mail.Date != date ||
                mail.From != row.From || mail.Subject != row.Subject || mail.ToAddress != row.ToAddress)
                return;
            const std::string name = ExportFileName(base, result.Written);
            try {
                const std::string text = StoredMailAsEml(mail);
                std::ofstream out(name, std::ios::binary | std::ios::trunc);
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                out.close();
                if (!out) {
                    result.Failed.push_back(name);
                    return;
                }
            } catch (const StoreError&) {
                result.Failed.push_back(mail.Subject);
                return;
            }
            ++result.Written;
        });
    }
    return result;
}

} // namespace zora
