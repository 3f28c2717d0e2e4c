/*
 * Joins recipient lists without doubling separators.
 */
#include "compose/address_fields.h"

namespace zora {

std::string AppendAddresses(std::string_view field, std::string_view addresses) {
    std::string out(field);
    if (addresses.empty()) return out;
    const std::size_t last = out.find_last_not_of(" \t");
    if (last == std::string::npos) return std::string(addresses); // empty or blanks only
    // "x  " and "y" give "x; y". "x;" gets one blank, and "x; " is kept as it is.
    if (out[last] != ';') {
        out.erase(last + 1);
        out += "; ";
    } else if (last + 1 == out.size()) {
        out += ' ';
    }
    return out + std::string(addresses);
}

} // namespace zora
