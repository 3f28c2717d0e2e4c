/*
 * Defines the mail store's shared variables; the index starts out as not loaded.
 */
#include "store/store_globals.h"

namespace zora {

MailIndexList MailHeadList;
bool MailHeadLoaded = false;
std::atomic<bool> MailHeadSaved{true};
BodyFile MailFileStream;
bool DonationReminderDue = false;

} // namespace zora
