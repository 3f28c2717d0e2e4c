#pragma once
// Packing the attachments of an outgoing mail into one zip archive, and
// unpacking a received zip attachment into a folder. Entry names from an
// archive never leave the target folder, and an archive that would unpack to
// more than kMaxUnzippedBytes is refused before anything is written.

#include "core/string_list.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zora {

// A zip archive could not be read, written or unpacked; the message says why.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Mail attachments are far smaller; an archive claiming more is a zip bomb.
inline constexpr std::uint64_t kMaxUnzippedBytes = 512ull * 1024 * 1024;

// A free archive name in UserFolder + "temp/" (created when missing):
// "ZoraMail_Attachments.zip", else "ZoraMail_Attachments0.zip", 1, 2, ...
std::string GetAttachmentZipName();

// Zips the existing files of the list whose extension (lower-cased, with its
// dot) is not on the do-not-zip list into the archive, each under its bare
// file name at the highest compression, replacing entries of the same name.
// The list then holds the archive (when anything was zipped) followed by the
// existing excluded files in their order; missing files are dropped. Throws
// ZipError.
void ZipAttachments(const std::string& archivePath, StringList& attachments, const StringList& doNotZip);

// On entry the list holds the zip file and the target folder; on return the
// paths of the unpacked files, each once. Every file lands directly in the
// target folder (created, one level) under the last part of its entry name,
// replacing a file of that name; folder entries, links and names with nothing
// usable left are skipped. A missing zip file gives an empty list. Throws
// ZipError for a damaged or oversized archive (the list is then empty) and
// FileError when the target cannot be written.
void UnzipFile(StringList& list);

} // namespace zora
