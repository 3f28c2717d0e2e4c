#pragma once
// XML documents from outside (server replies), on libxml2. A document is
// read as its byte-order mark and declaration say, without loading a DTD,
// an external entity or anything from the network: a document that
// declares a document type is refused. Elements are matched by namespace
// and local name, whatever prefix the document gives them.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace zora {

// The text does not parse. Line and Column count from 1 (0: unknown).
class XmlParseError : public std::runtime_error {
public:
    XmlParseError(const std::string& message, int line, int column)
        : std::runtime_error(message), line_(line), column_(column) {}
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    int line_;
    int column_;
};

class XmlElement {
public:
    explicit XmlElement(_xmlNode* node) : node_(node) {}

    bool Is(std::string_view ns, std::string_view localName) const;
    // The child elements in document order.
    std::vector<XmlElement> Children() const;
    // The first child element of that name.
    std::optional<XmlElement> FindChild(std::string_view ns, std::string_view localName) const;
    // Every element of that name below this one, in document order.
    std::vector<XmlElement> Descendants(std::string_view ns, std::string_view localName) const;
    // The text of all descendants joined, UTF-8.
    std::string Text() const;
    std::string LocalName() const;

private:
    _xmlNode* node_;
};

class XmlDocument {
public:
    // Throws XmlParseError: the text does not parse, has no root element, or
    // declares a document type. forceUtf8: read as UTF-8 whatever the
    // declaration names.
    explicit XmlDocument(std::string_view text, bool forceUtf8 = false);
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument();

    XmlElement Root() const;

private:
    _xmlDoc* doc_ = nullptr;
};

} // namespace zora
