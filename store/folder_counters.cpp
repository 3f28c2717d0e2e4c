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
    // The walk's notes tell folder and tombstone, and which records an unread
    // mark may be for: only those are read, the next ones fetched meanwhile.
    struct Candidate {
        std::size_t first;
        std::uint32_t folder;
        std::uint32_t idHash;
    };
    std::vector<Candidate> candidates;
    MailHeadList.ForEachRecordNote([&](const MailIndexList::RecordNote& note) {
        if (note.tombstone) return;
        Folder& folder = folders[note.folder];
        if (!folder.Seen) {
            folder.Seen = true;
            folder.AlwaysNew = CountsAsNew(DecodeStoreLine(folderLines[note.folder]), false);
        }
        ++folder.Counts.Total;
        if (folder.AlwaysNew) ++folder.Counts.New;
        if (unread.MayHold(note.idHash)) candidates.push_back({note.first, note.folder, note.idHash});
    });
    constexpr std::size_t Ahead = 8;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (c + Ahead < candidates.size()) {
            MailHeadList.Prefetch(candidates[c + Ahead].first);
            unread.Prefetch(candidates[c + Ahead].idHash);
        }
        MailHeadList.FixedPartAt(candidates[c].first, lines, L::Id + 1);
        std::size_t m = unread.First(lines[L::Id]);
        if (m == UnreadMarks::npos) continue;
        decode(subject, lines[L::Subject]);
        decode(from, lines[L::From]);
        decode(date, lines[L::Date]);
        // The marks hold the date as FormatDayCount writes it; the date line
        // mostly is written so already.
        const double value = ParseIndexDate(date);
        std::string formatted;
        const auto sameDate = [&](std::string_view marked) {
            if (marked == date && WrittenAsDayCount(date)) return true;
            if (formatted.empty()) formatted = FormatDayCount(value);
            return marked == formatted;
        };
        for (; m != UnreadMarks::npos; m = unread.Next(m))
            if (!taken[m] && unread.LineOf(m, UnreadMarks::Subject) == subject &&
                unread.LineOf(m, UnreadMarks::From) == from &&
                sameDate(unread.LineOf(m, UnreadMarks::DateText))) {
                taken[m] = true;
                Folder& folder = folders[candidates[c].folder];
                if (!folder.AlwaysNew) ++folder.Counts.New;
                break;
            }
    }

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
