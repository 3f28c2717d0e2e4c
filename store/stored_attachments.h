#pragma once
// Attachments of stored mails written to files on demand: the names under
// which they are listed, unique names in the target folder, unpacking of zip
// attachments, and the fallback when a name cannot be used. A name from the
// mail never leaves the target folder.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>
#include <string_view>

namespace zora {

class TIdAttachment;

// Where a file that could not be written is told: the main window shows the
// text in an information box, a save thread writes it to its log.
class AttachmentSaveReport {
public:
    virtual ~AttachmentSaveReport() = default;
    // "Could not save " (message 8) followed by the path.
    virtual void CouldNotSave(const std::string& text) = 0;
};

// The name under which an attachment is listed: its file name (control
// characters blanked) when that has an extension; a name without one gets the
// part's index and an extension from the media type; a part without a name
// becomes "message<i>.eml", "image<i>.jpeg" (.jpg, .gif, .bmp) or
// "unknown<i>.dat". contentType is the lower-cased media type; the tests on
// it are case-sensitive substring tests.
std::string MimeTypeToExtension(std::string_view fileName, std::string_view contentType, int index);

// Writes the part into the folder (created with its parents) under its own
// file name, numbered before the extension when the name is taken (a.pdf,
// a0.pdf, a1.pdf), and returns the path written. A name that cannot be used
// falls back to "0" + its extension, "1" + ...; when that fails too the
// report is told and the result is empty. With allowUnzip a ".zip" part is
// written to UserFolder + "temp/" and unpacked into the folder instead, and
// the result is empty; errors of unpacking (ZipError, FileError) propagate.
std::string SaveAttachmentPart(TIdAttachment& part, const std::string& folder, bool allowUnzip,
                               AttachmentSaveReport& report);
// The same under the given file name instead of the part's own.
std::string SaveAttachmentPartAs(TIdAttachment& part, const std::string& folder, std::string_view fileName,
                                 bool allowUnzip, AttachmentSaveReport& report);

// Copies each file of the list into the folder under a unique name and
// replaces its entry by the copy's path; an entry whose copy fails is told to
// the report and stays as it was.
void CopyFilesToFolder(StringList& files, const std::string& folder, AttachmentSaveReport& report);

// Reads the stored mail's full copy (under MailFileLock) and saves every
// attachment whose listed name, decoded for display, equals name (UTF-8) into
// the folder under that name; returns the path of the last one saved, empty
// when none was. A mail that cannot be read raises StoreError.
std::string ExtractStoredAttachment(const TMailFile& record, const std::string& folder,
                                    const std::string& name, AttachmentSaveReport& report);

// Reads the stored mail and saves all of its attachments into the folder,
// adding the path of each file written to paths.
void SaveStoredAttachments(const TMailFile& record, const std::string& folder, StringList& paths,
                           AttachmentSaveReport& report);

} // namespace zora
