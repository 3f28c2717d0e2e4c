#include "store/stored_message.h"

#include "maillib/dot_stuffing.h"

#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/file_names.h"
#include "maillib/dot_stuffing.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/display_copy.h"

#include <filesystem>
#include <sstream>

namespace zora {

namespace {

// The message model as StoreMessage sees it.
class MessageDisplayCopy final : public DisplayCopySource {
public:
    explicit MessageDisplayCopy(TIdMessage& message) : message_(message) {}

    std::vector<AttachmentPartInfo> AttachmentParts() const override {
        std::vector<AttachmentPartInfo> out;
        for (std::size_t i = 0; i < message_.MessageParts.Count(); ++i)
            if (const auto* file = AttachmentFile(i)) out.push_back(Info(*file));
        return out;
    }

    std::string WriteDisplayCopy() override {
        for (std::size_t i = 0; i < message_.MessageParts.Count();) {
            const auto* file = AttachmentFile(i);
            if (file != nullptr && !KeepsInDisplayCopy(Info(*file)))
                message_.MessageParts.Delete(i);
            else
                ++i;
        }
        // A multipart mail's preamble ("This is a multi-part message in MIME
        // format.") is no text of the mail: kept beside a single remaining
        // part, it would make the copy a multipart body under a text/plain
        // header, which every view shows as raw MIME.
        if (AsciiStartsWithIgnoreCase(message_.ContentType, "multipart/")) message_.Body.Clear();
        message_.ClearHeader();
        std::ostringstream text;
        message_.SaveToStream(text);
        return std::move(text).str();
    }

private:
    TIdMessage& message_;

    const TIdAttachmentFile* AttachmentFile(std::size_t index) const {
        return dynamic_cast<const TIdAttachmentFile*>(&message_.MessageParts[index]);
    }
    static AttachmentPartInfo Info(const TIdAttachmentFile& part) {
        return {part.FileName, part.ContentID(), part.Headers.Values("Content-Disposition")};
    }
};

} // namespace

void StoreMessage(TMailFile& record, TIdMessage& message, std::string_view text) {
    MessageDisplayCopy source(message);
    StoreMessage(record, source, text);
}

void StoreMessageRecord(TMailFile& record, TIdMessage& message) {
    std::ostringstream text;
    message.SaveToStream(text);
    StoreMessage(record, message, text.view());
}

void ParseStoredMessage(const TMailFile& record, TIdMessage& message) {
    std::istringstream text(ReadFromMailStore(record));
    const std::string temp = WithTrailingSlash(UserFolder) + "temp";
    std::error_code ec;
    std::filesystem::create_directories(temp, ec); // the reader writes attachment contents there
    message.SetAttachmentTempDirectory(temp);
    message.LoadFromStream(text);
}

std::unique_ptr<TIdMessage> LoadStoredMessage(const TMailFile& record) {
    auto message = std::make_unique<TIdMessage>();
    message->NoEncode = true;
    message->NoDecode = true;
    ParseStoredMessage(record, *message);
    return message;
}

std::string ReadStoredMessageRaw(const TMailFile& record) {
    return ReadFromMailStore(record);
}

std::string StoredMailAsEml(const TMailFile& record) {
    return DotUnstuffed(ReadStoredMessageRaw(record));
}

} // namespace zora
