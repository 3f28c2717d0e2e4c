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

char AsciiMapped(char c, bool upper) {
    if (upper) return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// With wordStarts only the first character and those after a blank change.
// ASCII is mapped byte by byte; only the runs of other bytes go through
// UTF-16, and as no UTF-8 sequence holds an ASCII byte, a run converts as it
// would within the whole text.
std::string Map(std::string_view utf8, bool upper, bool wordStarts) {
    std::string out;
    out.reserve(utf8.size());
    bool atStart = true;
    for (std::size_t at = 0; at < utf8.size();) {
        const char c = utf8[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += !wordStarts || atStart ? AsciiMapped(c, upper) : c;
            atStart = c == ' ';
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        std::u16string wide = Utf8ToUtf16(utf8.substr(at, end - at));
        if (!wordStarts) {
            for (char16_t& w : wide)
                w = Mapped(w, upper);
        } else if (atStart) {
            wide[0] = Mapped(wide[0], upper);
        }
        out += Utf16ToUtf8(wide);
        atStart = false;
        at = end;
    }
    return out;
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
