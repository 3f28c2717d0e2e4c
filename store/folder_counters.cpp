#include "store/folder_counters.h"

#include "core/day_count.h"
#include "core/locks.h"
#include "store/account_folders.h"
#include "store/folder_settings.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/store_globals.h"
#include "store/unread_list.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace zora {

namespace {

namespace L = index_line;

// The unread groups by Id, so that a record whose Id no group has costs one
// look-up and nothing is decoded for it.
struct UnreadMark {
    const std::string* Subject;
    const std::string* From;
    const std::string* Date;
    std::size_t Group; // first line in the unread list
    bool Taken = false;
};

} // namespace

bool CountsAsNew(const std::string& folder, bool unread) {
    return unread || IsToSendFolder(folder) || FolderCountsAll(folder);
}

FolderCountResult CountFolderMails(const StringList& unread) {
    TextMap<std::vector<UnreadMark>> marks; // by encoded Id
    for (std::size_t g = 0; g + UnreadGroupLines <= unread.Count(); g += UnreadGroupLines)
        marks[EncodeStoreLine(unread[g + 3])].push_back({&unread[g], &unread[g + 1], &unread[g + 2], g});
    // A bit per hash, small enough to stay in the cache: most mails are read,
    // and their look-up in the large table of marks would wait for memory.
    std::vector<bool> maybeMarked(std::bit_ceil(marks.size() * 16 + 64));
    const std::size_t bitMask = maybeMarked.size() - 1;
    for (const auto& [id, list] : marks)
        maybeMarked[TextHash{}(id)&bitMask] = true;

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
        MailHeadList.FixedPartAt(r, lines); // a record the walk found has them
        const std::string_view line = lines[L::Folder];
        const std::string_view id = lines[L::Id];
        if (lines[L::Deleted] == tombstone) continue;
        bool isUnread = false;
        const auto it = maybeMarked[TextHash{}(id)&bitMask] ? marks.find(id) : marks.end();
        if (it != marks.end()) {
            const std::string subject = DecodeStoreLine(lines[L::Subject]);
            const std::string from = DecodeStoreLine(lines[L::From]);
            const std::string date = FormatDayCount(ParseIndexDate(DecodeStoreLine(lines[L::Date])));
            for (UnreadMark& mark : it->second) {
                if (mark.Taken || *mark.Subject != subject || *mark.From != from || *mark.Date != date)
                    continue;
                mark.Taken = isUnread = true;
                break;
            }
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

    std::vector<std::size_t> stale;
    for (const auto& [id, list] : marks)
        for (const UnreadMark& mark : list)
            if (!mark.Taken) stale.push_back(mark.Group);
    std::sort(stale.begin(), stale.end());
    for (const std::size_t g : stale)
        for (std::size_t k = 0; k < UnreadGroupLines; ++k)
            result.StaleUnread.Add(unread[g + k]);
    return result;
}

} // namespace zora
