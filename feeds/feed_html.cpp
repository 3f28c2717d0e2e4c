/*
 * Rebuilds a feed's HTML fragment from lists of permitted elements and attributes. CleanFeedHtml
 * wraps the fragment in a page, lets libxml2's forgiving HTML parser make a tree of it, cleans the
 * tree below the body in place and writes only the body's children back out. CleanChildren
 * recurses through the elements and calls CleanAttributes on those that stay, which resolves links
 * and picture addresses against the feed's own before AddressAllowed judges them. Names are
 * compared in lower case.
 */
#include "feeds/feed_html.h"

#include "core/ascii.h"
#include "core/html_conversion.h"
#include "platform/web_request.h"

#include <array>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <memory>
#include <mutex>

namespace zora {

namespace {

using namespace std::string_view_literals;

// Elements kept with their attributes of kAttributes.
constexpr std::array kElements = {
    "a"sv,          "abbr"sv,   "b"sv,    "big"sv,   "blockquote"sv, "br"sv,    "caption"sv, "center"sv,
    "cite"sv,       "code"sv,   "dd"sv,   "del"sv,   "div"sv,        "dl"sv,    "dt"sv,      "em"sv,
    "figcaption"sv, "figure"sv, "font"sv, "h1"sv,    "h2"sv,         "h3"sv,    "h4"sv,      "h5"sv,
    "h6"sv,         "hr"sv,     "i"sv,    "img"sv,   "ins"sv,        "kbd"sv,   "li"sv,      "ol"sv,
    "p"sv,          "pre"sv,    "q"sv,    "s"sv,     "samp"sv,       "small"sv, "span"sv,    "strike"sv,
    "strong"sv,     "sub"sv,    "sup"sv,  "table"sv, "tbody"sv,      "td"sv,    "tfoot"sv,   "th"sv,
    "thead"sv,      "tr"sv,     "tt"sv,   "u"sv,     "ul"sv};
// Elements dropped with everything inside them; any other element gives way
// to its content.
constexpr std::array kDropped = {
    "script"sv, "style"sv, "iframe"sv, "frame"sv,  "frameset"sv, "object"sv,   "embed"sv,    "applet"sv,
    "form"sv,   "input"sv, "button"sv, "select"sv, "textarea"sv, "noscript"sv, "template"sv, "svg"sv,
    "math"sv,   "meta"sv,  "link"sv,   "base"sv,   "title"sv,    "head"sv,     "audio"sv,    "video"sv,
    "source"sv, "track"sv, "canvas"sv, "portal"sv, "param"sv,    "xml"sv};
// Whatever is missing here is removed, so style, class and event handlers such as onclick go.
// Adding an attribute that holds an address also needs a test of its value in CleanAttributes.
constexpr std::array kAttributes = {"href"sv,   "src"sv,         "alt"sv,         "title"sv, "width"sv,
                                    "height"sv, "colspan"sv,     "rowspan"sv,     "align"sv, "valign"sv,
                                    "border"sv, "cellpadding"sv, "cellspacing"sv, "color"sv, "size"sv,
                                    "face"sv,   "dir"sv,         "lang"sv,        "start"sv, "type"sv,
                                    "cite"sv,   "datetime"sv,    "id"sv};

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& list) {
    for (const std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

std::string_view NameOf(const xmlNode* node) {
    return node->name != nullptr ? reinterpret_cast<const char*>(node->name) : ""sv;
}

// The scheme of an address, lower case; '' for a relative one.
std::string SchemeOf(std::string_view value) {
    // A blank, HT, a tab and TP: together give "http", as a browser would read it. "news/a:b"
    // gives an empty scheme, because a slash cannot be part of one, though the value does contain
    // a colon.
    std::size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ')
        ++i; // browsers skip these before a scheme
    const std::size_t colon = value.find(':', i);
    if (colon == std::string_view::npos) return {};
    std::string scheme;
    for (std::size_t k = i; k < colon; ++k) {
        const char c = value[k];
        if (c == '\t' || c == '\n' || c == '\r') continue; // and ignore these inside it
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '+' && c != '-' && c != '.') return {};
        scheme += AsciiLower(c);
    }
    return scheme;
}

bool AddressAllowed(std::string_view attribute, std::string_view value) {
    const std::string scheme = SchemeOf(value);
    if (scheme == "http" || scheme == "https") return true;
    // A link that is still relative here, because there was no base or it could not be resolved,
    // has an empty scheme and is refused.
    if (attribute == "href") return scheme == "mailto";
    if (attribute == "src")
        return scheme == "data" && AsciiLowerCase(value).find("data:image/") != std::string::npos;
    // An empty scheme alone is not enough, since SchemeOf also returns one for text whose colon
    // follows other characters.
    return scheme.empty() &&
           value.find(':') == std::string_view::npos; // "cite" and the like: plain words only
}

void CleanAttributes(xmlNode* element, const std::string& baseUrl) {
    for (xmlAttr* a = element->properties; a != nullptr;) {
        // Read first, because xmlRemoveProp frees the attribute.
        xmlAttr* next = a->next;
        const std::string name = AsciiLowerCase(reinterpret_cast<const char*>(a->name));
        bool keep = OneOf(name, kAttributes);
        if (keep && (name == "href" || name == "src" || name == "cite")) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            std::string address = value != nullptr ? reinterpret_cast<const char*>(value) : "";
            // xmlNodeGetContent hands over a copy that the caller must free; address already holds
            // its own.
            xmlFree(value);
            if (name != "cite" && !address.empty()) {
                const std::string absolute = AbsoluteFeedAddress(address, baseUrl);
                if (absolute != address) {
                    address = absolute;
                    // Changes the value of the existing attribute, so the pointers of this loop
                    // stay valid.
                    xmlSetProp(element, a->name, reinterpret_cast<const xmlChar*>(address.c_str()));
                }
            }
            keep = !address.empty() && AddressAllowed(name, address);
        }
        if (!keep) xmlRemoveProp(a);
        a = next;
    }
}

// Cleans the children of the node in place.
void CleanChildren(xmlNode* parent, int depth, const std::string& baseUrl) {
    for (xmlNode* c = parent->children; c != nullptr;) {
        // Taken before anything is done to the node, which may be freed below. Nodes moved up from
        // an unwrapped element land before it, so this loop does not visit them again.
        xmlNode* next = c->next;
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            c = next;
            continue;
        }
        if (c->type != XML_ELEMENT_NODE) { // comments, processing instructions, ...
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            c = next;
            continue;
        }
        const std::string name = AsciiLowerCase(NameOf(c));
        // The body's own children have depth 0, so 201 nested levels can stay and an element below
        // them is dropped with its content. This also bounds the recursion.
        if (OneOf(name, kDropped) || depth > 200) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (OneOf(name, kElements)) {
            CleanAttributes(c, baseUrl);
            CleanChildren(c, depth + 1, baseUrl);
        } else {
            // Its content takes its place and is cleaned in turn.
            CleanChildren(c, depth + 1, baseUrl);
            for (xmlNode* child = c->children; child != nullptr;) {
                // xmlAddPrevSibling may merge a text into the text beside it and free the node, so
                // its successor is read beforehand.
                xmlNode* following = child->next;
                xmlUnlinkNode(child);
                xmlAddPrevSibling(c, child);
                child = following;
            }
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
}

xmlNode* FindBody(xmlNode* node) {
    for (xmlNode* c = node; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && AsciiLowerCase(NameOf(c)) == "body") return c;
        if (xmlNode* found = FindBody(c->children)) return found;
    }
    return nullptr;
}

void Silent(void*, const char*, ...) {}

} // namespace

