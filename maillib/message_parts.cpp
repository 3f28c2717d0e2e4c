/*
 * Implements text and attachment parts and the list that owns them. Content type and disposition
 * are taken from a part's header lines whenever asked for. Attachment content being read goes
 * through PrepareTempStream, the sink it returns and FinishTempStream, in that order; it starts in
 * memory and moves to a temporary file when it outgrows the owner message's bound. inMemory_ tells
 * the reading and saving methods where to look. Containers are recorded as part indices, so Delete
 * has to renumber them.
 */
#include "maillib/message_parts.h"

#include "core/ascii.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_files.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "maillib/message_encoders.h"

#include <filesystem>
#include <unistd.h>

namespace zora {

std::string TIdMessagePart::GetCharSet(std::string_view contentType) {
    return ParameterValue(contentType, "charset");
}

std::string TIdMessagePart::ResolveContentType(std::string_view value) const {
    if (!value.empty()) return std::string(FirstToken(value));
    const TIdMessage& message = parts_.OwnerMessage();
    if (message.Encoding() != TIdMessageEncoding::meMIME) return {};
    // The container is the parent part, or the mail itself at the top.
    const std::string container = ParentPart >= 0 && static_cast<std::size_t>(ParentPart) < parts_.Count()
                                      ? parts_[static_cast<std::size_t>(ParentPart)].ContentType()
                                      : message.ContentType;
    // Only the start is compared, so a container type that still carries parameters matches too.
    return AsciiStartsWithIgnoreCase(container, "multipart/digest") ? "message/rfc822" : "text/plain";
}

int TIdMessagePart::Index() const {
    return parts_.IndexOf(*this);
}

TIdText::TIdText(TIdMessageParts& parts, const StringList* lines) : TIdMessagePart(parts) {
    if (lines != nullptr) Body = *lines;
}

std::string TIdText::ContentType() const {
    return std::string(FirstToken(Headers.Values("Content-Type")));
}

void TIdText::SetContentType(std::string_view value) {
    // The old charset must be read before the header is overwritten. Setting text/html over
    // "text/plain; charset=utf-8" gives text/html; CHARSET="utf-8"; other parameters are dropped.
    const std::string charset = GetCharSet(Headers.Values("Content-Type"));
    Headers.SetValue("Content-Type", std::string(value) + "; CHARSET=\"" + charset + "\"");
}

void TIdText::SetCharSet(std::string_view value) {
    TIdMessagePart::SetCharSet(value);
    // ContentType() yields the bare media type here, so the old charset parameter is replaced
    // rather than doubled.
    Headers.SetValue("Content-Type", ContentType() + "; CHARSET=\"" + std::string(value) + "\"");
}

bool TIdText::IsBodyEncodingRequired() const {
    for (const std::string& line : Body) {
        for (const char c : line) {
            // Where char is signed, bytes from 128 up are negative and would never exceed 127
            // without the cast.
            if (static_cast<unsigned char>(c) > 127) return true;
        }
    }
    return false;
}

std::string TIdAttachment::ContentType() const {
    return std::string(FirstToken(Headers.Values("Content-Type")));
}

std::string TIdAttachment::ContentDisposition() const {
    return std::string(FirstToken(Headers.Values("Content-Disposition")));
}

std::string TIdAttachment::ContentTypeName() const {
    return ParameterValue(Headers.Values("Content-Type"), "name");
}

void TIdAttachment::SaveToStream(ByteSink& dest) {
    std::istream& in = OpenLoadStream();
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        dest.Append(std::string_view(buf, static_cast<std::size_t>(in.gcount())));
    CloseLoadStream();
}

TIdAttachmentFile::TIdAttachmentFile(TIdMessageParts& parts, const std::string& path) : TIdAttachment(parts) {
    // Without a path the part stays empty until PrepareTempStream. With one, FileIsTempFile stays
    // false, so the caller's file is not deleted with the part.
    if (path.empty()) return;
    FileName = std::filesystem::path(path).filename().string();
    StoredPathName = path;
}

TIdAttachmentFile::~TIdAttachmentFile() {
    RemoveTempFile();
}

void TIdAttachmentFile::RemoveTempFile() {
    if (FileIsTempFile && !StoredPathName.empty()) ::unlink(StoredPathName.c_str());
    FileIsTempFile = false;
}

std::istream& TIdAttachmentFile::OpenLoadStream() {
    if (inMemory_) {
        memoryStream_.Reset(content_);
        return memoryStream_;
    }
    // Closing a stream that is not open sets failbit, and an earlier read leaves eofbit; clear
    // removes both before the file is opened again.
    loadStream_.close();
    loadStream_.clear();
    loadStream_.open(StoredPathName, std::ios::binary);
    return loadStream_;
}

void TIdAttachmentFile::CloseLoadStream() {
    loadStream_.close();
}

ByteSink& TIdAttachmentFile::PrepareTempStream() {
    // This needs the old StoredPathName, so it runs before the name is cleared. A file given by
    // the caller is only forgotten, not deleted.
    RemoveTempFile();
    StoredPathName.clear();
    content_.clear();
    inMemory_ = true;
    return contentSink_;
}

void TIdAttachmentFile::ContentSink::Append(std::string_view bytes) {
    // The check comes before the append, so memory never exceeds the bound: with a bound of 100
    // and 90 bytes held, 20 more move the 90 to the file and then follow them there. Exactly 100
    // stays in memory.
    if (part_.inMemory_ &&
        part_.content_.size() + bytes.size() > part_.Collection().OwnerMessage().AttachmentMemoryBound)
        part_.MoveContentToTempFile();
    if (part_.inMemory_)
        part_.content_.append(bytes);
    else
        part_.tempFileStream_.Append(bytes);
}

void TIdAttachmentFile::MoveContentToTempFile() {
    StoredPathName = MakeTempFilename(Collection().OwnerMessage().AttachmentTempDirectory());
    // Set before the file is written, so that the destructor removes it even if a later step
    // throws.
    FileIsTempFile = true;
    inMemory_ = false;
    tempFileStream_.OpenExisting(StoredPathName);
    tempFileStream_.Append(content_);
    std::string().swap(content_); // its memory goes back now, not with the part
}

void TIdAttachmentFile::FinishTempStream() {
    if (inMemory_) {
        AttachmentBlocked = false; // nothing outside can take it from memory
        return;
    }
    tempFileStream_.Close();
    std::error_code ec;
    // With an error code, exists returns false instead of throwing, so a file that cannot be
    // examined counts as blocked too. The flag is set before the throw below and stays readable
    // afterwards.
    AttachmentBlocked = !std::filesystem::exists(StoredPathName, ec);
    if (AttachmentBlocked && Collection().OwnerMessage().ExceptionOnBlockedAttachments)
        throw EIdMessageCannotLoad("Attachment " + StoredPathName + " is blocked.");
}

void TIdAttachmentFile::SaveToFile(const std::string& fileName) {
    const bool saved = inMemory_ ? WriteNewFile(fileName, content_) : CopyFileTo(StoredPathName, fileName);
    if (!saved) throw EIdException("Error saving attachment.");
}

void TIdMessageParts::Delete(std::size_t index) {
    const int removed = static_cast<int>(index);
    // Read before the erase destroys the part; at() throws on a bad index while the list is still
    // unchanged.
    const int itsParent = items_.at(index)->ParentPart;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    // Parents are part indices: the parts behind the removed one moved up,
    // and what stood in a removed container now stands in its parent.
    for (const auto& part : items_) {
        // Removing part 1, which stood in part 0, turns a ParentPart of 1 into 0 and one of 3 into
        // 2; 0 and -1 stay.
        if (part->ParentPart == removed)
            part->ParentPart = itsParent;
        else if (part->ParentPart > removed)
            --part->ParentPart;
    }
}

// Compares addresses, not contents. A part still being constructed by Add is not in the list yet
// and gets -1.
int TIdMessageParts::IndexOf(const TIdMessagePart& part) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == &part) return static_cast<int>(i);
    }
    return -1;
}

void TIdMessageParts::SetAttachmentEncoding(std::string_view name) {
    // Called only for its exception: an unknown name throws here, and the previous encoding stays
    // in place.
    TIdMessageEncoderList::ByName(name);
    attachmentEncoding_ = name;
}

void TIdMessageParts::CountParts() {
    AttachmentCount = TextPartCount = RelatedPartCount = 0;
    for (const auto& part : items_) {
        if (part->PartType() == TIdMessagePartType::mptAttachment)
            ++AttachmentCount;
        else
            ++TextPartCount;
        // Counted on top of the two kinds, so an attachment with a Content-ID raises both
        // AttachmentCount and RelatedPartCount.
        if (!part->ContentID().empty()) ++RelatedPartCount;
    }
}

} // namespace zora
