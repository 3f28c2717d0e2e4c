/*
 * Parses a text into a libxml2 tree and gives access to it through small element values.
 * XmlDocument owns the tree, while an XmlElement only points to a node in it, so elements must not
 * be used after their document is gone. The constructor either leaves a tree with a root element
 * or throws, which is why Root and the searches do not test for a missing node.
 */
#include "platform/xml_document.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <memory>
#include <mutex>

namespace zora {

namespace {

void Init() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// The view points into the tree and copies nothing; a null text becomes an empty view.
std::string_view View(const xmlChar* text) {
    return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// A document type is where entities and external loads come from: none is
// read at all, the parse stops at its start.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    ctxt->_private = ctxt; // marks the refusal
    xmlStopParser(ctxt);
}

using Context = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

// Goes down in document order and passes over comments and processing instructions:
// "<a>x<b>y</b>z</a>" gives "xyz".
void CollectText(xmlNode* node, std::string& out) {
    for (xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out += View(n->content);
        else if (n->type == XML_ELEMENT_NODE)
            CollectText(n, out);
    }
}

void CollectDescendants(xmlNode* node, std::string_view ns, std::string_view localName,
                        std::vector<XmlElement>& out) {
    for (xmlNode* n = node->children; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        XmlElement e(n);
        // A match is added before its own content is searched, so an outer element comes before
        // one of the same name nested in it.
        if (e.Is(ns, localName)) out.push_back(e);
        CollectDescendants(n, ns, localName, out);
    }
}

} // namespace

bool XmlElement::Is(std::string_view ns, std::string_view localName) const {
    if (View(node_->name) != localName) return false;
    // Compares the namespace's address, not its prefix. An element in no namespace matches only an
    // empty ns.
    return View(node_->ns != nullptr ? node_->ns->href : nullptr) == ns;
}

std::vector<XmlElement> XmlElement::Children() const {
    std::vector<XmlElement> out;
    for (xmlNode* n = node_->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE) out.emplace_back(n);
    return out;
}

std::optional<XmlElement> XmlElement::FindChild(std::string_view ns, std::string_view localName) const {
    for (xmlNode* n = node_->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE && XmlElement(n).Is(ns, localName)) return XmlElement(n);
    return std::nullopt;
}

std::vector<XmlElement> XmlElement::Descendants(std::string_view ns, std::string_view localName) const {
    std::vector<XmlElement> out;
    CollectDescendants(node_, ns, localName, out);
    return out;
}

std::string XmlElement::Text() const {
    std::string out;
    CollectText(node_, out);
    return out;
}

std::string XmlElement::LocalName() const {
    return std::string(View(node_->name));
}

XmlDocument::XmlDocument(std::string_view text, bool forceUtf8) {
    Init();
    // The parser takes the length as an int, so a larger size would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        throw XmlParseError("The document is too large.", 0, 0);
    Context ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) throw XmlParseError("The document could not be read (out of memory).", 0, 0);
    // Replaces the handler in this context only; other parsers keep theirs.
    ctxt->sax->internalSubset = RefuseDocumentType;
    ctxt->_private = nullptr;
    // The last two options keep libxml2 from printing its messages; the failure is read from the
    // context below instead.
    int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The encoding passed to the parser and this option work together: the first sets UTF-8, the
    // second keeps the declaration from changing it.
    if (forceUtf8) options |= XML_PARSE_IGNORE_ENC;
    doc_ = xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr,
                             forceUtf8 ? "UTF-8" : nullptr, options);
    const bool refused = ctxt->_private != nullptr;
    // The error belongs to the context, which therefore has to live until the message has been
    // copied.
    const xmlError* error = xmlCtxtGetLastError(ctxt.get());
    if (refused || (doc_ != nullptr && !ctxt->wellFormed) || doc_ == nullptr ||
        xmlDocGetRootElement(doc_) == nullptr) {
        // The destructor does not run for an object whose constructor throws, so the tree has to
        // be freed here.
        if (doc_ != nullptr) xmlFreeDoc(doc_);
        doc_ = nullptr;
        // Tested before the parser's error, so that the reason given is the refusal and not what
        // stopping the parser left behind.
        if (refused)
            throw XmlParseError("The document declares a document type, which is not accepted.", 0, 0);
        if (error != nullptr && error->code != XML_ERR_OK) {
            std::string message = error->message != nullptr ? error->message : "not well-formed";
            // libxml2 ends its messages with a line break, which would split the sentence built
            // here.
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            throw XmlParseError("The document does not parse: " + message + " (line " +
                                    std::to_string(error->line) + ", column " + std::to_string(error->int2) +
                                    ").",
                                error->line, error->int2);
        }
        throw XmlParseError("The document is empty.", 0, 0);
    }
}

XmlDocument::~XmlDocument() {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
}

XmlElement XmlDocument::Root() const {
    return XmlElement(xmlDocGetRootElement(doc_));
}

} // namespace zora
