#include "transfer/leading_dots.h"

#include "maillib/dot_stuffing.h"

#include <utility>

namespace zora {

bool StuffLeadingDots(std::string& raw) {
    std::string stuffed;
    stuffed.reserve(raw.size());
    DotStuffer().Append(raw, [&stuffed](std::string_view piece) { stuffed += piece; });
    if (stuffed.size() == raw.size()) return false;
    raw = std::move(stuffed);
    return true;
}

} // namespace zora
