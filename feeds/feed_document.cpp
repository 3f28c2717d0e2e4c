/*
 * Turns the raw bytes of a feed into a FeedDocument. ParseFeed settles the charset first, drops a
 * byte-order mark, decodes to UTF-8 and only then hands the text to libxml2. A Reader walks the
 * finished tree, copies item texts as it meets them and remembers title nodes, whose text is taken
 * in Finish. The copying goes through AppendText, which expands internal entities itself and draws
 * on one budget shared by the whole document, so texts met late can come out short once it is
 * spent.
 */
#include "feeds/feed_document.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"

#include <algorithm>
#include <array>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <mutex>
#include <span>

namespace zora {

namespace {

using namespace std::string_view_literals;

// What one document may cost beyond its own bytes: internal entities can
// repeat text, so the texts taken out have a budget of their own.
constexpr std::size_t kMaxTextBytes = 4 * kMaxFeedBytes;
// Counted apart from the bytes: references to entities that hold no text cost steps without
// costing a byte, so the byte budget alone would not bound the walk.
constexpr std::size_t kMaxTextNodes = 10'000'000;
// At this depth a further reference adds nothing, which also ends a chain of entities that leads
// back to itself.
constexpr int kMaxEntityDepth = 20;
// A multiple of four, so the cut never splits a UTF-16 or UTF-32 code unit; in UTF-32 it leaves
// 256 characters.
constexpr std::size_t kDeclarationBytes = 1024;

// The tables use the sv suffix because it keeps zero bytes; a plain C string would end at the
// first one.
struct Mark {
    std::string_view bytes;
    std::string_view charset;
};
// UTF-32 LE before UTF-16 LE: its mark begins with the other's.
constexpr std::array<Mark, 5> kByteOrderMarks = {{{"\xEF\xBB\xBF"sv, "utf-8"},
                                                  {"\xFF\xFE\0\0"sv, "utf-32le"},
                                                  {"\0\0\xFE\xFF"sv, "utf-32be"},
                                                  {"\xFF\xFE"sv, "utf-16le"},
                                                  {"\xFE\xFF"sv, "utf-16be"}}};
// "<?" in the wide encodings, for documents without a mark.
constexpr std::array<Mark, 4> kWidePatterns = {{{"\0\0\0\x3C"sv, "utf-32be"},
                                                {"\x3C\0\0\0"sv, "utf-32le"},
                                                {"\0\x3C\0\x3F"sv, "utf-16be"},
                                                {"\x3C\0\x3F\0"sv, "utf-16le"}}};

const Mark* Find(std::string_view bytes, std::span<const Mark> marks) {
    for (const Mark& m : marks)
        if (bytes.substr(0, m.bytes.size()) == m.bytes) return &m;
    return nullptr;
}

bool IsWideCharset(std::string_view name) {
    for (const std::string_view wide : {"utf-16"sv, "utf16"sv, "utf-32"sv, "utf32"sv, "ucs-2"sv, "ucs-4"sv})
        if (name.substr(0, wide.size()) == wide) return true;
    return false;
}

// Decoding an empty text tests the name alone, without spending time on the document.
bool Convertible(std::string_view charset) {
    return !charset.empty() && DecodeNamedCharset("", charset).has_value();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the pseudo-attribute "encoding" in an XML declaration.
std::string DeclaredEncoding(std::string_view head) {
    // A blank must follow the five opening characters, so that a processing instruction such as
    // xml-stylesheet is not taken for the declaration.
    if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !IsBlank(head[5])) return {};
    head = head.substr(0, head.find("?>"));
    const std::size_t at = head.find("encoding");
    if (at == std::string_view::npos) return {};
    // With version="1.0" and encoding='ISO-8859-1', each after one blank, the word is found at 20,
    // the equals sign at 28 and the quote at 29. The closing quote, which must be the same
    // character, is at 40, and the ten characters between come back as "iso-8859-1".
    std::size_t i = at + 8;
    while (i < head.size() && IsBlank(head[i]))
        ++i;
    if (i >= head.size() || head[i] != '=') return {};
    ++i;
    while (i < head.size() && IsBlank(head[i]))
        ++i;
    if (i >= head.size() || (head[i] != '"' && head[i] != '\'')) return {};
    const std::size_t end = head.find(head[i], i + 1);
    if (end == std::string_view::npos) return {};
    return AsciiLowerCase(head.substr(i + 1, end - i - 1));
}

struct TextBudget {
    std::size_t bytes = kMaxTextBytes;
    std::size_t nodes = kMaxTextNodes;
};

// The text content of a node: its text and CDATA below it, entities resolved.
void AppendText(const xmlNode* node, std::string& out, TextBudget& budget, int entityDepth) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (budget.nodes == 0) return;
        --budget.nodes;
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (c->content != nullptr) {
                const std::string_view text = reinterpret_cast<const char*>(c->content);
                const std::size_t take = std::min(text.size(), budget.bytes);
                out.append(text.substr(0, take));
                budget.bytes -= take;
            }
            break;
        case XML_ELEMENT_NODE:
            AppendText(c, out, budget, entityDepth);
            break;
        case XML_ENTITY_REF_NODE:
            if (entityDepth < kMaxEntityDepth) {
                // Without XML_PARSE_NOENT the parser leaves references as nodes, and the entity's
                // content hangs below its declaration as children. An xmlEntity begins with the
                // same fields as an xmlNode, so the cast can be used to reach them.
                const xmlEntity* entity = xmlGetDocEntity(c->doc, c->name);
                if (entity != nullptr)
                    AppendText(reinterpret_cast<const xmlNode*>(entity), out, budget, entityDepth + 1);
            }
            break;
        default:
            break;
        }
    }
}

