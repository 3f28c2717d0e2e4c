/*
 * Searches for substrings without parsing the page, and tries "//" first, which has no case, so a
 * page with a full address needs no lowercase copy.
 */
#include "mainwindow/remote_references.h"

#include "core/ascii.h"

#include <array>

namespace zora {

bool MayReferToRemoteContent(std::string_view html) {
    if (html.find("//") != std::string_view::npos) return true;
    const std::string lower = AsciiLowerCase(html);
    constexpr std::array<std::string_view, 3> schemes = {"http:", "https:", "ftp:"};
    for (const std::string_view scheme : schemes)
        if (lower.find(scheme) != std::string::npos) return true;
    return false;
}

} // namespace zora
