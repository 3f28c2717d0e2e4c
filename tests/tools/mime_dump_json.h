#pragma once
// The structure of a read message as JSON, for mime-dump and the corpus
// tests: the header lines as read, the subject, sender and recipients as the
// store decodes them to UTF-8, and for every leaf part its type, charset,
// disposition, file name, decoded size and SHA-256.

#include <string>
#include <string_view>
#include <vector>

namespace zora {
class TIdMessage;
}

namespace zora::test {

struct LeafPart {
    std::string contentType, charset, disposition, fileName, transfer;
    std::string body;  // the decoded content
    bool text = false; // held as lines (a text part or the plain body)
};

// The leaves in message order: the parts that are no multipart container,
// the body of a mail that is not multipart, and the text of a multipart (the
// mail or a part) that holds no parts;
// a message/... leaf (but message/delivery-status) is read as a message and
// stands for its own leaves.
std::vector<LeafPart> LeafParts(TIdMessage& message);

std::string Sha256Hex(const std::string& bytes);

// Every line that begins with "." gets one more, as on a transfer.
std::string DotStuffed(std::string_view raw);

// A message file read as it would arrive: dot-stuffed, then loaded.
void LoadMessageFile(TIdMessage& message, const std::string& path);

// The dump; keys always in the same order, bytes outside printable ASCII as
// \u00XX, except in the UTF-8 texts ("subject_utf8", "from_utf8", "to_utf8").
std::string MimeDumpJson(TIdMessage& message);

} // namespace zora::test