std::string AbsoluteFeedAddress(const std::string& address, const std::string& baseUrl) {
    // Any scheme at all makes the address absolute; whether it is permitted is not decided here.
    if (baseUrl.empty() || address.empty() || !SchemeOf(address).empty()) return address;
    // A user name or password in the feed's address stays out of its links.
    const std::string absolute = ResolveWebUrl(WebUrlForDisplay(baseUrl), address);
    return absolute.empty() ? address : absolute;
}

std::string CleanFeedHtml(std::string_view html, const std::string& baseUrl) {
    if (html.empty()) return {};
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    xmlSetGenericErrorFunc(nullptr, Silent);
    // The added tags give FindBody something to find and do not reach the result.
    const std::string page = "<html><body>" + std::string(html) + "</body></html>";
    constexpr int kOptions =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", kOptions), xmlFreeDoc);
    // Without a tree the text is shown escaped, not as raw HTML.
    if (!doc) return EscapeHtml(html);
    xmlNode* body = FindBody(xmlDocGetRootElement(doc.get()));
    if (body == nullptr) return {};
    CleanChildren(body, 0, baseUrl);
    // Declared before the output buffer, so that it is destroyed after it: closing out may still
    // write here.
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    const std::unique_ptr<xmlOutputBuffer, decltype(&xmlOutputBufferClose)> out(
        xmlOutputBufferCreateBuffer(buffer.get(), nullptr), xmlOutputBufferClose);
    for (xmlNode* c = body->children; c != nullptr; c = c->next)
        htmlNodeDumpFormatOutput(out.get(), doc.get(), c, "UTF-8", 0);
    // The output buffer collects bytes of its own; without the flush the end of the text could be
    // missing below.
    xmlOutputBufferFlush(out.get());
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

} // namespace zora
