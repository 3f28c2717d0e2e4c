#pragma once
// Whole-file reads and writes. Every write of a data file goes through
// SafeSave: a crash or a full disk leaves either the old or the new file,
// never a mix and never nothing.

#include <cstdint>
#include <string>
#include <string_view>

namespace zora {

// The whole file as bytes. Throws FileError when it cannot be opened or read.
std::string ReadFileToString(const std::string& path);

// Replaces the file by exactly these bytes through a safe save.
void WriteStringToFile(std::string_view text, const std::string& path);

// Writes a new file beside the old one, flushes it to disk, renames it over
// the old name and syncs the folder. Throws FileError; on failure the old file
// is untouched and no temporary file is left behind.
void SafeSave(const std::string& path, std::string_view bytes);

} // namespace zora
