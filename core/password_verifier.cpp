/*
 * Turns a password into a one-line verifier and checks typed text against such a line. Making one
 * draws a random salt, derives a key with PBKDF2 and writes scheme, count, salt and key joined by
 * "$". Checking splits the line, validates each field, derives a key from the typed text with the
 * stored salt and count, and compares the two keys.
 */
#include "core/password_verifier.h"

#include "core/number_text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace zora {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Used for new verifiers only. A check takes the count from the line, so changing this leaves
// stored verifiers usable.
constexpr int kIterations = 210000;
// A stored count above this is refused, so a doctored line cannot stall the login.
constexpr int kMaxIterations = 10000000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;

std::string Hex(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Takes lower-case digits only, as Hex writes them, two to a byte: "a3" gives 10 * 16 + 3 = 163.
bool FromHex(std::string_view text, std::vector<unsigned char>& out) {
    if (text.empty() || text.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::vector<unsigned char> DeriveKey(std::string_view password, const std::vector<unsigned char>& salt,
                                     int iterations, std::size_t length) {
    std::vector<unsigned char> key(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

// Splits at "$" into exactly four fields.
bool SplitFields(std::string_view line, std::string_view (&fields)[4]) {
    // Three cuts leave the fourth field in line; one more "$" in it makes the split fail.
    for (int i = 0; i < 3; ++i) {
        const auto p = line.find('$');
        if (p == std::string_view::npos) return false;
        fields[i] = line.substr(0, p);
        line.remove_prefix(p + 1);
    }
    fields[3] = line;
    return line.find('$') == std::string_view::npos;
}

} // namespace

std::string MakePasswordVerifier(std::string_view password) {
    // An empty password gives an empty line, which has no fields and so matches no typed text, not
    // even an empty one.
    if (password.empty()) return {};
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + Hex(salt) + "$" +
           Hex(DeriveKey(password, salt, kIterations, kKeyBytes));
}

bool CheckPasswordVerifier(std::string_view verifier, std::string_view typed) {
    std::string_view fields[4];
    if (!SplitFields(verifier, fields) || fields[0] != kScheme) return false;
    const auto iterations = ParseInt(fields[1]);
    if (!iterations || *iterations < 1 || *iterations > kMaxIterations) return false;
    std::vector<unsigned char> salt, stored;
    if (!FromHex(fields[2], salt) || !FromHex(fields[3], stored)) return false;
    // Accepts keys of 32 to 128 hex digits; new verifiers have 64.
    if (stored.size() < 16 || stored.size() > 64) return false;
    // The stored key sets the length to derive, so both buffers compared below are equally long.
    const auto derived = DeriveKey(typed, salt, *iterations, stored.size());
    // CRYPTO_memcmp takes the same time wherever the keys differ.
    return CRYPTO_memcmp(derived.data(), stored.data(), stored.size()) == 0;
}

} // namespace zora
