#pragma once
// File names that come from outside (attachment names, zip entries) and the
// numbered names that keep saved files from replacing each other.

#include <string>
#include <string_view>

namespace zora {

// A name from outside reduced so that it cannot leave its folder: only the
// part after the last "/" or "\" is kept and NUL bytes are dropped. Empty when
// nothing usable remains (an empty name, ".", ".." or only dots); callers
// refuse such a name or put their own in its place.
std::string SafeFileName(std::string_view name);

// The folder with a "/" at its end (an empty folder stays empty).
std::string WithTrailingSlash(std::string_view folder);

// The extension of a file name with its dot ("" when the last component has
// no dot), as written.
std::string FileExtension(std::string_view name);

// The name with the decimal number inserted before its extension ("a.pdf", 0
// gives "a0.pdf"; "readme", 3 gives "readme3").
std::string NumberedFileName(std::string_view name, int number);

// The first of folder + name, folder + name numbered 0, 1, 2, ... that names
// no existing file (or folder).
std::string FreeFilePath(std::string_view folder, std::string_view name);

// Creates the first free one of those names as an empty file, exclusively,
// so that two threads saving the same name never take the same file, and
// returns its path. With plainFirst false the numbered names alone are tried.
// Throws FileError when a file cannot be created for another reason than an
// existing name (a name too long, a folder that cannot be written).
std::string CreateFreeFile(std::string_view folder, std::string_view name, bool plainFirst = true);

} // namespace zora
