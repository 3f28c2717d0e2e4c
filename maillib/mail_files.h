#pragma once
// Files of the message library: temporary attachment files, sizes and copies.

#include <cstdint>
#include <string>
#include <string_view>

namespace zora {

// The system's temporary folder, read once, ending in "/".
const std::string& TempFolder();

// Creates a new empty file "Indy" + 8 hexadecimal digits + ".tmp" in folder
// (the temporary folder when empty) and returns its name.
std::string MakeTempFilename(const std::string& folder);

// Creates a new empty file prefix + 8 hexadecimal digits + ext in folder (in
// the working folder when folder is no directory) and returns its name. The
// file is created exclusively, so two threads, or another user, can never be
// handed the same file. Throws FileError when no file can be created.
std::string GetUniqueFilename(const std::string& folder, const std::string& prefix, std::string ext);

// Size in bytes. Throws FileError when the file cannot be opened.
std::int64_t FileSizeByName(const std::string& fileName);

// Copies source to dest; false on failure, also when dest exists.
bool CopyFileTo(const std::string& source, const std::string& dest);
// Writes the bytes into a new file; false on failure, also when path exists.
// A file left half written is removed.
bool WriteNewFile(const std::string& path, std::string_view bytes);

} // namespace zora
