#pragma once
// The profile password is never stored: Setup.ini keeps a salted one-way
// verifier of it, one line of printable characters that names its scheme:
//   pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>

#include <string>
#include <string_view>

namespace zora {

// A verifier of the password's UTF-8 bytes with a fresh random salt; empty
// for an empty password. Throws std::runtime_error when no random salt can be had.
std::string MakePasswordVerifier(std::string_view password);

// True when the typed text gives the stored verifier. A line of another
// scheme, or a malformed one, never matches.
bool CheckPasswordVerifier(std::string_view verifier, std::string_view typed);

} // namespace zora
