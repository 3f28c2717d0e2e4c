/*
 * Loads the user templates into the shared TemplateList and finds names and texts by scanning its
 * lines for markers.
 */
#include "compose/user_templates.h"

#include "core/core_globals.h"

#include <filesystem>

namespace zora {

void LoadTemplateList() {
    TemplateList.Clear();
    const std::string path = UserFolder + "Template.dat";
    if (std::filesystem::exists(path)) TemplateList.LoadFromFile(path);
}

std::vector<std::string> UserTemplateNames(const StringList& list) {
    std::vector<std::string> names;
    // Stopping one line early keeps the name lookup in range and ignores a marker on the last
    // line.
    for (std::size_t i = 0; i + 1 < list.Count(); ++i)
        if (list[i] == kUserTemplateMarker) names.push_back(list[i + 1]);
    return names;
}

std::string FindUserTemplate(const StringList& list, std::string_view name) {
    for (std::size_t i = 0; i + 1 < list.Count(); ++i) {
        if (list[i] != kUserTemplateMarker || list[i + 1] != name) continue;
        std::string text;
        // The text starts two lines after the marker. The lines "Dear", "" and "Bye" give
        // "Dear\r\n\r\nBye", with no line end after the last.
        for (std::size_t k = i + 2; k < list.Count() && list[k] != kUserTemplateMarker; ++k) {
            if (k > i + 2) text += "\r\n";
            text += list[k];
        }
        return text;
    }
    return {};
}

std::string FindUserTemplate(std::string_view name) {
    return FindUserTemplate(TemplateList, name);
}

} // namespace zora
