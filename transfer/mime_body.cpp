/*
 * Builds an outgoing message as one of six MIME shapes, chosen by whether there is HTML, a picture
 * in use and an attachment. Parts form a flat list in which each names its container by list
 * index, -1 being the top level, so the order of adding is part of the structure.
 * LinkInlinePictures has to run before AddPictures, since it blanks the unused entries and writes
 * the ids the picture parts must carry. Along the way the record collects the names and the total
 * size of the files.
 */
#include "transfer/mime_body.h"

#include "core/ascii.h"
#include "core/file_names.h"
#include "core/latin9.h"
#include "maillib/message.h"
#include "transfer/inline_pictures.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zora {

namespace {

// RFC 5322 asks for lines of at most 78 characters.
constexpr std::size_t kLongLine = 78;

std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The size of a file the mail will carry; it must be a regular file that
// can be opened now, so that the send cannot fail on it later.
std::int64_t ReadableSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw MailBuildError("the file \"" + path + "\" cannot be read: " + std::strerror(errno));
    struct stat st {};
    // A directory can be opened for reading too, so the type is checked, on the descriptor just
    // opened and not by a second look at the path.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) throw MailBuildError("\"" + path + "\" is not a file");
    return st.st_size;
}

// The text lines in the charset (UTF-8 lines pass unchanged).
StringList LinesIn(const StringList& utf8, const std::string& charset) {
    if (charset != kLatin9) return utf8;
    StringList out;
    // A line that does not convert is kept as it is. TextCharset chooses Latin-9 only after the
    // whole text converted, so this is not expected for the plain text.
    for (const std::string& line : utf8)
        out.Add(Utf8ToLatin9(line).value_or(line));
    return out;
}

TIdText& AddText(TIdMessage& msg, std::string_view type, const std::string& charset, const StringList& lines,
                 int parent) {
    TIdText& part = msg.MessageParts.Add<TIdText>();
    part.Body = LinesIn(lines, charset);
    part.SetContentType(type);
    part.SetCharSet(charset);
    // Judged on the converted lines, as those are the bytes to be encoded.
    part.SetContentTransfer(TextTransferEncoding(part.Body));
    part.ParentPart = parent;
    return part;
}

// A container is a text part without a body: it gives the content type, and the parts that name
// its index as their parent are its content.
void AddContainer(TIdMessage& msg, std::string_view contentType, int parent) {
    TIdText& part = msg.MessageParts.Add<TIdText>();
    part.Headers.SetValue("Content-Type", contentType);
    part.ParentPart = parent;
}

void AddFile(TIdMessage& msg, TMailFile& record, const std::string& path, const std::string& name,
             std::string_view disposition, int parent) {
    // Done before the part is added, so an unreadable file throws without leaving a part behind.
    // Files of 1000 and 500 bytes bring EndPos to 1500; text is not counted.
    record.EndPos += ReadableSize(path);
    TIdAttachmentFile& part = msg.MessageParts.Add<TIdAttachmentFile>(path);
    part.FileName = name;
    if (!disposition.empty()) part.SetContentDisposition(disposition);
    part.ParentPart = parent;
    record.Attachments.push_back(name);
}

void AddAttachments(TIdMessage& msg, TMailFile& record, const StringList& files,
                    std::string_view disposition) {
    for (const std::string& path : files)
        AddFile(msg, record, path, NameOf(path), disposition, -1);
}

void AddPictures(TIdMessage& msg, TMailFile& record, const StringList& related, bool lowerCaseNames,
                 int parent) {
    for (std::size_t i = 0; i < related.Count(); ++i) {
        const std::string& path = related[i];
        // Blank entries are skipped but still counted by i: with entries 0 and 2 in use the ids
        // are image00 and image02, as in the HTML.
        if (path.empty()) continue;
        const std::string name = lowerCaseNames ? AsciiLowerCase(NameOf(path)) : NameOf(path);
        AddFile(msg, record, path, name, "inline", parent);
        // AddFile has just appended this part as a TIdAttachmentFile, so the last part is the
        // right one and the cast holds.
        auto& part = static_cast<TIdAttachmentFile&>(msg.MessageParts[msg.MessageParts.Count() - 1]);
        // The header wants angle brackets, the link has none: "cid:image00" in the HTML refers to
        // "<image00>".
        part.SetContentID("<" + InlineContentId(i) + ">");
        const std::string ext = AsciiLowerCase(FileExtension(path));
        if (ext == ".jpg" || ext == ".jpeg") part.SetContentType("image/jpeg");
        if (ext == ".gif") part.SetContentType("image/gif");
    }
}

