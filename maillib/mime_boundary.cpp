/*
 * Keeps the boundaries of nested multipart containers in a vector used as a stack, where looking
 * past the entries gives an empty string or -1 but popping an empty stack throws.
 */
#include "maillib/mime_boundary.h"

#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"

namespace zora {

void TIdMIMEBoundary::Push(std::string boundary, int parentPart) {
    entries_.push_back({std::move(boundary), parentPart});
}

void TIdMIMEBoundary::Pop() {
    if (entries_.empty()) throw EIdException("List index out of bounds (0)");
    entries_.pop_back();
}

std::string TIdMIMEBoundary::Boundary() const {
    return entries_.empty() ? std::string() : entries_.back().boundary;
}

std::string TIdMIMEBoundary::BoundaryAt(std::size_t fromTop) const {
    // With three entries, 0 reads index 2 and 2 reads index 0.
    return fromTop < entries_.size() ? entries_[entries_.size() - 1 - fromTop].boundary : std::string();
}

int TIdMIMEBoundary::ParentPart() const {
    return entries_.empty() ? -1 : entries_.back().parentPart;
}

std::string TIdMIMEBoundary::FindBoundary(std::string_view contentType) {
    return ParameterValue(contentType, "boundary");
}

} // namespace zora
