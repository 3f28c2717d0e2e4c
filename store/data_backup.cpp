/*
 * Copies the profile's data files, the mail bodies and the message index into a backup folder, on
 * a schedule kept in Backup.ini or by a direct call. RunBackup loads the schedule, asks
 * BackupIsDue, picks the target and calls CopyDataFiles, then stamps the day only after success.
 * CopyDataFiles notes a file that fails in its result and goes on with the next. It takes
 * MailHeadLock before MailFileLock.
 */
#include "store/data_backup.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/message_tables.h"
#include "core/string_list.h"
#include "store/store_globals.h"

#include <cmath>
#include <filesystem>

namespace zora {

// Each hook is tested before it is called, so a backup also runs with none set.
BackupHooks BackupWindow;

namespace {

namespace fs = std::filesystem;

constexpr const char* DataFiles[] = {
    "Contact.dat",     "Address.dat",       "Groups.lst",          "Template.dat",      "SpamList.dat",
    "UnRead.dat",      "Actions.dat",       "FolderState.dat",     "MList.dat",         "proxy.ini",
    "NewTemplate.dat", "ReplyTemplate.dat", "ForwardTemplate.dat", "PrintTemplate.dat", "nfeed.ini",
    "DoNotZip.dat",    "Setup.ini",         "SpamWords.dat",       "Warn.dat",          "FolderSettings.dat",
    "MailAccount.dat", "RSSList.dat",       "Calendar.dat",        "RCTemplate.dat",    "RunCounter.dat",
    "Bayes.dat"};

constexpr double MonthDays = 30.4375;
constexpr std::size_t BodyCopyPiece = 1 << 20;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The body file as it is open, in pieces, into a safe save.
void CopyOpenBodyFile(const std::string& target) {
    // The size is read once, so growth during the copy is not followed. A body file of 2.5 MiB
    // goes out in pieces of 1, 1 and 0.5 MiB, so it is never held in memory whole.
    SafeSave(target, [](const PieceSink& put) {
        if (!MailFileStream.IsOpen()) return;
        const std::int64_t size = MailFileStream.Size();
        std::string piece;
        for (std::int64_t pos = 0; pos < size;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - pos, BodyCopyPiece));
            piece.resize(n);
            MailFileStream.ReadAt(pos, piece.data(), n);
            put(piece);
            pos += static_cast<std::int64_t>(n);
        }
    });
}

// The stopped automatic check starts again only when it ran before.
struct PausedCheck {
    PausedCheck() : wasOn(BackupWindow.PauseAutoCheck && BackupWindow.PauseAutoCheck()) {}
    // Runs on every way out of CopyDataFiles, a refusal included.
    ~PausedCheck() {
        if (BackupWindow.ResumeAutoCheck) BackupWindow.ResumeAutoCheck(wasOn);
    }
    bool wasOn;
};

} // namespace

BackupSettings LoadBackupSettings(const std::string& folder) {
    BackupSettings settings;
    const std::string path = WithSlash(folder) + "Backup.ini";
    if (!fs::exists(path)) return settings;
    StringList lines;
    lines.LoadFromFile(path);
    // Lines past the end count as 0, so a short file still loads.
    const auto number = [&lines](std::size_t k) -> long {
        try {
            return k < lines.Count() ? std::stol(lines[k]) : 0;
        } catch (const std::exception&) {
            return 0; // a damaged line counts as no schedule and no day
        }
    };
    settings.Mode = static_cast<int>(number(0));
    // Only the exact text "True" turns this on. The line before it, the `second` of
    // SaveBackupSettings, is not read here.
    settings.SeparateFolders = lines.Count() > 2 && lines[2] == "True";
    settings.LastDay = number(3);
    return settings;
}

void SaveBackupSettings(const std::string& folder, int mode, int second, bool separateFolders) {
    StringList lines;
    lines.Add(std::to_string(mode));
    lines.Add(std::to_string(second));
    lines.Add(separateFolders ? "True" : "False");
    // With day 0 the distance is the present day count itself, so a newly saved schedule is due at
    // once.
    lines.Add("0");
    lines.SaveToFile(WithSlash(folder) + "Backup.ini");
}

bool BackupIsDue(const BackupSettings& settings, double now) {
    // The absolute distance also makes a backup due after the clock was set far enough back.
    // LastDay is a whole day: a run at 45000.9 stores 45000, so mode 2 is due again at 45001.0.
    const double distance = std::fabs(now - static_cast<double>(settings.LastDay));
    switch (settings.Mode) {
    case 1:
        return true;
    case 2:
        return distance >= 1;
    case 3:
        return distance >= 7;
    case 4:
        return distance >= MonthDays;
    default:
        return false;
    }
}

