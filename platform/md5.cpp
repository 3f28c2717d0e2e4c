/*
 * Hashes the bytes with one OpenSSL call and writes each digest byte as two digits, high half
 * first: 0x3A becomes "3a".
 */
#include "platform/md5.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace zora {

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A library set up without MD5 fails here, and no digest would exist to print.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available.");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

} // namespace zora
