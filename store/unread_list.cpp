#include "store/unread_list.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/loaded_files.h"
#include "core/locks.h"
#include "core/text_helpers.h"

#include <filesystem>
#include <unordered_map>
#include <vector>

namespace zora {

namespace {

constexpr const char* kUnreadFileName = "UnRead.dat";

std::string FileName() {
    return UserFolder + kUnreadFileName;
}

// The list holds marks the file does not; UnreadLock.
bool changedSinceSave = false;

// A line break inside a text would shift every later group of the file.
std::string AsLine(std::string text) {
    BlankControlChars(text);
    return text;
}

// The first line of the first group with these four lines, or -1.
long FindGroup(const std::string& subject, const std::string& from, const std::string& dateText,
               const std::string& id) {
    for (std::size_t g = 0; g + UnreadGroupLines <= UnreadList.Count(); g += UnreadGroupLines)
        if (UnreadList[g] == subject && UnreadList[g + 1] == from && UnreadList[g + 2] == dateText &&
            UnreadList[g + 3] == id)
            return static_cast<long>(g);
    return -1;
}

} // namespace

void LoadUnreadList() {
    LockGuard lock(UnreadLock);
    UnreadList.Clear();
    if (std::filesystem::exists(FileName())) UnreadList.LoadFromFile(FileName());
    changedSinceSave = false;
    MarkFileLoaded(kUnreadFileName);
}

void SaveUnreadList() {
    LockGuard lock(UnreadLock);
    LockGuard fileLock(DataFileLock);
    UnreadList.SaveToFile(FileName());
    changedSinceSave = false;
}

void SaveUnreadListWhenChanged() {
    LockGuard lock(UnreadLock);
    if (changedSinceSave && FileLoaded(kUnreadFileName)) SaveUnreadList();
}

bool FindUnread(const std::string& subject, const std::string& from, const std::string& dateText,
                const std::string& id, bool remove) {
    LockGuard lock(UnreadLock);
    return FindUnreadNoLock(subject, from, dateText, id, remove);
}

bool FindUnreadNoLock(const std::string& subject, const std::string& from, const std::string& dateText,
                      const std::string& id, bool remove) {
    if (!remove) return FindGroup(subject, from, dateText, id) >= 0;
    if (!RemoveUnreadMark(subject, from, dateText, id)) return false;
    SaveUnreadList();
    return true;
}

bool RemoveUnreadMark(const std::string& subject, const std::string& from, const std::string& dateText,
                      const std::string& id) {
    LockGuard lock(UnreadLock);
    const long g = FindGroup(subject, from, dateText, id);
    if (g < 0) return false;
    for (std::size_t k = 0; k < UnreadGroupLines; ++k)
        UnreadList.Delete(static_cast<std::size_t>(g));
    changedSinceSave = true;
    return true;
}

void RemoveUnreadMarks(const StringList& groups) {
    const auto key = [](const StringList& list, std::size_t g) {
        return list[g] + '\n' + list[g + 1] + '\n' + list[g + 2] + '\n' + list[g + 3];
    };
    std::unordered_map<std::string, int> drop;
    for (std::size_t g = 0; g + UnreadGroupLines <= groups.Count(); g += UnreadGroupLines)
        ++drop[key(groups, g)];
    LockGuard lock(UnreadLock);
    std::vector<std::string> kept;
    std::size_t g = 0;
    for (; g + UnreadGroupLines <= UnreadList.Count(); g += UnreadGroupLines) {
        const auto it = drop.find(key(UnreadList, g));
        if (it != drop.end() && it->second > 0) {
            --it->second;
            continue;
        }
        for (std::size_t k = 0; k < UnreadGroupLines; ++k)
            kept.push_back(UnreadList[g + k]);
    }
    for (; g < UnreadList.Count(); ++g)
        kept.push_back(UnreadList[g]);
    UnreadList.Lines() = std::move(kept);
    SaveUnreadList();
}

void AppendUnread(const TMailFile& mail) {
    LockGuard lock(UnreadLock);
    AppendUnreadMark(mail);
    SaveUnreadList();
}

void AppendUnreadMark(const TMailFile& mail) {
    LockGuard lock(UnreadLock);
    // After the last whole group, so an incomplete tail cannot shift it.
    std::size_t at = UnreadList.Count() / UnreadGroupLines * UnreadGroupLines;
    for (auto line : {mail.Subject, mail.From, FormatDayCount(mail.Date), mail.Id})
        UnreadList.Insert(at++, AsLine(std::move(line)));
    changedSinceSave = true;
}

} // namespace zora