std::string DateTimeBackupFolder(double now) {
    const CalendarTime t = DecodeDayCount(now);
    const std::string base = UserFolder + std::to_string(t.Year) + "_" + std::to_string(t.Month) + "_" +
                             std::to_string(t.Day) + "__" + std::to_string(t.Hour) + "_" +
                             std::to_string(t.Minute) + "_" + std::to_string(t.Second);
    std::string folder = base;
    // A second backup within the same second gets the suffix _2. The name is only chosen here;
    // CopyDataFiles makes the folder.
    for (int n = 2; fs::exists(folder); ++n)
        folder = base + "_" + std::to_string(n);
    return folder;
}

std::string BackupResult::Failure() const {
    if (Refused) return MessageTexts[34];
    if (NotCopied.empty()) return {};
    std::string text = "The backup is incomplete. These files were not copied:";
    for (const auto& item : NotCopied)
        text += "\n- " + item;
    return text;
}

BackupResult CopyDataFiles(std::string target, bool checkBusy) {
    BackupResult result;
    target = WithSlash(target);
    // Declared before the lock, so it is destroyed after it and the check resumes once
    // MailHeadLock is released.
    PausedCheck paused;
    if (checkBusy && BackupWindow.TransferRunning && BackupWindow.TransferRunning()) {
        result.Refused = true;
        return result;
    }
    std::error_code ec;
    // Made before the comparison with the profile folder, which needs an existing folder to
    // compare.
    fs::create_directories(target, ec);
    if (ec) {
        result.NotCopied.push_back("every file: the folder \"" + target + "\" cannot be made (" +
                                   ec.message() + ")");
        return result;
    }
    // Copied over themselves, "Mail.dat" and the index would be replaced
    // under the open store, and mail filed afterwards lost.
    if (fs::equivalent(target, UserFolder, ec)) {
        result.NotCopied.push_back("every file: \"" + target + "\" is the profile folder itself");
        return result;
    }
    LockGuard lock(MailHeadLock);
    for (const char* name : DataFiles) {
        const std::string source = UserFolder + name;
        // A source that does not exist is passed over without an entry in NotCopied.
        if (fs::exists(source) && !CopyFileBlockwise(source, target + name))
            result.NotCopied.push_back(std::string(name) + ": it cannot be read or written");
    }
    // The body file before the index: a saved index names only text that is there.
    const auto copy = [&result](const char* name, const std::function<void()>& write) {
        try {
            write();
        } catch (const std::exception& e) {
            result.NotCopied.push_back(std::string(name) + ": " + e.what());
        }
    };
    copy("Mail.dat", [&] {
        // Held for the whole copy, so AppendToMailStore waits to claim new room; writes into room
        // claimed earlier can still go on.
        LockGuard fileLock(MailFileLock);
        CopyOpenBodyFile(target + "Mail.dat");
    });
    if (MailHeadLoaded)
        copy("MailHead.dat", [&] {
            SafeSave(target + "MailHead.dat", [](const PieceSink& put) { MailHeadList.WriteText(put); });
        });
    else
        result.NotCopied.push_back("MailHead.dat: the message index is not open");
    return result;
}

bool RunBackup(const std::string& folder, double now, std::string& failure) {
    const std::string path = WithSlash(folder) + "Backup.ini";
    if (!fs::exists(path)) return true;
    const BackupSettings settings = LoadBackupSettings(folder);
    if (!BackupIsDue(settings, now)) return true;
    const std::string target = settings.SeparateFolders ? DateTimeBackupFolder(now) : UserFolder + "Backup";
    // Without the busy check, a running transfer does not refuse a scheduled backup.
    const BackupResult result = CopyDataFiles(target, false);
    if (!result.Done()) {
        failure = result.Failure();
        return false;
    }
    StringList lines;
    lines.LoadFromFile(path);
    // A file with fewer than four lines is padded so that lines[3] exists; the other lines keep
    // their text.
    while (lines.Count() < 4)
        lines.Add("");
    // A failed backup has returned before this and left the old day, so the next call tries again.
    lines[3] = std::to_string(static_cast<long>(std::floor(now)));
    lines.SaveToFile(path);
    return true;
}

} // namespace zora
