#pragma once
// The mail store's process-wide state.

#include "store/body_file.h"
#include "store/mail_index_list.h"

#include <atomic>

namespace zora {

// The message index of the open profile. Guarded by MailHeadLock.
extern MailIndexList MailHeadList;

// True once MailHeadList holds what "MailHead.dat" holds (or the profile has
// no index yet). Saving and adding are refused while it is false, so a failed
// load can never replace a good index with an empty one. Guarded by
// MailHeadLock.
extern bool MailHeadLoaded;

// False while "MailHead.dat" is being replaced; the main window does not
// close meanwhile.
extern std::atomic<bool> MailHeadSaved;

// "Mail.dat", open from the profile loading to the logout. Every read holds
// MailFileLock, and every append while it claims its room.
extern BodyFile MailFileStream;
// Set by the run counter at start-up; the donation dialog reads it. Main thread.
extern bool DonationReminderDue;

} // namespace zora