// The qualified name, as the document writes it: "content:encoded", "item".
bool HasName(const xmlNode* node, std::string_view qualified) {
    if (node->type != XML_ELEMENT_NODE) return false;
    const std::string_view local = reinterpret_cast<const char*>(node->name);
    // An element in a default namespace has a namespace without a prefix and is matched by its
    // local name alone.
    if (node->ns == nullptr || node->ns->prefix == nullptr) return local == qualified;
    const std::string_view prefix = reinterpret_cast<const char*>(node->ns->prefix);
    // "content:encoded" has 15 characters, 7 + 1 + 7, and the parts are compared in place. The
    // prefix counts as text: the same namespace bound to another prefix does not match.
    return qualified.size() == prefix.size() + 1 + local.size() &&
           qualified.substr(0, prefix.size()) == prefix && qualified[prefix.size()] == ':' &&
           qualified.substr(prefix.size() + 1) == local;
}

const xmlNode* FirstChildNamed(const xmlNode* node, std::string_view name) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
        if (HasName(c, name)) return c;
    return nullptr;
}

class Reader {
public:
    explicit Reader(FeedDocument& d) : d_(d) {}

    void Walk(const xmlNode* node) {
        for (const xmlNode* c = node; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            // Nodes are tested before their children, so this is the first title in document
            // order. Only pointers are kept; the tree must live until Finish has run.
            if (!title_ && HasName(c, "title")) title_ = c;
            if (!channel_ && HasName(c, "channel")) channel_ = c;
            if (HasName(c, "item")) d_.Items.push_back(Item(c));
            // An item inside another is found as well, after the outer one. The parser's nesting
            // limit, which stays on without XML_PARSE_HUGE, bounds this recursion.
            Walk(c->children);
        }
    }

    void Finish() {
        // Runs after the walk, when it is known whether there were items; the titles get what the
        // items left of the budget.
        if (title_) d_.ChannelTitle = Text(title_);
        if (d_.Items.empty() && channel_)
            if (const xmlNode* t = FirstChildNamed(channel_, "title")) d_.ChannelTitle = Text(t);
    }

private:
    std::string Text(const xmlNode* node) {
        std::string out;
        if (node != nullptr) AppendText(node, out, budget_, 0);
        return out;
    }
    FeedItem Item(const xmlNode* item) {
        // Braced initialisers run left to right, so the budget is spent in this order, which must
        // stay that of FeedItem's members. A missing child is null and gives an empty text.
        return {Text(FirstChildNamed(item, "title")), Text(FirstChildNamed(item, "description")),
                Text(FirstChildNamed(item, "content:encoded")), Text(FirstChildNamed(item, "link"))};
    }

