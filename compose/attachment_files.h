#pragma once
// The files a compose window sends with its mail: the attached files and the
// pictures it shows, copied into the profile's temporary folder. Main thread.

#include <optional>
#include <string>
#include <vector>

namespace zora {

// " (" + the sizes of the files that exist, added up, in whole kilobytes
// (the fraction dropped) + "kb)"; empty when that sum is 0.
std::string AttachmentSizeText(const std::vector<std::string>& paths);

// The first file, in list order, that cannot be read now: missing, no file,
// no read permission, or held under an exclusive lock by another program.
// Nothing when all can be read.
std::optional<std::string> FirstInaccessibleFile(const std::vector<std::string>& paths);

// A copy of the picture in the folder, under its own name, or under the first
// numbered one ("logo0.png", "logo1.png", ...) when a different file holds
// that name already: an existing file with the same bytes is the copy, so
// the same picture inserted twice is copied once, and a picture is never
// shown or sent in place of another of the same name. Returns the copy's
// path. Throws FileError when the picture cannot be read or copied.
std::string CopyPictureIntoFolder(const std::string& picture, const std::string& folder);

// The name given in the save dialog, with ".html" added when it has no extension.
std::string HtmlSaveName(const std::string& name);

} // namespace zora
