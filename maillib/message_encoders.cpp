/*
 * Turns a stream into encoded message text and chooses the encoder by name.
 * TIdMessageEncoderList::ByName returns a shared entry, which creates a new encoder on each
 * CreateEncoder call. Each Encode sets up its line coder and passes it to EncodeStream, which
 * rewinds the source and feeds it through in blocks; the UUE family also frames the result with
 * its begin and end lines.
 */
#include "maillib/message_encoders.h"

#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/coders/uue.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"

#include <array>

namespace zora {

namespace {

// Feeds the whole source, from its start, to an encoder.
void EncodeStream(std::istream& source, TIdEncoder& encoder, ByteSink& dest) {
    // A source already read to its end has failbit set, and seekg would then fail, so the state is
    // cleared first.
    source.clear();
    source.seekg(0);
    encoder.EncodeBegin(dest);
    char buf[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test: 70000 bytes
    // arrive as 65536 and then 4464.
    while (source.read(buf, sizeof buf) || source.gcount() > 0)
        encoder.Encode(std::string_view(buf, static_cast<std::size_t>(source.gcount())));
    encoder.EncodeEnd();
}

template <class Encoder>
class EncoderInfo final : public TIdMessageEncoderInfo {
public:
    std::unique_ptr<TIdMessageEncoder> CreateEncoder() const override { return std::make_unique<Encoder>(); }
};

// The MIME rule: a message without a content type of its own gets the one its
// parts call for.
class MimeEncoderInfo final : public TIdMessageEncoderInfo {
public:
    std::unique_ptr<TIdMessageEncoder> CreateEncoder() const override {
        return std::make_unique<TIdMessageEncoderMIME>();
    }
    void InitializeHeaders(TIdMessage& message) const override { SetDefaultContentType(message); }
};

} // namespace

void SetDefaultContentType(TIdMessage& message) {
    if (!message.ContentType.empty()) return;
    TIdMessageParts& parts = message.MessageParts;
    // Adding or deleting parts does not update the counters, so they are refreshed before use.
    parts.CountParts();
    if (parts.AttachmentCount > 0)
        message.ContentType = "multipart/mixed";
    else if (parts.TextPartCount >= 2)
        message.ContentType = "multipart/alternative";
    else
        message.ContentType = "text/plain";
}

void TIdMessageEncoderMIME::Encode(std::istream& source, ByteSink& dest) {
    TIdEncoderMIME encoder(76);
    EncodeStream(source, encoder, dest);
}

void TIdMessageEncoderQuotedPrintable::Encode(std::istream& source, ByteSink& dest) {
    TIdEncoderQuotedPrintable encoder;
    EncodeStream(source, encoder, dest);
}

void TIdMessageEncoderUUEBase::Encode(std::istream& source, ByteSink& dest) {
    const std::unique_ptr<TIdEncoder00E> encoder = MakeEncoder();
    // The permission is printed in decimal, so the int holds the digits as they should appear: 660
    // gives "begin 660", while octal 0660 would give 432.
    dest.Append("begin " + std::to_string(PermissionCode) + " " + Filename + "\r\n");
    EncodeStream(source, *encoder, dest);
    dest.Append(std::string(1, encoder->FillChar()) + "\r\nend\r\n");
}

std::unique_ptr<TIdEncoder00E> TIdMessageEncoderUUE::MakeEncoder() const {
    return std::make_unique<TIdEncoderUUE>();
}
std::unique_ptr<TIdEncoder00E> TIdMessageEncoderXXE::MakeEncoder() const {
    return std::make_unique<TIdEncoderXXE>();
}

const TIdMessageEncoderInfo& TIdMessageEncoderList::ByName(std::string_view name) {
    struct Entry {
        std::string_view name;
        const TIdMessageEncoderInfo& info;
    };
    static const MimeEncoderInfo mime;
    static const EncoderInfo<TIdMessageEncoderQuotedPrintable> qp;
    static const EncoderInfo<TIdMessageEncoderUUE> uue;
    static const EncoderInfo<TIdMessageEncoderXXE> xxe;
    // The entries hold references to the statics above, which live until the program ends, so
    // callers may keep the result.
    static const std::array<Entry, 4> kRegistered = {
        {{"MIME", mime}, {"QP", qp}, {"UUE", uue}, {"XXE", xxe}}};
    for (const Entry& entry : kRegistered) {
        if (entry.name == name) return entry.info;
    }
    throw EIdException("Message encoder not found: " + std::string(name));
}

} // namespace zora
