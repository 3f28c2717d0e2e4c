/*
 * Reads the index records one by one and hands each live mail to the callback, which gets a
 * reference that is good only during that call.
 */
#include "mainwindow/stored_mail_walk.h"

#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

namespace zora {

void ForEachLiveMail(const std::function<void(const TMailFile& mail)>& visit) {
    for (const std::size_t first : MailHeadList.Records()) {
        TMailFile mail;
        try {
            ReadMailHeadRecord(mail, first);
        } catch (const StoreError&) {
            continue; // a damaged record is counted nowhere
        }
        if (!mail.Deleted) visit(mail);
    }
}

} // namespace zora
