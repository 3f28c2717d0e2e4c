#pragma once
// The user templates, "Template.dat" (TemplateList): each template is the
// marker line "$$$&New Template$$$$&", a line with its name, then its text
// lines up to the next marker line or the end. Lines hold UTF-8.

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

// The text of the first template whose name equals the name exactly: its
// lines joined with CR LF; empty when there is none.
std::string FindUserTemplate(const StringList& list, std::string_view name);
std::string FindUserTemplate(std::string_view name); // in TemplateList

} // namespace zora
