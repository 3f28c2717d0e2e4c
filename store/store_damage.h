#pragma once
// What the login finds damaged in the store just loaded: index lines that
// form no record, records whose lines do not read, and records whose text
// lies beyond the end of "Mail.dat" (a body file cut short, emptied or lost).
// Nothing is repaired or rewritten here; the damaged lines stay as they are.

#include <functional>
#include <string>

namespace zora {

// With the index loaded and "Mail.dat" open: reserves in the body file every
// byte that a record names, so that no new text is written where an indexed
// mail lies, and returns the report for the user, naming the files, the
// records and what is wrong with them; empty when nothing is damaged.
// `bodyFileWasMissing`: "Mail.dat" had to be created. Takes MailHeadLock and
// MailFileLock.
std::string CheckLoadedStore(bool bodyFileWasMissing);

} // namespace zora

namespace zora {

// The damage check of the login and of the options dialog's command.
struct StoreCheckUi {
    std::function<void(const std::string&)> Inform;
    std::function<bool(const std::string&)> Ask; // yes or no
};

// With the index loaded and "Mail.dat" open: 1 when sound. When damaged:
// the data files are copied into "BackupChk" (the user is told first), and
// on the user's yes the store is repaired, every record that reads kept;
// the user is told how many records were kept and dropped. -1 then.
int CheckMailFile(const StoreCheckUi& ui);

// The user's repair and optimisation: the store rewritten, records that do
// not read dropped after the data files were copied into "BackupChk"; the
// user is told the counts, or why the store stayed as it was.
void OptimizeStoreAndReport(const StoreCheckUi& ui);

struct RewriteReport;
// Message 7 with the counts of a repair.
std::string RepairReportText(const RewriteReport& report);

} // namespace zora
