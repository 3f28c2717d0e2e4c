#include "transfer/leading_dots.h"

#include "maillib/dot_stuffing.h"

#include <utility>

namespace zora {

bool StuffLeadingDots(std::string& raw) {
    // Most mail has no such line: then there is nothing to copy.
    if (!raw.starts_with('.') && raw.find("\n.") == std::string::npos) return false;
    std::string stuffed;
    stuffed.reserve(raw.size());
    DotStuffer().Append(raw, [&stuffed](std::string_view piece) { stuffed += piece; });
    raw = std::move(stuffed);
    return true;
}

} // namespace zora
