/*
 * Resets the global mail index and its companion lists over a test's own profile folder, and
 * builds records whose texts derive from one subject.
 */
#include "tests/mainwindow/list_fixture.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "store/store_globals.h"

namespace zora::test {

void StartEmptyIndex(const TempDir& profile) {
    UserFolder = profile.path() + "/";
    LoginPassword.clear();
    {
        // The block releases MailHeadLock before UnreadLock is taken, so the locks are not nested
        // here.
        LockGuard lock(MailHeadLock);
        MailHeadList.Clear();
        MailHeadLoaded = true;
    }
    {
        LockGuard lock(UnreadLock);
        UnreadList.Clear();
        ServerDelList.Clear();
    }
    LockGuard lock(ListRowsLock);
    PendingListRows.Clear();
}

TMailFile ListMail(const std::string& subject, double date, const std::string& folder) {
    TMailFile m;
    m.Subject = subject;
    m.From = subject + "@from";
    m.ToAddress = subject + "@to";
    m.Date = date;
    m.Id = "1-<" + subject + ">";
    m.Folder = folder;
    m.FullBlocks = 3;
    return m;
}

} // namespace zora::test
