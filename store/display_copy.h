#pragma once
// A mail whose attachments cannot all be shown inside a message view gets a
// second, display copy right after its full copy: the same message without
// those attachment parts and with its header fields cleared. Views read the
// display copy; attachment extraction, export and upload the full copy.

#include "store/mail_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zora {

// What the decision needs of one attachment-file part of a message.
struct AttachmentPartInfo {
    std::string FileName;
    std::string ContentId;          // empty when the part has none
    std::string ContentDisposition; // the header's value as it stands
};

// ".htm", ".html", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".mp3", ".avi",
// ".wav", compared exactly: callers pass the lower-cased extension with its dot.
bool IsViewableExtension(std::string_view ext);

// Some attachment part has no Content-ID, or has one but cannot be shown.
bool NeedsDisplayCopy(const std::vector<AttachmentPartInfo>& parts);
// The part stays in the display copy: it can be shown and is referenced by a
// Content-ID or marked "inline".
bool KeepsInDisplayCopy(const AttachmentPartInfo& part);

// The parsed message as StoreMessage sees it (the message model implements it).
class DisplayCopySource {
public:
    virtual ~DisplayCopySource() = default;
    // Every attachment-file part, in part order.
    virtual std::vector<AttachmentPartInfo> AttachmentParts() const = 0;
    // Removes the attachment parts that KeepsInDisplayCopy refuses, clears the
    // header fields and returns the message as the message writer writes it.
    virtual std::string WriteDisplayCopy() = 0;
};

// Appends the full text as the full copy and, when the message needs one, its
// display copy; fills the record's positions. A display copy that cannot be
// made or written leaves the mail with its full copy only, which the record's
// view positions then describe. Throws when the full copy cannot be written.
void StoreMessage(TMailFile& record, DisplayCopySource& message, std::string_view text);

} // namespace zora
