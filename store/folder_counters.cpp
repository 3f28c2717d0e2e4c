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
        bool AlwaysNew = false; // every mail counts as new there
    };
    TextMap<Folder> folders;
    const std::string tombstone = EncodeStoreLine("1");
    FixedPart lines;
    for (const std::size_t r : MailHeadList.Records()) {
        MailHeadList.FixedPartAt(r, lines, L::Deleted + 1); // a record the walk found has them
        const std::string_view line = lines[L::Folder];
        const std::string_view id = lines[L::Id];
        if (lines[L::Deleted] == tombstone) continue;
        bool isUnread = false;
        if (std::size_t m = unread.First(id); m != UnreadMarks::npos) {
            const std::string subject = DecodeStoreLine(lines[L::Subject]);
            const std::string from = DecodeStoreLine(lines[L::From]);
            const std::string date = FormatDayCount(ParseIndexDate(DecodeStoreLine(lines[L::Date])));
            for (; m != UnreadMarks::npos && !isUnread; m = unread.Next(m))
                if (!taken[m] && unread.LineOf(m, UnreadMarks::Subject) == subject &&
                    unread.LineOf(m, UnreadMarks::From) == from &&
                    unread.LineOf(m, UnreadMarks::DateText) == date)
                    taken[m] = isUnread = true;
        }
        auto folder = folders.find(line);
        if (folder == folders.end())
            folder = folders.emplace(std::string(line), Folder{{}, CountsAsNew(DecodeStoreLine(line), false)})
                         .first;
        ++folder->second.Counts.Total;
        if (isUnread || folder->second.AlwaysNew) ++folder->second.Counts.New;
    }

    FolderCountResult result;
    for (const auto& [line, folder] : folders)
        result.Folders[DecodeStoreLine(line)] = folder.Counts;

    for (std::size_t m = 0; m < unread.Count(); ++m)
        if (!taken[m])
            for (const auto line :
                 {UnreadMarks::Subject, UnreadMarks::From, UnreadMarks::DateText, UnreadMarks::Id})
                result.StaleUnread.Add(std::string(unread.LineOf(m, line)));
    return result;
}

} // namespace zora
