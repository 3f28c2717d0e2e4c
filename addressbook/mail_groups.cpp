/*
 * Loads and saves the mail groups as plain text, four lines each, with no count or separator
 * between them. Position alone tells what a line is, so a stray line break would shift every group
 * after it.
 */
#include "addressbook/mail_groups.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/string_list.h"
#include "core/unicode.h"

#include <algorithm>
#include <filesystem>

namespace zora {

std::vector<MailGroup> MailGroupList;

namespace {

std::string GroupsPath() {
    return UserFolder + "Groups.lst";
}

std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

ParsedGroups ParseGroupsText(std::string_view text) {
    const std::vector<std::string> lines = SplitLines(text);
    ParsedGroups parsed;
    std::size_t i = 0;
    // Nine lines make two groups and one line left over.
    for (; i + 4 <= lines.size(); i += 4)
        parsed.Groups.push_back(
            {lines[i], AnsiToUtf8(lines[i + 1]), AnsiToUtf8(lines[i + 2]), AnsiToUtf8(lines[i + 3])});
    parsed.LeftOverLines = lines.size() - i;
    return parsed;
}

std::string GroupsText(const std::vector<MailGroup>& groups) {
    std::string text;
    for (const MailGroup& group : groups) {
        text += OneLine(group.Name) + "\r\n";
        // The order To, Cc, Bcc must match the one ParseGroupsText reads.
        for (const std::string* field : {&group.To, &group.Cc, &group.Bcc})
            text += Utf8ToAnsi(OneLine(*field)) + "\r\n";
    }
    return text;
}

std::size_t LoadGroups() {
    // Cleared first, so a missing or unreadable file leaves no groups of an earlier load.
    MailGroupList.clear();
    if (!std::filesystem::exists(GroupsPath())) return 0;
    ParsedGroups parsed = ParseGroupsText(ReadFileToString(GroupsPath()));
    MailGroupList = std::move(parsed.Groups);
    return parsed.LeftOverLines;
}

// Writes what MailGroupList holds and nothing else; lines that LoadGroups counted as left over are
// gone after a save.
void SaveGroups() {
    SafeSave(GroupsPath(), GroupsText(MailGroupList));
}

} // namespace zora
