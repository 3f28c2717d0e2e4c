#pragma once

#include <string>
#include <string_view>

namespace zora {

// The MD5 digest (RFC 1321) of bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

} // namespace zora
