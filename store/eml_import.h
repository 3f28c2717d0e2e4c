#pragma once
// The import of a message file into a folder of the store.

#include <string>

namespace zora {

// Parses the file, files its text (written again by the message writer) in
// the body file and its record at the top of the index, in `folder` (UTF-8,
// ending in "\"), without an account. The sender's address is collected.
// Main thread. Throws EIdMessageCannotLoad for a file that cannot be read,
// StoreError or FileError when the store cannot take it: nothing is filed then.
void ImportEmlFile(const std::string& path, const std::string& folder);

} // namespace zora
