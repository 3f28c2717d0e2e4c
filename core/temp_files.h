#pragma once
// The temporary files of a profile: everything below its "temp/" folder and
// a fixed set of scratch files in the profile folder itself.

#include <string>

namespace zora {

// Deletes every file below UserFolder + "temp/" (the folders stay) and each
// scratch file of the profile folder that exists. A file that cannot be
// deleted stays, without a message. Links are removed, never followed: a
// "temp" that is itself a link, or a link to a folder inside it, leads
// nowhere.
void DeleteTempFiles(const std::string& userFolder);

} // namespace zora
