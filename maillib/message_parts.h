#pragma once
// The MIME parts of a message: text parts with their lines, attachments with
// their content in memory or in a file.

#include "core/string_list.h"
#include "maillib/coders/coder.h"
#include "maillib/file_sink.h"
#include "maillib/header_list.h"
#include "maillib/view_stream.h"

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

class TIdMessage;
class TIdMessageParts;

enum class TIdMessagePartType { mptText, mptAttachment };

// The content of an attachment being read stays in memory up to this size and
// goes to a temporary file beyond it: a file per part costs more than reading
// the part, yet a huge attachment should not take the memory.
inline constexpr std::size_t kMaxAttachmentBytesInMemory = 16u << 20;

// A part's content headers live in its Headers: reading and setting
// ContentType, ContentTransfer and the others go through them.
class TIdMessagePart {
public:
    virtual ~TIdMessagePart() = default;
    TIdMessagePart(const TIdMessagePart&) = delete;
    TIdMessagePart& operator=(const TIdMessagePart&) = delete;

    virtual TIdMessagePartType PartType() const = 0;

    virtual std::string ContentType() const { return Headers.Values("Content-Type"); }
    virtual void SetContentType(std::string_view value) { Headers.SetValue("Content-Type", value); }
    std::string ContentTransfer() const { return Headers.Values("Content-Transfer-Encoding"); }
    void SetContentTransfer(std::string_view value) { Headers.SetValue("Content-Transfer-Encoding", value); }
    std::string ContentID() const { return Headers.Values("Content-ID"); }
    void SetContentID(std::string_view value) { Headers.SetValue("Content-ID", value); }
    std::string ContentDescription() const { return Headers.Values("Content-Description"); }
    void SetContentDescription(std::string_view value) { Headers.SetValue("Content-Description", value); }
    std::string ContentLocation() const { return Headers.Values("Content-Location"); }
    void SetContentLocation(std::string_view value) { Headers.SetValue("Content-Location", value); }
    const std::string& CharSet() const { return charSet_; }
    virtual void SetCharSet(std::string_view value) { charSet_ = value; }

    // The CHARSET= parameter of a content type (any case), without quotes.
    static std::string GetCharSet(std::string_view contentType);
    // The media type of a non-empty value; for an empty one the default of a
    // part of a MIME mail: message/rfc822 inside multipart/digest, else
    // text/plain; empty outside a MIME mail.
    std::string ResolveContentType(std::string_view value) const;

    // The part's index in its collection.
    int Index() const;
    TIdMessageParts& Collection() const { return parts_; }

    TIdHeaderList Headers;      // the part's own header lines
    TIdHeaderList ExtraHeaders; // further lines written after them
    int ParentPart = -1;        // the multipart part that holds it; -1 at the top
    std::string ParentBoundary; // the boundary of that container, as read

protected:
    explicit TIdMessagePart(TIdMessageParts& parts) : parts_(parts) {}

private:
    TIdMessageParts& parts_;
    std::string charSet_;
};

class TIdText final : public TIdMessagePart {
public:
    explicit TIdText(TIdMessageParts& parts, const StringList* lines = nullptr);

    TIdMessagePartType PartType() const override { return TIdMessagePartType::mptText; }
    // The media type, without parameters.
    std::string ContentType() const override;
    // Writes the type with the charset parameter the header had before.
    void SetContentType(std::string_view value) override;
    // Writes the media type with the new charset into the header.
    void SetCharSet(std::string_view value) override;
    // True when a body line holds a byte above 127.
    bool IsBodyEncodingRequired() const;

    StringList Body;
};

class TIdAttachment : public TIdMessagePart {
public:
    TIdMessagePartType PartType() const override { return TIdMessagePartType::mptAttachment; }
    std::string ContentType() const override;
    // The disposition type, before the first ";".
    std::string ContentDisposition() const;
    void SetContentDisposition(std::string_view value) { Headers.SetValue("Content-Disposition", value); }
    // The NAME= parameter of the Content-Type header.
    std::string ContentTypeName() const;

    // The content for reading, from its start; CloseLoadStream when done.
    virtual std::istream& OpenLoadStream() = 0;
    virtual void CloseLoadStream() = 0;
    // A new, empty place for the content being read; FinishTempStream when written.
    virtual ByteSink& PrepareTempStream() = 0;
    virtual void FinishTempStream() = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;
    // Writes the whole content into dest.
    void SaveToStream(ByteSink& dest);

    std::string FileName;

protected:
    using TIdMessagePart::TIdMessagePart;
};

// An attachment whose content is a file given by the caller, or the content
// read with a message: in memory, or beyond the message's
// AttachmentMemoryBound in a temporary file (deleted with the part).
class TIdAttachmentFile final : public TIdAttachment {
public:
    explicit TIdAttachmentFile(TIdMessageParts& parts, const std::string& path = {});
    ~TIdAttachmentFile() override;

    std::istream& OpenLoadStream() override;
    void CloseLoadStream() override;
    ByteSink& PrepareTempStream() override;
    // Marks the attachment blocked when its temporary file vanished (a virus
    // scanner took it); throws EIdMessageCannotLoad then if the message asks
    // for it.
    void FinishTempStream() override;
    // Copies the content; throws EIdException "Error saving attachment." on
    // failure, also when fileName exists.
    void SaveToFile(const std::string& fileName) override;

    // True while the content is held in memory rather than in StoredPathName.
    bool InMemory() const { return inMemory_; }

    std::string StoredPathName; // empty while the content is in memory
    bool FileIsTempFile = false;
    bool AttachmentBlocked = false;

private:
    // Takes the content being read, moving it to a file once it outgrows the bound.
    class ContentSink final : public ByteSink {
    public:
        explicit ContentSink(TIdAttachmentFile& part) : part_(part) {}
        void Append(std::string_view bytes) override;

    private:
        TIdAttachmentFile& part_;
    };

    void MoveContentToTempFile();
    void RemoveTempFile();

    bool inMemory_ = false;
    std::string content_;
    ContentSink contentSink_{*this};
    FileSink tempFileStream_;
    std::ifstream loadStream_;
    ViewStream memoryStream_;
};

class TIdMessageParts {
public:
    explicit TIdMessageParts(TIdMessage& owner) : owner_(owner) {}
    TIdMessageParts(const TIdMessageParts&) = delete;
    TIdMessageParts& operator=(const TIdMessageParts&) = delete;

    // A new part of type T at the end.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto part = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *part;
        items_.push_back(std::move(part));
        return ref;
    }
    // Removes the part; the parts behind it keep standing in their containers.
    void Delete(std::size_t index);
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }
    TIdMessagePart& operator[](std::size_t index) const { return *items_.at(index); }
    int IndexOf(const TIdMessagePart& part) const;

    // The encoding name of attachments ("MIME" by default). Throws
    // EIdException "Message encoder not found: <name>" for an unknown name.
    const std::string& AttachmentEncoding() const { return attachmentEncoding_; }
    void SetAttachmentEncoding(std::string_view name);

    // Sets the three counts below.
    void CountParts();
    int AttachmentCount = 0;  // attachment parts
    int TextPartCount = 0;    // text parts
    int RelatedPartCount = 0; // parts with a Content-ID

    TIdMessage& OwnerMessage() const { return owner_; }

private:
    TIdMessage& owner_;
    std::vector<std::unique_ptr<TIdMessagePart>> items_;
    std::string attachmentEncoding_ = "MIME";
};

} // namespace zora
