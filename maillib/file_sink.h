#pragma once
// A file written through the coders' sink: the content files of attachments.

#include "maillib/coders/coder.h"

#include <string>

namespace zora {

class FileSink final : public ByteSink {
public:
    FileSink() = default;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink();

    // Opens an existing file for writing from its start, emptying it; never
    // follows a symbolic link. Throws FileError.
    void OpenExisting(const std::string& path);
    // Creates the file, which must not exist yet (mode 0600). Throws FileError.
    void CreateNew(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Throws FileError when a write fails (a full disk).
    void Append(std::string_view bytes) override;
    // Throws FileError when the last writes could not be completed.
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace zora
