// libFuzzer target for encoded words: any header text decodes without an
// exception, and the decoded text holds no NUL byte.
#include "maillib/encoded_words.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::string decoded =
            zora::DecodeHeader(std::string_view(reinterpret_cast<const char*>(data), size));
        if (decoded.find('\0') != std::string::npos) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
