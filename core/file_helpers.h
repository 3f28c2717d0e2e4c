#pragma once
// Whole-file reads and writes, sizes and copies. Every write of a data file
// goes through a safe save: a crash or a full disk leaves either the old or
// the new file, never a mix and never nothing.

#include <cstdint>
#include <functional>
#include <sstream>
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
// The same with the bytes handed over in pieces by `fill`, each piece written
// as it comes, so that a large file need not be built in memory first.
using PieceSink = std::function<void(std::string_view)>;
void SafeSave(const std::string& path, const std::function<void(const PieceSink&)>& fill);
// Replaces a scratch file (a page about to be shown, rewritten at the next
// look) the same way but without flushing it: readers never see half a file,
// and a crash loses nothing that matters.
void ReplaceScratchFile(const std::string& path, std::string_view bytes);

// Flushes the folder holding the path, so that renames and removals in it
// are on the disk. A folder that cannot be opened is left as it is.
void SyncFolderOf(const std::string& path);

// A memory stream holding the bytes of the text, read and write positions at 0.
std::stringstream StringToStream(std::string_view text);

// The size of a file in bytes. Throws FileError when it does not exist or is
// not a file.
std::int64_t FileSizeOf(const std::string& path);

// Copies the bytes of a file (not its time stamps or permissions) to the
// target through a safe save, replacing a target that exists. Returns false
// when the source cannot be read or the target cannot be written; the target
// is then left as it was. Never throws for file errors, so a caller copying
// many files can go on and report the failures at the end.
[[nodiscard]] bool CopyFileBlockwise(const std::string& source, const std::string& target);

} // namespace zora
