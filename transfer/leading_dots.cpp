#include "transfer/leading_dots.h"

#include <cstddef>
#include <utility>

namespace zora {

namespace {

bool LineStartsWithDot(const std::string& raw, std::size_t at) {
    return at < raw.size() && raw[at] == '.' && (at == 0 || raw[at - 1] == '\n');
}

} // namespace

bool StuffLeadingDots(std::string& raw) {
    std::size_t dots = 0;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (LineStartsWithDot(raw, at)) ++dots;
    }
    if (dots == 0) return false;
    std::string stuffed;
    stuffed.reserve(raw.size() + dots);
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (LineStartsWithDot(raw, at)) stuffed += '.';
        stuffed += raw[at];
    }
    raw = std::move(stuffed);
    return true;
}

} // namespace zora
