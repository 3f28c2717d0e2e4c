#pragma once
// The stack of multipart boundaries met while a message is read or written,
// each with the index of the part that opened it.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

class TIdMIMEBoundary {
public:
    void Push(std::string boundary, int parentPart);
    // Throws EIdException on an empty stack.
    void Pop();
    void Clear() { entries_.clear(); }

    // The top boundary; empty when the stack is empty.
    std::string Boundary() const;
    // The part index of the top; -1 when the stack is empty.
    int ParentPart() const;
    // The boundary levels down from the top (0 is the top); empty below the bottom.
    std::string BoundaryAt(std::size_t fromTop) const;
    std::size_t Count() const { return entries_.size(); }

    // The boundary parameter of a content type, without quotes; empty when none.
    static std::string FindBoundary(std::string_view contentType);

private:
    struct Entry {
        std::string boundary;
        int parentPart;
    };
    std::vector<Entry> entries_; // the top is at the back
};

} // namespace zora
