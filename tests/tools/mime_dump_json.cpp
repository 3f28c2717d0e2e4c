/*
 * Flattens a read message into a list of leaf parts and writes that list, together with the
 * headers, as JSON text. The dump asks LeafParts for the leaves; AddLeaves walks the body and
 * parts of one message and hands each candidate to AddLeaf, which either stores it or loads it as
 * a message of its own and returns to AddLeaves one level deeper. Both the file and an embedded
 * message are dot-stuffed before the reader gets them. The leaves collect in one vector passed
 * down by reference, so they keep message order across the levels.
 */
#include "tests/tools/mime_dump_json.h"

#include "core/ascii.h"
#include "core/file_helpers.h"
#include "maillib/message.h"
#include "store/encoded_names.h"

#include <openssl/evp.h>
#include <sstream>

namespace zora::test {

namespace {

// With utf8 the bytes above 127 stand as they are (the text is UTF-8);
// without, each is written as the character of its value.
std::string Quoted(std::string_view text, bool utf8 = false) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if ((b >= 32 && b < 127) || (utf8 && b >= 128)) {
            out += c;
        } else {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out + "\"";
}

// The sender as the store files it: the name in double quotes and the
// address in angle brackets, or the bare address.
std::string SenderText(const TIdMessage& message) {
    // A message without a sender gives an empty text, as item 0 does not exist then. Of several
    // senders the first alone is taken.
    if (message.FromList.Count() == 0) return {};
    const TIdEMailAddressItem& from = message.FromList[0];
    return from.Name.empty() ? from.Address : "\"" + from.Name + "\" <" + from.Address + ">";
}

std::string AttachmentContent(TIdAttachment& part) {
    std::string content;
    StringSink sink(content);
    part.SaveToStream(sink);
    return content;
}

} // namespace

// Lower-case hex, high nibble first: a digest byte 0xA7 gives "a7", so the 32 bytes of SHA-256
// give 64 characters.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string DotStuffed(std::string_view raw) {
    std::string stuffed;
    // The extra 64th is an estimate of the added dots; with more of them the string grows as
    // usual.
    stuffed.reserve(raw.size() + raw.size() / 64);
    // The first character counts as a line start too, so ".a\n.b" becomes "..a\n..b". A carriage
    // return alone starts no line.
    bool lineStart = true;
    for (const char c : raw) {
        if (lineStart && c == '.') stuffed += '.';
        stuffed += c;
        lineStart = c == '\n';
    }
    return stuffed;
}

namespace {

// The outer message has depth 0, so ten nested messages are opened, and one nested in the tenth
// stays a leaf with its raw text. This bounds the recursion.
constexpr int kMaxEmbeddedDepth = 10;

// Declared ahead because AddLeaf and AddLeaves call each other.
void AddLeaves(TIdMessage& message, std::vector<LeafPart>& leaves, int depth);

// A message/... leaf (but a delivery status, which is a list of fields)
// stands for the leaves of the message it holds.
bool HoldsMessage(std::string_view contentType) {
    return AsciiStartsWithIgnoreCase(contentType, "message/") &&
           !AsciiEqualIgnoreCase(contentType, "message/delivery-status");
}

void AddLeaf(LeafPart leaf, std::vector<LeafPart>& leaves, int depth) {
    if (!HoldsMessage(leaf.contentType) || depth >= kMaxEmbeddedDepth) {
        leaves.push_back(std::move(leaf));
        return;
    }
    TIdMessage embedded;
    // The body was decoded when the outer message was read, so its lines need their extra dots
    // again before this second reading.
    std::istringstream in(DotStuffed(leaf.body));
    embedded.LoadFromStream(in);
    // The message/... leaf itself is not stored: if the embedded message yields two leaves, those
    // two take its place.
    AddLeaves(embedded, leaves, depth + 1);
}

bool HasChildren(const TIdMessage& message, std::size_t container) {
    // ParentPart holds the index of the enclosing part. The search starts behind the container,
    // since its children follow it in the list.
    for (std::size_t i = container + 1; i < message.MessageParts.Count(); ++i) {
        if (message.MessageParts[i].ParentPart == static_cast<int>(container)) return true;
    }
    return false;
}

void AddLeaves(TIdMessage& message, std::vector<LeafPart>& leaves, int depth) {
    // The body is a leaf unless parts took the content: a multipart mail
    // whose boundary never came holds all in its body.
    const bool multipart = AsciiStartsWithIgnoreCase(message.ContentType, "multipart/");
    const bool hasParts = message.MessageParts.Count() > 0;
    // A plain mail without parts gives its body. A single-part MIME mail whose content went into a
    // part does not, or the loop below would list it beside that part. A multipart gives its body
    // when it has no parts at all; with parts, the text around them is left out.
    if ((!multipart && !(message.IsMsgSinglePartMime && hasParts)) || (multipart && !hasParts)) {
        AddLeaf({message.ContentType, message.CharSet, message.ContentDisposition, "",
                 message.ContentTransferEncoding, message.Body.Text(), true},
                leaves, depth);
    }
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
        TIdMessagePart& part = message.MessageParts[i];
        // A container is no leaf, unless no part came into it: then, as for
        // the mail, its text is.
        if (AsciiStartsWithIgnoreCase(part.ContentType(), "multipart/") && HasChildren(message, i)) continue;
        // The part type decides the cast: mptText is a TIdText with lines, and the other parts are
        // taken as attachments, whose content has to be saved through a sink.
        if (part.PartType() == TIdMessagePartType::mptText) {
            auto& text = static_cast<TIdText&>(part);
            AddLeaf({text.ContentType(), text.CharSet(), text.Headers.Values("Content-Disposition"), "",
                     text.ContentTransfer(), text.Body.Text(), true},
                    leaves, depth);
        } else {
            auto& attachment = static_cast<TIdAttachment&>(part);
            AddLeaf({attachment.ContentType(), attachment.CharSet(), attachment.ContentDisposition(),
                     attachment.FileName, attachment.ContentTransfer(), AttachmentContent(attachment), false},
                    leaves, depth);
        }
    }
}

} // namespace

