#pragma once
// The temporary files of a profile: everything below its "temp/" folder and
// a fixed set of scratch files in the profile folder itself.

#include <string>
#include <string_view>

namespace zora {

// Deletes every file below UserFolder + "temp/" (the folders stay) and each
// scratch file of the profile folder that exists. A file that cannot be
// deleted stays, without a message. Links are removed, never followed: a
// "temp" that is itself a link, or a link to a folder inside it, leads
// nowhere.
void DeleteTempFiles(const std::string& userFolder);

// The page file of a viewer: prefix + n + ".html" (relative to UserFolder) for
// the first n from 0 that names no file yet ("temp/Mail0.html").
std::string GetUniqueHtmlFileName(std::string_view prefix);

} // namespace zora
