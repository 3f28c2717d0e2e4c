#include "core/charset_decoding.h"

#include "core/ascii.h"
#include "core/iso2022jp.h"
#include "core/unicode.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

namespace zora {

namespace {

enum class Codec {
    Iconv,     // a converter of the C library under iconvName
    CodePage,  // a Windows code page through DecodeCodePage
    Iso2022Jp, // to Shift_JIS first, then code page 932
};

struct Charset {
    std::string_view name;
    Codec codec;
    std::string_view iconvName = {};
    int codePage = 0;
};

constexpr std::array<Charset, 60> kCharsets = {{
    {"utf-8", Codec::CodePage, {}, 65001},
    {"iso-8859-1", Codec::Iconv, "ISO-8859-1"},
    {"iso-8859-2", Codec::Iconv, "ISO-8859-2"},
    {"iso-8859-3", Codec::Iconv, "ISO-8859-3"},
    {"iso-8859-4", Codec::Iconv, "ISO-8859-4"},
    {"iso-8859-5", Codec::Iconv, "ISO-8859-5"},
    {"iso-8859-6", Codec::Iconv, "ISO-8859-6"},
    {"iso-8859-7", Codec::Iconv, "ISO-8859-7"},
    {"iso-8859-8", Codec::Iconv, "ISO-8859-8"},
    {"iso-8859-9", Codec::Iconv, "ISO-8859-9"},
    {"iso-8859-10", Codec::Iconv, "ISO-8859-10"},
    {"iso-8859-13", Codec::Iconv, "ISO-8859-13"},
    {"iso-8859-14", Codec::Iconv, "ISO-8859-14"},
    {"iso-8859-15", Codec::Iconv, "ISO-8859-15"},
    {"koi8-r", Codec::Iconv, "KOI8-R"},
    {"iso-2022-jp", Codec::Iso2022Jp},
    // iconv's SHIFT_JIS differs from Windows in a few characters (wave dash).
    {"shift_jis", Codec::CodePage, {}, 932},
    {"shift-jis", Codec::CodePage, {}, 932},
    {"windows-1026", Codec::CodePage, {}, 1026},
    {"windows-1047", Codec::CodePage, {}, 1047},
    {"windows-1140", Codec::CodePage, {}, 1140},
    {"windows-1141", Codec::CodePage, {}, 1141},
    {"windows-1142", Codec::CodePage, {}, 1142},
    {"windows-1143", Codec::CodePage, {}, 1143},
    {"windows-1144", Codec::CodePage, {}, 1144},
    {"windows-1145", Codec::CodePage, {}, 1145},
    {"windows-1146", Codec::CodePage, {}, 1146},
    {"windows-1147", Codec::CodePage, {}, 1147},
    {"windows-1148", Codec::CodePage, {}, 1148},
    {"windows-1149", Codec::CodePage, {}, 1149},
    {"windows-1250", Codec::CodePage, {}, 1250},
    {"windows-1251", Codec::CodePage, {}, 1251},
    {"windows-1252", Codec::CodePage, {}, 1252},
    {"windows-1253", Codec::CodePage, {}, 1253},
    {"windows-1254", Codec::CodePage, {}, 1254},
    {"windows-1255", Codec::CodePage, {}, 1255},
    {"windows-1256", Codec::CodePage, {}, 1256},
    {"windows-1257", Codec::CodePage, {}, 1257},
    {"windows-1258", Codec::CodePage, {}, 1258},
    {"windows-37", Codec::CodePage, {}, 37},
    {"windows-437", Codec::CodePage, {}, 437},
    {"windows-500", Codec::CodePage, {}, 500},
    {"windows-708", Codec::CodePage, {}, 708},
    {"windows-737", Codec::CodePage, {}, 737},
    {"windows-775", Codec::CodePage, {}, 775},
    {"windows-850", Codec::CodePage, {}, 850},
    {"windows-852", Codec::CodePage, {}, 852},
    {"windows-855", Codec::CodePage, {}, 855},
    {"windows-857", Codec::CodePage, {}, 857},
    {"windows-858", Codec::CodePage, {}, 858},
    {"windows-861", Codec::CodePage, {}, 861},
    {"windows-862", Codec::CodePage, {}, 862},
    {"windows-863", Codec::CodePage, {}, 863},
    {"windows-864", Codec::CodePage, {}, 864},
    {"windows-865", Codec::CodePage, {}, 865},
    {"windows-866", Codec::CodePage, {}, 866},
    {"windows-869", Codec::CodePage, {}, 869},
    {"windows-870", Codec::CodePage, {}, 870},
    {"windows-874", Codec::CodePage, {}, 874},
    {"windows-875", Codec::CodePage, {}, 875},
}};

constexpr auto MakeNames() {
    std::array<std::string_view, kCharsets.size()> names{};
    for (std::size_t i = 0; i < kCharsets.size(); ++i)
        names[i] = kCharsets[i].name;
    return names;
}
constexpr auto kNames = MakeNames();

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The C library loads a converter's module when the first one opens and
// unloads it soon after the last one closes, which costs far more than the
// conversion of a mail's part: each thread keeps the converters it opened.
// Names come from mails, so the kept ones are bounded.
constexpr std::size_t kMaxKeptConverters = 32;

const IconvHandle* ConverterToUtf8(const std::string& from) {
    thread_local std::map<std::string, std::unique_ptr<IconvHandle>, std::less<>> kept;
    if (const auto found = kept.find(from); found != kept.end()) {
        // Back to the initial shift state, as a converter just opened.
        iconv(found->second->get(), nullptr, nullptr, nullptr, nullptr);
        return found->second.get();
    }
    auto cd = std::make_unique<IconvHandle>("UTF-8", from.c_str());
    if (!cd->ok()) return nullptr;
    if (kept.size() >= kMaxKeptConverters) kept.clear();
    return kept.emplace(from, std::move(cd)).first->second.get();
}

// Converts to UTF-8 as much as can be converted: a byte the source charset
// does not define becomes U+FFFD and is skipped, and so does a sequence cut
// off at the end. Nothing when the converter cannot be opened.
std::optional<std::string> ToUtf8(std::string_view in, const std::string& from) {
    const IconvHandle* converter = ConverterToUtf8(from);
    if (converter == nullptr) return std::nullopt;
    const IconvHandle& cd = *converter;
    std::string out;
    std::array<char, 4096> buffer{};
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    bool flushing = false; // the last call writes what a stateful converter holds back
    while (true) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t rc = flushing ? iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft)
                                        : iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
        if (rc != static_cast<std::size_t>(-1)) {
            if (flushing) break;
            flushing = true;
        } else if (err == E2BIG) {
            continue;
        } else if (flushing) {
            break;
        } else if (err == EILSEQ && inLeft > 0) {
            out += kUtf8Replacement;
            ++inPtr;
            --inLeft;
        } else { // EINVAL: a sequence cut off at the end
            out += kUtf8Replacement;
            inLeft = 0;
        }
    }
    return out;
}

