/*
 * Stores the templates as consecutive records in one flat list of lines, with the marker line as
 * the only separator. Every lookup goes through RecordStart, and a record's text runs from two
 * lines after its marker to the next marker or the end. Text lines must pass through StoredLine on
 * the way in and ReadLine on the way out, or a line equal to the marker would split its record.
 */
#include "core/user_templates.h"

#include "core/core_globals.h"

#include <filesystem>

namespace zora {

namespace {

// A line that is the marker once its leading "\" are dropped.
bool LooksLikeMarker(std::string_view line) {
    const std::size_t start = line.find_first_not_of('\\');
    return start != std::string_view::npos && line.substr(start) == kUserTemplateMarker;
}

// Lines that already carry backslashes before the marker get one more too, so that reading can
// take off exactly one: "\" + marker is stored with two and comes back with one. Other lines
// starting with "\" are untouched.
std::string StoredLine(std::string_view line) {
    return LooksLikeMarker(line) ? "\\" + std::string(line) : std::string(line);
}

std::string ReadLine(std::string_view line) {
    return LooksLikeMarker(line) && line.front() == '\\' ? std::string(line.substr(1)) : std::string(line);
}

// The index of the marker line of the template, or -1.
long RecordStart(const StringList& list, std::string_view name) {
    // A marker on the last line has no name after it and is no record. Callers can therefore rely
    // on the name line being there.
    for (std::size_t i = 0; i + 1 < list.Count(); ++i)
        if (list[i] == kUserTemplateMarker && list[i + 1] == name) return static_cast<long>(i);
    return -1;
}

} // namespace

void LoadTemplateList() {
    // Cleared first, so that no earlier templates remain when the file does not exist.
    TemplateList.Clear();
    const std::string path = UserFolder + "Template.dat";
    if (std::filesystem::exists(path)) TemplateList.LoadFromFile(path);
}

std::vector<std::string> UserTemplateNames(const StringList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < list.Count(); ++i)
        if (list[i] == kUserTemplateMarker) names.push_back(list[i + 1]);
    return names;
}

std::vector<std::string> UserTemplateLines(const StringList& list, std::string_view name) {
    std::vector<std::string> lines;
    const long start = RecordStart(list, name);
    if (start < 0) return lines;
    for (std::size_t k = static_cast<std::size_t>(start) + 2;
         k < list.Count() && list[k] != kUserTemplateMarker; ++k)
        lines.push_back(ReadLine(list[k]));
    return lines;
}

std::string FindUserTemplate(const StringList& list, std::string_view name) {
    std::string text;
    const std::vector<std::string> lines = UserTemplateLines(list, name);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The break goes between lines, not after the last, so a template of one empty line gives
        // the same empty text as a missing one.
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string FindUserTemplate(std::string_view name) {
    return FindUserTemplate(TemplateList, name);
}

std::string UserTemplateName(std::string_view typed) {
    std::string name;
    for (char c : typed)
        if (c != '&') name += c;
    return name;
}

bool DeleteUserTemplate(StringList& list, std::string_view name) {
    const long start = RecordStart(list, name);
    if (start < 0) return false;
    std::size_t end = static_cast<std::size_t>(start) + 2;
    while (end < list.Count() && list[end] != kUserTemplateMarker)
        ++end;
    auto& lines = list.Lines();
    // `end` is the next record's marker or the list's end and is not erased itself.
    lines.erase(lines.begin() + start, lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool SaveUserTemplate(StringList& list, std::string_view typedName, const std::vector<std::string>& lines) {
    const std::string name = UserTemplateName(typedName);
    if (name.empty()) return false;
    // Each call removes the first match, so repeating it clears all records of that name. The
    // empty name was refused before anything is deleted.
    while (DeleteUserTemplate(list, name)) {
    }
    list.Add(std::string(kUserTemplateMarker));
    list.Add(name);
    for (const std::string& line : lines)
        list.Add(StoredLine(line));
    return true;
}

} // namespace zora
