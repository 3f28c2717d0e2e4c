/*
 * Edits HTML as plain text, without building a document tree. The charset functions share one
 * search: META tags are visited in order, each is bounded by its closing ">", and the first
 * charset value found gives a pair of byte positions for reading or replacing. Those positions
 * hold only for the very text searched, so a replacement searches its own input again. The
 * line-end repair and the breaks put after tags are separate passes that do not use that search.
 */
#include "compose/editor_html.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"

#include <array>
#include <optional>
#include <utility>

namespace zora {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t FindIgnoreCase(std::string_view text, std::string_view what, std::size_t from) {
    if (what.size() > text.size()) return std::string_view::npos;
    for (std::size_t at = from; at + what.size() <= text.size(); ++at)
        if (AsciiEqualIgnoreCase(text.substr(at, what.size()), what)) return at;
    return std::string_view::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The end of the tag that starts at `at` (the position after its ">"), with
// quoted attribute values skipped; the end of the text for a tag never closed.
std::size_t TagEnd(std::string_view html, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            // Only the same kind of quote closes the value, so an apostrophe inside double quotes
            // is plain text.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// The charset value inside the tag html[begin, end): its first and last position.
std::optional<std::pair<std::size_t, std::size_t>> CharsetValueIn(std::string_view html, std::size_t begin,
                                                                  std::size_t end) {
    constexpr std::string_view kKey = "charset";
    // Cutting the text at the tag's end, but not at its start, keeps the positions found valid in
    // the whole page.
    for (std::size_t at = FindIgnoreCase(html.substr(0, end), kKey, begin); at != std::string_view::npos;
         at = FindIgnoreCase(html.substr(0, end), kKey, at + kKey.size())) {
        std::size_t i = at + kKey.size();
        while (i < end && IsBlank(html[i]))
            ++i;
        // The word may also occur without a value; the search then goes on in the same tag.
        if (i >= end || html[i] != '=') continue;
        ++i;
        while (i < end && IsBlank(html[i]))
            ++i;
        if (i < end && (html[i] == '"' || html[i] == '\'')) ++i;
        std::size_t valueEnd = i;
        // Quotes end the value too: in content="text/html; charset=iso-8859-1" no quote opens it,
        // but the one closing the attribute stops it after iso-8859-1.
        while (valueEnd < end && !IsBlank(html[valueEnd]) && html[valueEnd] != '"' &&
               html[valueEnd] != '\'' && html[valueEnd] != ';' && html[valueEnd] != '>' &&
               html[valueEnd] != '/')
            ++valueEnd;
        // An empty value, as in charset="", does not count; a later one in the same tag still can.
        if (valueEnd > i) return std::pair{i, valueEnd};
    }
    return std::nullopt;
}

// Where the charset value of the first META element that declares one stands.
std::optional<std::pair<std::size_t, std::size_t>> MetaCharsetValue(std::string_view html) {
    constexpr std::string_view kMeta = "<meta";
    for (std::size_t at = FindIgnoreCase(html, kMeta, 0); at != std::string_view::npos;
         at = FindIgnoreCase(html, kMeta, at + kMeta.size())) {
        const std::size_t nameEnd = at + kMeta.size();
        if (nameEnd < html.size() && !IsBlank(html[nameEnd]) && html[nameEnd] != '/' && html[nameEnd] != '>')
            continue; // <metadata> and the like
        if (auto value = CharsetValueIn(html, nameEnd, TagEnd(html, nameEnd))) return value;
    }
    return std::nullopt;
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, not the output, so an existing CR LF passes unchanged while a
        // lone line feed gains its CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

std::string MetaCharset(std::string_view html) {
    const auto value = MetaCharsetValue(html);
    if (!value) return {};
    return std::string(html.substr(value->first, value->second - value->first));
}

std::string ReplaceMetaCharset(std::string_view html, std::string_view newCharset) {
    std::string out(html);
    if (const auto value = MetaCharsetValue(html))
        out.replace(value->first, value->second - value->first, newCharset);
    return out;
}

std::string ConvertHtmlToUtf8(std::string_view html, std::string_view newCharset) {
    const std::string charset = AsciiLowerCase(MetaCharset(html));
    if (charset.empty() || charset == "utf-8") return ReplaceMetaCharset(html, newCharset);
    // The declared name must be read before it is replaced. The value is then searched for again,
    // because decoding can change byte lengths and move it.
    return ReplaceMetaCharset(DecodeHtmlCharset(html, charset), newCharset);
}

std::string EditorHtmlFromDocument(std::string_view serialised) {
    std::string html = WithCrLf(serialised);
    if (html.starts_with(kByteOrderMark)) html.erase(0, kByteOrderMark.size());
    const std::string charset = MetaCharset(html);
    // Only the name changes here; decoding would garble text that is UTF-8 already.
    if (!charset.empty() && AsciiLowerCase(charset) != "utf-8") return ReplaceMetaCharset(html, "utf-8");
    return html;
}

std::string BreakHtmlLines(std::string_view html) {
    struct LineTag {
        std::string_view tag;
        std::size_t following; // characters that must follow for the tag to count
    };
    constexpr std::array<LineTag, 3> kTags{{{"<br>", 3}, {"</p>", 3}, {"</div>", 2}}};
    std::string out(html);
    for (const LineTag& t : kTags) {
        for (std::size_t at = FindIgnoreCase(out, t.tag, 0); at != std::string::npos;
             at = FindIgnoreCase(out, t.tag, at)) {
            at += t.tag.size();
            // The length test comes first, so out[at] exists. "<br>abc" gets a break, "<br>ab"
            // does not, and a CR already there prevents a second break.
            if (out.size() - at < t.following || out[at] == '\r') continue;
            out.insert(at, "\r\n");
            at += 2;
        }
    }
    return out;
}

} // namespace zora
