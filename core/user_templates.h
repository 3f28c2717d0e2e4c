#pragma once
// The user templates, "Template.dat" (TemplateList): each template is the
// marker line "$$$&New Template$$$$&", a line with its name, then its text
// lines up to the next marker line or the end. Lines hold UTF-8.
//
// A text line that reads as the marker would start a new record; it is kept
// with one more "\" in front, which reading takes off again.

#include "core/string_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace zora {

inline constexpr std::string_view kUserTemplateMarker = "$$$&New Template$$$$&";

// Main thread, at login: TemplateList from UserFolder + "Template.dat";
// empty when the file does not exist. Throws FileError when it cannot be read.
void LoadTemplateList();

// The names of the templates of the list, in list order.
std::vector<std::string> UserTemplateNames(const StringList& list);

// The text lines of the first template whose name equals the name exactly;
// empty when there is none.
std::vector<std::string> UserTemplateLines(const StringList& list, std::string_view name);

// Those lines joined with CR LF.
std::string FindUserTemplate(const StringList& list, std::string_view name);
std::string FindUserTemplate(std::string_view name); // in TemplateList

// The name a template is saved under: the typed name without "&".
std::string UserTemplateName(std::string_view typed);

// Removes the template of that name (marker, name and text lines); false when
// there is none.
bool DeleteUserTemplate(StringList& list, std::string_view name);

// Replaces a template of the same name by a new record at the end of the
// list. The name is taken as UserTemplateName gives it; an empty one saves
// nothing and returns false.
bool SaveUserTemplate(StringList& list, std::string_view typedName, const std::vector<std::string>& lines);

} // namespace zora