std::vector<LeafPart> LeafParts(TIdMessage& message) {
    std::vector<LeafPart> leaves;
    AddLeaves(message, leaves, 0);
    return leaves;
}

void LoadMessageFile(TIdMessage& message, const std::string& path) {
    std::istringstream in(DotStuffed(ReadFileToString(path)));
    message.LoadFromStream(in);
}

// Built by hand, with the comma written before each element but the first, so that no trailing
// comma can arise. Without headers or leaves the array closes on its own line as "[]". The message
// is not const because LeafParts needs it writable.
std::string MimeDumpJson(TIdMessage& message) {
    std::string out = "{\n  \"headers\": [";
    for (std::size_t i = 0; i < message.Headers.Count(); ++i)
        out += (i ? ",\n    " : "\n    ") + Quoted(message.Headers[i]);
    out += message.Headers.Count() ? "\n  ],\n" : "],\n";
    out += "  \"subject\": " + Quoted(message.Subject) + ",\n";
    out += "  \"from\": " + Quoted(message.FromList.EMailAddresses()) + ",\n";
    out += "  \"to\": " + Quoted(message.Recipients.EMailAddresses()) + ",\n";
    bool found = false;
    out +=
        "  \"subject_utf8\": " + Quoted(DecodeHeaderToUtf8(message.Subject, message.CharSet), true) + ",\n";
    // The plain "from" above lists the addresses of the whole From list, while this one holds the
    // first sender alone, in the store's form.
    out += "  \"from_utf8\": " + Quoted(DecodeEncodedWords(SenderText(message), found, true), true) + ",\n";
    out += "  \"to_utf8\": " +
           Quoted(DecodeEncodedWords(message.Recipients.EMailAddresses(), found, true), true) + ",\n";
    out += "  \"content_type\": " + Quoted(message.ContentType) + ",\n";
    out += "  \"charset\": " + Quoted(message.CharSet) + ",\n";
    out += "  \"mime\": " + std::string(message.Encoding() == TIdMessageEncoding::meMIME ? "true" : "false") +
           ",\n";
    out += "  \"parts\": [";
    const std::vector<LeafPart> leaves = LeafParts(message);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const LeafPart& p = leaves[i];
        out += i ? ",\n    {" : "\n    {";
        // Size and hash are both taken from the decoded body, so they do not depend on the
        // transfer encoding beyond what decoding leaves.
        out += "\"content_type\": " + Quoted(p.contentType) + ", \"charset\": " + Quoted(p.charset) +
               ", \"disposition\": " + Quoted(p.disposition) + ", \"filename\": " + Quoted(p.fileName) +
               ", \"transfer\": " + Quoted(p.transfer) + ", \"text\": " + (p.text ? "true" : "false") +
               ", \"size\": " + std::to_string(p.body.size()) + ", \"sha256\": " + Quoted(Sha256Hex(p.body)) +
               "}";
    }
    out += leaves.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace zora::test
