/*
 * Reads the host name and derives a mail character set from the user's locale, taken from the
 * environment on each call.
 */
#include "maillib/machine_info.h"

#include "core/ascii.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace zora {

std::string LocalComputerName() {
    // The extra zeroed byte is kept out of the size passed on, so a name that fills the buffer
    // still ends in a null.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string DefaultCharSetForLocale(std::string_view locale) {
    const std::string lower = AsciiLowerCase(locale);
    const std::string_view name = lower;
    const std::string_view language = name.substr(0, name.find_first_of("_.@"));
    if (language == "zh") {
        // Chinese depends on the region too: "zh_CN.UTF-8" is cut to "zh_cn" and gives GB2312,
        // while "zh_TW" or plain "zh" gives Big5.
        const std::string_view region = name.substr(0, name.find_first_of(".@"));
        return region == "zh_cn" || region == "zh_sg" ? "GB2312" : "Big5";
    }
    if (language == "ja") return "ISO-2022-JP";
    if (language == "ko") return "csEUCKR";
    if (language == "ru") return "KOI8-R";
    if (language == "uk") return "windows-1251";
    return "ISO-8859-1";
}

std::string IdGetDefaultCharSet() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        // An empty variable counts as unset, and the search moves on to the next one.
        if (value != nullptr && *value != '\0') return DefaultCharSetForLocale(value);
    }
    return DefaultCharSetForLocale("");
}

} // namespace zora
