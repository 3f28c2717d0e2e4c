#pragma once
// Copies of the profile's data files: on the schedule of "Backup.ini" at
// start-up, on the user's command and before the damage check repairs the
// store. Every file is written beside its target and renamed over it, so a
// backup cut short leaves whole files; what could not be copied is named.

#include <functional>
#include <string>
#include <vector>

namespace zora {

// "Backup.ini": 0 none, 1 at each start, 2 daily, 3 weekly, 4 monthly.
struct BackupSettings {
    int Mode = 0;
    bool SeparateFolders = false;
    long LastDay = 0; // day count of the last automatic backup
};

// The settings in `folder` + "Backup.ini"; the defaults when it is missing.
BackupSettings LoadBackupSettings(const std::string& folder);
// Writes the four lines; the last backup's day becomes 0, so the next start
// backs up whenever a schedule is set. Throws FileError.
void SaveBackupSettings(const std::string& folder, int mode, int second, bool separateFolders);

// Whether the schedule asks for a backup at `now` (a day count): the
// distance to the stored day counts both ways.
bool BackupIsDue(const BackupSettings& settings, double now);

// UserFolder + "year_month_day__hour_minute_second" of `now`, with "_2",
// "_3"... appended when that folder exists already.
std::string DateTimeBackupFolder(double now);

// What the main window does around a backup; empty hooks do nothing.
struct BackupHooks {
    std::function<bool()> TransferRunning;           // a mail check or send runs
    std::function<bool()> PauseAutoCheck;            // stops the timer; whether it ran
    std::function<void(bool wasOn)> ResumeAutoCheck; // back as it was
};
extern BackupHooks BackupWindow;

struct BackupResult {
    bool Refused = false;               // a check or send runs (message 34)
    std::vector<std::string> NotCopied; // each with its reason
    bool Done() const { return !Refused && NotCopied.empty(); }
    // The text for the user when not done; empty otherwise.
    std::string Failure() const;
};

// Copies the data files that exist, then the index and the body file as the
// session holds them, into `target` (created when missing). Takes
// MailHeadLock and MailFileLock.
BackupResult CopyDataFiles(std::string target, bool checkBusy);

// The scheduled backup at start-up; nothing when none is due. Stores the day
// only when every file was copied. False when a due backup failed.
bool RunBackup(const std::string& folder, double now, std::string& failure);

} // namespace zora
