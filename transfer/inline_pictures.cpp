/*
 * Finds the local files an HTML body shows and links them by content id. LinkInlinePictures maps
 * the forms of each listed file to its list position, then sends the HTML once through
 * RewriteAttributeValues, whose callback looks up each value and marks the entry it hits. The list
 * position ties it together: the id is built from it, so the list must not be reordered between
 * this step and the adding of the picture parts.
 */
#include "transfer/inline_pictures.h"

#include "core/ascii.h"
#include "core/html_conversion.h"
#include "core/text_helpers.h"
#include "core/url_escapes.h"

#include <optional>
#include <unordered_map>

namespace zora {

namespace {

std::string CanonicalForm(const std::string& entry) {
    std::string c = AsciiLowerCase(CanonicalizeUrl(entry));
    if (c.starts_with("file://")) c.erase(0, 7);
    if (c.starts_with("/")) c.erase(0, 1);
    return c;
}

// Calls replace for every attribute value of every tag; it returns the new
// value or nothing to keep it.
template <class Replace>
std::string RewriteAttributeValues(const std::string& html, Replace replace) {
    std::string out;
    out.reserve(html.size());
    std::size_t i = 0;
    // Moves i along with what it copies, so text is left out only where i is set by hand, after a
    // replaced value.
    const auto copyTo = [&](std::size_t end) {
        out.append(html, i, end - i);
        i = end;
    };
    while (i < html.size()) {
        const std::size_t open = html.find('<', i);
        if (open == std::string::npos) break;
        // A comment is copied whole, so a "<" or "=" inside it is not taken for markup; one
        // without an end takes the rest of the text.
        if (html.compare(open, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", open + 4);
            copyTo(close == std::string::npos ? html.size() : close + 3);
            continue;
        }
        copyTo(open + 1);
        // Inside a tag: name, then attributes up to ">".
        while (i < html.size() && html[i] != '>') {
            // Attribute names are not parsed: inside a tag, any "=" outside a value starts one.
            if (html[i] != '=') {
                copyTo(i + 1);
                continue;
            }
            copyTo(i + 1);
            while (i < html.size() &&
                   (html[i] == ' ' || html[i] == '\t' || html[i] == '\r' || html[i] == '\n'))
                copyTo(i + 1);
            if (i >= html.size()) break;
            std::size_t start = i, end = i;
            const char quote = html[i];
            if (quote == '"' || quote == '\'') {
                start = i + 1;
                end = html.find(quote, start);
                if (end == std::string::npos) end = html.size();
            } else {
                // The ">" stays unread here, so the loop above sees it and ends the tag. A quoted
                // value may contain ">".
                end = html.find_first_of(" \t\r\n>", start);
                if (end == std::string::npos) end = html.size();
            }
            copyTo(start);
            const std::string value = html.substr(start, end - start);
            const std::optional<std::string> replaced = replace(value);
            out += replaced ? *replaced : value;
            i = end;
            // Without a closing quote end is already the text's size, and end + 1 would run past
            // it.
            if (quote == '"' || quote == '\'') copyTo(std::min(end + 1, html.size()));
        }
    }
    copyTo(html.size());
    return out;
}

} // namespace

std::string InlineContentId(std::size_t index) {
    return "image0" + std::to_string(index);
}

std::vector<std::string> PictureReferenceForms(const std::string& entry) {
    const std::string c = CanonicalForm(entry);
    std::vector<std::string> forms;
    for (const std::string& base : {entry, c, ReplaceText(c, "\\", "/")}) {
        forms.push_back("file://" + base);
        forms.push_back("file:///" + base);
        forms.push_back(base);
    }
    return forms;
}

std::string LinkInlinePictures(const std::string& html, StringList& relatedFiles) {
    // Must come before positions are taken, as removing a line shifts those after it.
    RemoveDuplicateLines(relatedFiles);
    std::unordered_map<std::string, std::size_t> owners; // lower-cased form -> entry
    for (std::size_t i = 0; i < relatedFiles.Count(); ++i) {
        // An empty entry would have "" among its forms and so claim attributes such as alt="".
        if (relatedFiles[i].empty()) continue;
        for (const std::string& form : PictureReferenceForms(relatedFiles[i]))
            owners.emplace(AsciiLowerCase(form), i);
    }
    std::vector<bool> used(relatedFiles.Count(), false);
    const std::string rewritten =
        RewriteAttributeValues(html, [&](const std::string& value) -> std::optional<std::string> {
            auto it = owners.find(AsciiLowerCase(value));
            // The raw value goes first; "a&amp;b.png" then still finds "a&b.png" once decoded.
            if (it == owners.end()) it = owners.find(AsciiLowerCase(DecodeHtmlEntities(value)));
            if (it == owners.end()) return std::nullopt;
            used[it->second] = true;
            return "cid:" + InlineContentId(it->second);
        });
    for (std::size_t i = 0; i < relatedFiles.Count(); ++i)
        if (!used[i]) relatedFiles[i].clear();
    return rewritten;
}

} // namespace zora