bool AnyUsed(const StringList& related) {
    for (const std::string& path : related)
        if (!path.empty()) return true;
    return false;
}

} // namespace

// One character outside Latin-9 turns the whole plain text to UTF-8. The HTML parts do not depend
// on this; they are given UTF-8 throughout.
std::string TextCharset(int charsetMode, const std::string& utf8Text) {
    if (charsetMode == kCharsetModeLatin9 && Utf8ToLatin9(utf8Text)) return kLatin9;
    return kUtf8;
}

std::string TextTransferEncoding(const StringList& lines) {
    for (const std::string& line : lines) {
        // Counts bytes, not characters: 78 still pass, 79 do not.
        if (line.size() > kLongLine) return "quoted-printable";
        // Where char is signed, a byte such as 0xC3 is negative and would pass as below 0x80
        // without the cast.
        for (const char c : line)
            if (static_cast<unsigned char>(c) >= 0x80) return "quoted-printable";
    }
    return "7bit";
}

std::unique_ptr<TIdMessage> BuildMimeBody(const StringList& plainText, const StringList& htmlText,
                                          int charsetMode, TMailFile& record, bool html,
                                          StringList& relatedFiles, const StringList& attachmentFiles) {
    auto msg = std::make_unique<TIdMessage>();
    TIdMessage& m = *msg;
    const std::string cs = TextCharset(charsetMode, plainText.Text());
    // AddFile adds to this, so a record used before must start again from zero.
    record.EndPos = 0;
    m.ContentTransferEncoding = "7bit";
    m.CharSet = cs;
    const bool attachments = !attachmentFiles.Empty();

    if (!html) {
        // The related files go with HTML only.
        if (!attachments) {
            m.Body = LinesIn(plainText, cs);
            m.ContentType = "text/plain";
            // Replaces the "7bit" set above, since here the text is the message body itself and
            // not a part with its own encoding.
            m.ContentTransferEncoding = TextTransferEncoding(m.Body);
            return msg;
        }
        m.ContentType = "multipart/mixed";
        AddText(m, "text/plain", cs, plainText, -1);
        AddAttachments(m, record, attachmentFiles, {});
        return msg;
    }

    StringList rewritten;
    // Also changes relatedFiles: duplicates go and unused entries become empty, which the next
    // line relies on.
    rewritten.SetText(LinkInlinePictures(htmlText.Text(), relatedFiles));
    const bool pictures = AnyUsed(relatedFiles);
    if (!pictures && !attachments) {
        m.ContentType = "multipart/alternative";
        AddText(m, "text/plain", cs, plainText, -1);
        // With no picture in use nothing was replaced, so the HTML is passed as it came.
        AddText(m, "text/html", kUtf8, htmlText, -1);
    } else if (pictures && !attachments) {
        m.ContentType = "multipart/related; type=\"text/html\"";
        AddText(m, "Text/HTML", kUtf8, rewritten, -1);
        AddPictures(m, record, relatedFiles, false, -1);
    } else if (!pictures) {
        m.ContentType = "multipart/mixed";
        AddText(m, "text/html", kUtf8, htmlText, -1);
        AddAttachments(m, record, attachmentFiles, "attachment");
    } else {
        m.ContentType = "multipart/mixed";
        // This becomes part 0 and the next container part 1, inside it. The two texts name 1 as
        // their parent, the pictures 0 and the attachments -1; a part added ahead of these would
        // make the numbers wrong.
        AddContainer(m, "multipart/related; type=\"multipart/alternative\"", -1);
        AddContainer(m, "multipart/alternative", 0);
        AddText(m, "text/plain", cs, plainText, 1);
        AddText(m, "text/html", kUtf8, rewritten, 1);
        AddPictures(m, record, relatedFiles, true, 0);
        AddAttachments(m, record, attachmentFiles, "attachment");
    }
    return msg;
}

} // namespace zora
