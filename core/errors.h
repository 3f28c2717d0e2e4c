#pragma once

#include <stdexcept>
#include <string>

namespace zora {

// A file could not be opened, read, written or replaced. The message names the
// file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds "<what> '<path>': <strerror(err)>".
std::string FileErrorText(const std::string& what, const std::string& path, int err);

} // namespace zora
