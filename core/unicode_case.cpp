#include "core/unicode_case.h"

#include "core/unicode.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace zora {

namespace {

// The mapping of the C.UTF-8 locale: full Unicode tables whatever the user's
// locale is.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char16_t Mapped(char16_t c, bool upper) {
    // Surrogate halves pass unchanged: the few letters beyond the first plane keep their case.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const locale_t locale = CaseLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        if (c < 0x80) return static_cast<char16_t>(upper ? std::towupper(c) : std::towlower(c));
        return c;
    }
    const wint_t m = upper ? towupper_l(c, locale) : towlower_l(c, locale);
    return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

// With wordStarts only the first character and those after a blank change.
std::string Map(std::string_view utf8, bool upper, bool wordStarts) {
    std::u16string wide = Utf8ToUtf16(utf8);
    bool atStart = true;
    for (char16_t& c : wide) {
        const bool change = !wordStarts || atStart;
        atStart = c == u' ';
        if (change) c = Mapped(c, upper);
    }
    return Utf16ToUtf8(wide);
}

} // namespace

std::string UnicodeUpperCase(std::string_view utf8) {
    return Map(utf8, true, false);
}

std::string UnicodeLowerCase(std::string_view utf8) {
    return Map(utf8, false, false);
}

std::string ChangeCaseOfWordStarts(std::string_view utf8, bool upper) {
    return Map(utf8, upper, true);
}

} // namespace zora
