#pragma once
// The body of an outgoing mail as a MIME part tree: the plain text, the
// HTML with the pictures it shows, and the attached files, in one of six
// layouts chosen by the HTML flag and by whether there are pictures and
// attachments.
//
// Texts come in as UTF-8. Every part declares the charset of its bytes: a
// plain text goes out in ISO-8859-15 when the charset mode asks for it and
// the text holds nothing that charset lacks, else in UTF-8; HTML is always
// UTF-8. A text part with 8-bit bytes or lines longer than 78 characters is
// quoted-printable, other text 7bit.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace zora {

class TIdMessage;

// A file of the mail that cannot be read; the message names it.
class MailBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Charset modes: 0 ISO-8859-15 where it holds the text, 1 UTF-8.
inline constexpr int kCharsetModeLatin9 = 0;
inline constexpr int kCharsetModeUtf8 = 1;

inline constexpr const char* kLatin9 = "ISO-8859-15";
inline constexpr const char* kUtf8 = "UTF-8";

// The charset the plain text goes out in under the mode.
std::string TextCharset(int charsetMode, const std::string& utf8Text);

// "quoted-printable" for text with 8-bit bytes or a line longer than 78
// characters, else "7bit".
std::string TextTransferEncoding(const StringList& lines);

// A new message holding the body. The record's EndPos becomes the sum of
// the sizes of the attached files and used pictures, whose names are
// appended to its Attachments. Related files are edited in place
// (duplicates removed, unused entries emptied). Throws MailBuildError when
// an attached file or a used picture cannot be read.
std::unique_ptr<TIdMessage> BuildMimeBody(const StringList& plainText, const StringList& htmlText,
                                          int charsetMode, TMailFile& record, bool html,
                                          StringList& relatedFiles, const StringList& attachmentFiles);

} // namespace zora
