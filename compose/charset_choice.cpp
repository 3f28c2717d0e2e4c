/*
 * Tries the Latin-9 conversion only when neither box already decides for UTF-8.
 */
#include "compose/charset_choice.h"

#include "core/latin9.h"

namespace zora {

int ChooseCharsetMode(bool unicodeChecked, bool htmlChecked, std::string_view plainText) {
    if (unicodeChecked || htmlChecked) return 1;
    return Utf8ToLatin9(plainText) ? 0 : 1;
}

} // namespace zora