    FeedDocument& d_;
    TextBudget budget_;
    const xmlNode* title_ = nullptr;
    const xmlNode* channel_ = nullptr;
};

// Takes the place of libxml2's default handler, which prints to stderr.
void Silent(void*, const char*, ...) {}

} // namespace

std::string SniffXmlEncoding(std::string_view bytes) {
    const Mark* mark = Find(bytes, kByteOrderMarks);
    if (mark != nullptr) bytes.remove_prefix(mark->bytes.size());
    if (mark == nullptr) mark = Find(bytes, kWidePatterns);
    std::string_view head = bytes.substr(0, kDeclarationBytes);
    std::string decoded;
    // In UTF-8 the declaration is plain ASCII and can be read as it is; wide text has to be
    // decoded first. A failed decoding leaves nothing to search.
    if (mark != nullptr && mark->charset != "utf-8") {
        decoded = DecodeNamedCharset(head, mark->charset).value_or(std::string());
        head = decoded;
    }
    return DeclaredEncoding(head);
}

std::string FeedCharset(std::string_view bytes, std::string_view httpCharset) {
    if (const Mark* mark = Find(bytes, kByteOrderMarks)) return std::string(mark->charset);
    const std::string http = AsciiLowerCase(httpCharset);
    if (Convertible(http)) return http;
    if (const Mark* wide = Find(bytes, kWidePatterns)) return std::string(wide->charset);
    // A document in bytes cannot be in a wide charset, whatever it declares.
    const std::string declared = SniffXmlEncoding(bytes);
    if (Convertible(declared) && !IsWideCharset(declared)) return declared;
    return "utf-8";
}

FeedDocument ParseFeed(std::string_view bytes, std::string_view httpCharset) {
    FeedDocument d;
    if (bytes.size() > kMaxFeedBytes) {
        d.Error = "The document is larger than " + std::to_string(kMaxFeedBytes / (1024 * 1024)) + " MB.";
        return d;
    }
    d.Charset = FeedCharset(bytes, httpCharset);
    if (const Mark* mark = Find(bytes, kByteOrderMarks)) bytes.remove_prefix(mark->bytes.size());
    // Every text of the document is UTF-8 from here on; the parser is told so
    // and ignores what the declaration says.
    const std::string text = DecodeNamedCharset(bytes, d.Charset).value_or(std::string(bytes));
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // Set on each call, outside the once-only part, because libxml2 keeps this handler per thread.
    xmlSetGenericErrorFunc(nullptr, Silent);
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               xmlFreeParserCtxt);
    if (!context) {
        d.Error = "The XML parser could not be started.";
        return d;
    }
    // Neither XML_PARSE_NOENT nor XML_PARSE_DTDLOAD is given: references stay in the tree for
    // AppendText to expand within its budget, and no external DTD is read.
    constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlCtxtReadMemory(context.get(), text.data(),
                                                                               static_cast<int>(text.size()),
                                                                               nullptr, "UTF-8", kOptions),
                                                             xmlFreeDoc);
    if (!doc || context->wellFormed == 0) {
        // The error belongs to the context, so its text is copied while the context lives.
        const xmlError* error = xmlCtxtGetLastError(context.get());
        std::string message = error != nullptr && error->message != nullptr ? error->message : "not XML";
        while (!message.empty() && IsBlank(message.back()))
            message.pop_back();
        d.Error = "The document is not well-formed XML";
        if (error != nullptr && error->line > 0) d.Error += " (line " + std::to_string(error->line) + ")";
        d.Error += ": " + message + ".";
        return d;
    }
    d.Parsed = true;
    Reader reader(d);
    reader.Walk(xmlDocGetRootElement(doc.get()));
    reader.Finish();
    return d;
}

} // namespace zora
