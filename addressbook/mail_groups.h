#pragma once
// Mail groups: named To, CC and BCC address texts that a compose window takes
// in one step. "Groups.lst" holds four lines a group: the name as UTF-8, then
// the three address texts in the ANSI code page. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

// Every text UTF-8 in memory.
struct MailGroup {
    std::string Name;
    std::string To;
    std::string Cc;
    std::string Bcc;
    bool operator==(const MailGroup&) const = default;
};

// The groups of the profile in list order, as the group list shows them.
extern std::vector<MailGroup> MailGroupList;

struct ParsedGroups {
    std::vector<MailGroup> Groups;
    std::size_t LeftOverLines = 0; // after the last whole group
};

// The groups of a file's text: whole groups only.
ParsedGroups ParseGroupsText(std::string_view text);
// The file's text of the groups. A line break inside a field becomes a
// blank, so every group keeps its four lines.
std::string GroupsText(const std::vector<MailGroup>& groups);

// LoadGroups: MailGroupList from UserFolder + "Groups.lst" (empty when the
// file is missing). Returns the lines after the last whole group, which are
// not taken. Throws FileError when the file cannot be read.
std::size_t LoadGroups();
// MailGroupList written to "Groups.lst" by a safe save. Throws FileError.
void SaveGroups();

} // namespace zora
