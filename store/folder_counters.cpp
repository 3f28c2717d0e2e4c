#include "store/folder_counters.h"

#include "core/day_count.h"
#include "core/locks.h"
#include "store/account_folders.h"
#include "store/folder_settings.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "store/unread_marks.h"

#include <vector>

namespace zora {

namespace {
namespace L = index_line;
} // namespace

bool CountsAsNew(const std::string& folder, bool unread) {
    return unread || IsToSendFolder(folder) || FolderCountsAll(folder);
}

FolderCountResult CountFolderMails(const UnreadMarks& unread) {
    std::vector<bool> taken(unread.Count()); // each mark by one mail only

    // By the folder line as stored (the scrambling maps texts one to one), so
    // a folder is decoded and its rule asked once, not once a mail.
    struct Folder {
        FolderCounts Counts;
        bool Seen = false;
        bool AlwaysNew = false; // every mail counts as new there
    };
    const std::vector<std::string>& folderLines = MailHeadList.FolderLines();
    std::vector<Folder> folders(folderLines.size());
    FixedPart lines;
    std::string subject, from, date; // decoded here, their room used again
    const auto decode = [](std::string& out, std::string_view line) {
        out.assign(line);
        DecodeStoreLineInPlace(out.data(), out.size());
    };
    // The walk's notes tell folder and tombstone; only a record whose Id an
    // unread mark may have is read.
    MailHeadList.ForEachRecordNote([&](const MailIndexList::RecordNote& note) {
        if (note.tombstone) return;
        bool isUnread = false;
        if (unread.MayHold(note.idHash)) {
            MailHeadList.FixedPartAt(note.first, lines, L::Id + 1);
            if (std::size_t m = unread.First(lines[L::Id]); m != UnreadMarks::npos) {
                decode(subject, lines[L::Subject]);
                decode(from, lines[L::From]);
                decode(date, lines[L::Date]);
                // The marks hold the date as FormatDayCount writes it; the
                // date line mostly is written so already.
                const double value = ParseIndexDate(date);
                std::string formatted;
                const auto sameDate = [&](std::string_view marked) {
                    if (marked == date && WrittenAsDayCount(date)) return true;
                    if (formatted.empty()) formatted = FormatDayCount(value);
                    return marked == formatted;
                };
                for (; m != UnreadMarks::npos && !isUnread; m = unread.Next(m))
                    if (!taken[m] && unread.LineOf(m, UnreadMarks::Subject) == subject &&
                        unread.LineOf(m, UnreadMarks::From) == from &&
                        sameDate(unread.LineOf(m, UnreadMarks::DateText)))
                        taken[m] = isUnread = true;
            }
        }
        Folder& folder = folders[note.folder];
        if (!folder.Seen) {
            folder.Seen = true;
            folder.AlwaysNew = CountsAsNew(DecodeStoreLine(folderLines[note.folder]), false);
        }
        ++folder.Counts.Total;
        if (isUnread || folder.AlwaysNew) ++folder.Counts.New;
    });

    FolderCountResult result;
    for (std::size_t f = 0; f < folders.size(); ++f)
        if (folders[f].Seen) result.Folders[DecodeStoreLine(folderLines[f])] = folders[f].Counts;

    for (std::size_t m = 0; m < unread.Count(); ++m)
        if (!taken[m])
            for (const auto line :
                 {UnreadMarks::Subject, UnreadMarks::From, UnreadMarks::DateText, UnreadMarks::Id})
                result.StaleUnread.Add(std::string(unread.LineOf(m, line)));
    return result;
}

} // namespace zora
