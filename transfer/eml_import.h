#pragma once
// Filing a message file (".eml") into a folder of the store, as a mail of no
// account. Used by the main window's import and by the import of mails.

#include "store/mail_records.h"
#include "store/stored_attachments.h"

#include <string>

namespace zora {

// Reads the file as it lies on the disk (CR LF or bare LF line ends, no
// dot-stuffing: a line "." and a line "..x" are text), files it into
// `folder` and saves the index; collects the sender's address. With
// SaveAttachmentsInFolder its attachments go into "Attachments" as well,
// failures told to `report`. Returns the record filed. Throws FileError
// when the file cannot be read, StoreError when the mail cannot be stored;
// nothing is filed then. Main thread.
TMailFile ImportEmlFile(const std::string& filePath, const std::string& folder, AttachmentSaveReport& report);

} // namespace zora
