/*
 * Reads a folder whole into a cursor, then hands its entries out one at a time in name order.
 * FindFirstEntry fills and sorts the store and loads the first entry through FindNextEntry; both
 * listings loop until Finished is set. Entries added to a folder after its cursor is filled are
 * not seen.
 */
#include "core/file_listing.h"

#include <algorithm>

namespace zora {

namespace {

TSearchRec Describe(const std::filesystem::directory_entry& entry) {
    TSearchRec rec;
    rec.Name = entry.path().filename().string();
    std::error_code ec;
    rec.IsFolder = entry.is_directory(ec) && !entry.is_symlink(ec);
    rec.IsFile = entry.is_regular_file(ec);
    if (rec.IsFile) {
        // On failure file_size returns the largest unsigned value, which the cast would turn into
        // -1, so ec decides.
        const auto size = entry.file_size(ec);
        rec.Size = ec ? 0 : static_cast<std::int64_t>(size);
        rec.Time = entry.last_write_time(ec);
    }
    return rec;
}

// The folder name with one trailing "/" removed.
std::string WithoutTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

} // namespace

TDatei FindFirstEntry(const std::string& folder) {
    TDatei cursor;
    cursor.Path = folder;
    std::error_code ec;
    // An error from opening or stepping ends the loop through ec instead of throwing; entries read
    // before it are kept.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        cursor.Rest.push_back(Describe(*it));
    // Descending, so the next name is at the back, where FindNextEntry removes it without shifting
    // the others.
    std::sort(cursor.Rest.begin(), cursor.Rest.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name > b.Name; });
    FindNextEntry(cursor);
    return cursor;
}

void FindNextEntry(TDatei& cursor) {
    cursor.Finished = cursor.Rest.empty();
    if (cursor.Finished) {
        cursor.SearchRec = {};
        return;
    }
    cursor.SearchRec = std::move(cursor.Rest.back());
    cursor.Rest.pop_back();
}

StringList ListFilesRecursive(const std::string& folder) {
    StringList files;
    // Walking the folders in the order they are found lists each level before the next.
    std::vector<std::string> folders{WithoutTrailingSlash(folder)};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // A copy, since push_back below may reallocate folders and leave a reference dangling.
        const std::string parent = folders[i];
        for (TDatei cursor = FindFirstEntry(parent); !cursor.Finished; FindNextEntry(cursor)) {
            if (cursor.SearchRec.IsFolder) folders.push_back(parent + "/" + cursor.SearchRec.Name);
            if (cursor.SearchRec.IsFile) files.Add(parent + "/" + cursor.SearchRec.Name);
        }
    }
    return files;
}

StringList ListFileTitles(const std::string& folder) {
    StringList titles;
    for (TDatei cursor = FindFirstEntry(WithoutTrailingSlash(folder)); !cursor.Finished;
         FindNextEntry(cursor)) {
        if (!cursor.SearchRec.IsFile) continue;
        const std::string& name = cursor.SearchRec.Name;
        // Without a dot rfind gives npos, the largest value, so min picks the full length.
        titles.Add(name.substr(0, std::min(name.rfind('.'), name.size())));
    }
    return titles;
}

} // namespace zora