std::optional<std::string> CodePageToUtf8(std::string_view text, int codePage) {
    switch (codePage) {
    case 1252:
        return AnsiToUtf8(text);
    case 65001:
        return Utf16ToUtf8(Utf8ToUtf16(text));
    case 37: // iconv spells these two differently
        return ToUtf8(text, "IBM037");
    case 708:
        return ToUtf8(text, "ASMO-708");
    default:
        return ToUtf8(text, "CP" + std::to_string(codePage));
    }
}

const Charset* FindCharset(std::string_view lowerName) {
    for (const Charset& c : kCharsets) {
        if (c.name == lowerName) return &c;
    }
    return nullptr;
}

// A name from a mail that may be handed to the C library: letters, digits
// and ".-_:" only, so that no converter option ("//IGNORE") rides along.
bool IsSystemCharsetName(std::string_view name) {
    constexpr std::size_t kMaxNameLength = 40;
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (const char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::span<const std::string_view> CharsetNames() {
    return kNames;
}

std::optional<std::string> DecodeKnownCharset(std::string_view text, std::string_view charset) {
    const Charset* c = FindCharset(AsciiLowerCase(charset));
    if (c == nullptr) return std::nullopt;
    switch (c->codec) {
    case Codec::Iconv:
        return ToUtf8(text, std::string(c->iconvName));
    case Codec::CodePage:
        return CodePageToUtf8(text, c->codePage);
    case Codec::Iso2022Jp:
        return CodePageToUtf8(Decode2022JP(text), 932);
    }
    return std::nullopt;
}

std::optional<std::string> DecodeNamedCharset(std::string_view text, std::string_view charset) {
    const std::string name = AsciiLowerCase(charset);
    if (FindCharset(name) != nullptr) return DecodeKnownCharset(text, name);
    if (!IsSystemCharsetName(name)) return std::nullopt;
    return ToUtf8(text, name);
}

std::string DecodeCharset(std::string_view text, std::string_view charset) {
    if (!charset.empty()) {
        const auto decoded = DecodeKnownCharset(text, charset);
        if (decoded && !decoded->empty()) return *decoded;
    }
    return AnsiToUtf8(text);
}

std::string DecodeHtmlCharset(std::string_view text, std::string_view charset) {
    const std::string name = AsciiLowerCase(charset);
    if (FindCharset(name) != nullptr || name == "us-ascii" || name == "ascii" || !IsSystemCharsetName(name))
        return DecodeCharset(text, name);
    return ToUtf8(text, name).value_or(AnsiToUtf8(text));
}

std::string DecodeCharsetText(std::string_view text, std::string_view charset) {
    return DecodeCharset(text, charset);
}

std::string ExtractCharsetParam(std::string_view text) {
    const std::string_view key = "charset";
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view rest = text.substr(at + key.size());
    const std::size_t eq = rest.find('=');
    if (eq != std::string_view::npos) rest.remove_prefix(eq + 1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    // A value at the very end of the text ends there; one in a header block
    // ends at its line break.
    return std::string(rest.substr(0, rest.find_first_of(" \t\r\n\";")));
}

bool IsUnicodeCharset(std::string_view charset) {
    const std::string upper = AsciiUpperCase(charset);
    return upper == "UTF-8" || upper == "UNICODE";
}

std::string DecodeCodePage(std::string_view text, int codePage) {
    if (text.empty()) return {};
    return CodePageToUtf8(text, codePage).value_or(std::string());
}

} // namespace zora
