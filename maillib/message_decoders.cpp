#include "maillib/message_decoders.h"

#include "core/ascii.h"
#include "maillib/coders/base64.h"
#include "maillib/coders/binhex.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/coders/uue.h"
#include "maillib/encoded_words.h"
#include "maillib/header_list.h"
#include "maillib/line_io.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"

#include <algorithm>

namespace zora {

namespace {

// The size of the pieces a long line is read in.
constexpr int kLinePiece = 1 << 20;

std::string CleanFileName(std::string name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    for (char& c : name) {
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    return name;
}

} // namespace

bool IsBoundaryLine(std::string_view line, std::string_view boundary, bool& close) {
    if (boundary.empty() || line.size() < boundary.size() + 2 || line[0] != '-' || line[1] != '-')
        return false;
    if (!AsciiEqualIgnoreCase(line.substr(2, boundary.size()), boundary)) return false;
    std::string_view rest = TrimRight(line.substr(2 + boundary.size()));
    close = rest == "--";
    return rest.empty() || close;
}

std::string ReadMessageLine(TIdIOHandler& source, bool& msgEnd, std::string_view terminator,
                            bool* endsAfter) {
    const int piece = source.MaxLineLength > 0 ? std::min(source.MaxLineLength, kLinePiece) : kLinePiece;
    std::string line;
    bool split = true;
    while (split) {
        std::string part = source.ReadLnSplit(split, terminator, IdTimeoutDefault, piece);
        if (line.empty() && part.size() <= kMaxMessageLineBytes)
            line = std::move(part); // the common case: the whole line in one piece
        else if (line.size() < kMaxMessageLineBytes)
            line.append(part, 0, kMaxMessageLineBytes - line.size());
    }
    msgEnd = line == ".";
    if (!msgEnd && !line.empty() && line[0] == '.') line.erase(0, 1);
    // A line read up to CR LF may hold bare LFs; the transfer stuffed the dot
    // that began each of those lines too, and a last one of just "." is the
    // end line, behind a line whose LF ended it.
    if (terminator != "\n") {
        if (endsAfter != nullptr) *endsAfter = false;
        if (!msgEnd && line.size() >= 2 && line.compare(line.size() - 2, 2, "\n.") == 0) {
            line.resize(line.size() - 2);
            if (endsAfter != nullptr) *endsAfter = true;
        }
        for (std::size_t at = line.find("\n."); at != std::string::npos; at = line.find("\n.", at + 1))
            line.erase(at + 1, 1);
    }
    return line;
}

std::string PairValue(const StringList& pairs, std::string_view name) {
    for (const std::string& pair : pairs) {
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos && AsciiEqualIgnoreCase(std::string_view(pair).substr(0, eq), name))
            return pair.substr(eq + 1);
    }
    return {};
}

std::string GetAttachmentFilename(std::string_view contentType, std::string_view contentDisposition) {
    std::string value = ParameterValue(contentDisposition, "filename");
    if (value.empty()) value = ParameterValue(contentType, "name");
    if (value.empty()) return {};
    return CleanFileName(DecodeHeader(value));
}

void TIdMessageDecoderMIME::CheckAndSetType(std::string_view contentType,
                                            std::string_view contentDisposition) {
    const std::string_view type = Trim(contentType);
    Filename = GetAttachmentFilename(contentType, contentDisposition);
    if (AsciiEqualIgnoreCase(FirstToken(contentDisposition), "attachment") || !Filename.empty())
        PartType = TIdMessageDecoderPartType::mcptAttachment;
    else if (type.empty() || AsciiStartsWithIgnoreCase(type, "text/") ||
             AsciiStartsWithIgnoreCase(type, "multipart/"))
        PartType = TIdMessageDecoderPartType::mcptText;
    else
        PartType = TIdMessageDecoderPartType::mcptAttachment;
}

void TIdMessageDecoderMIME::ReadHeader() {
    if (BodyEncoded) {
        CheckAndSetType(message_.ContentType, message_.ContentDisposition);
        return;
    }
    Headers.Clear();
    std::size_t bytes = 0;
    for (;;) {
        bool msgEnd = false;
        const std::string line = ReadLnRFC(msgEnd);
        if (msgEnd) {
            PartType = TIdMessageDecoderPartType::mcptEOF;
            return;
        }
        if (line.empty()) break;
        // The empty line was missing: a boundary line ends the part right
        // here, any other line that is no header field begins its content.
        // Only the boundary line repeated holds no part between: the line
        // break that ended the first one cannot also begin the second.
        bool close = false;
        const std::size_t level = BoundaryLevel(line, close);
        if (level == 1 && !close && Headers.Count() == 0) continue;
        if (level > 0 || !IsHeaderFieldLine(line)) {
            FirstLine = line;
            ProcessFirstLine = true;
            break;
        }
        bytes += line.size();
        if (bytes > kMaxHeaderBytes) continue; // read on to the end of the header, keep no more
        if (IsContinuationLine(line) && Headers.Count() > 0) {
            std::string& last = Headers[Headers.Count() - 1];
            last += ' ';
            last.append(line, 1);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) { // a continuation line before any field
            Headers.Add(line);
        } else {
            Headers.Add(std::string(TrimRight(std::string_view(line).substr(0, colon))) + "=" +
                        std::string(TrimLeft(std::string_view(line).substr(colon + 1))));
        }
    }
    const std::string contentType = PairValue(Headers, "Content-Type");
    if (AsciiStartsWithIgnoreCase(Trim(contentType), "multipart/")) {
        std::string boundary = TIdMIMEBoundary::FindBoundary(contentType);
        if (boundary.empty()) boundary = MIMEBoundary;
        // Deeper than that, a multipart part is read as one part, nested boundaries and all.
        if (!boundary.empty() && message_.MIMEBoundary.Count() < kMaxNestingDepth) {
            message_.MIMEBoundary.Push(boundary, static_cast<int>(message_.MessageParts.Count()));
            MIMEBoundary = boundary;
        }
    }
    CheckAndSetType(contentType, PairValue(Headers, "Content-Disposition"));
}

std::size_t TIdMessageDecoderMIME::BoundaryLevel(std::string_view line, bool& close) const {
    if (line.size() < 3 || line[0] != '-' || line[1] != '-') return 0;
    const TIdMIMEBoundary& stack = message_.MIMEBoundary;
    for (std::size_t d = 0; d < stack.Count(); ++d) {
        if (IsBoundaryLine(line, stack.BoundaryAt(d), close)) return d + 1;
    }
    return 0;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderMIME::ReadBody(ByteSink& dest, bool& msgEnd) {
    msgEnd = false;
    const std::string transfer = AsciiLowerCase(Trim(
        BodyEncoded ? message_.ContentTransferEncoding : PairValue(Headers, "Content-Transfer-Encoding")));
    const std::string contentType = BodyEncoded ? message_.ContentType : PairValue(Headers, "Content-Type");
    std::unique_ptr<TIdDecoder> decoder;
    if (transfer == "base64")
        decoder = std::make_unique<TIdDecoderMIME>();
    else if (transfer == "quoted-printable")
        decoder = std::make_unique<TIdDecoderQuotedPrintable>();
    else if (transfer == "binhex40" ||
             (transfer.empty() && AsciiStartsWithIgnoreCase(Trim(contentType), "application/mac-binhex40")))
        decoder = std::make_unique<TIdDecoderBinHex4>();
    if (decoder) decoder->DecodeBegin(dest);
    const bool lineBreaksCount = !decoder || transfer == "quoted-printable";
    const std::string_view terminator = transfer == "binary" ? "\r\n" : "\n";
    // Inside a container the line break before a boundary line belongs to the
    // boundary, not to the content; at the end of a single-part mail it stays.
    const bool bounded = !MIMEBoundary.empty() && message_.MIMEBoundary.Count() > 0;
    const auto put = [&](std::string_view bytes) {
        if (decoder)
            decoder->Decode(bytes);
        else
            dest.Append(bytes);
    };
    std::unique_ptr<TIdMessageDecoder> next;
    bool first = true;
    bool endsAfter = false; // the end line came with this line
    for (; !endsAfter;) {
        std::string line;
        if (ProcessFirstLine) {
            ProcessFirstLine = false;
            line = FirstLine; // read already, never the end line
            msgEnd = false;
        } else {
            line = ReadMessageLine(*SourceStream, msgEnd, terminator, &endsAfter);
        }
        if (msgEnd) break;
        if (bounded) {
            bool close = false;
            if (const std::size_t level = BoundaryLevel(line, close); level > 0) {
                // Containers inside the one this line belongs to were never closed.
                for (std::size_t k = 1; k < level; ++k)
                    message_.MIMEBoundary.Pop();
                if (close)
                    message_.MIMEBoundary.Pop();
                else
                    next =
                        std::make_unique<TIdMessageDecoderMIME>(message_, message_.MIMEBoundary.Boundary());
                break;
            }
        }
        if (!lineBreaksCount) {
            if (!line.empty()) put(line);
        } else if (bounded) {
            if (!first) put("\r\n");
            put(line);
        } else {
            put(line);
            put("\r\n");
        }
        first = false;
    }
    if (endsAfter) msgEnd = true;
    if (decoder) {
        try {
            decoder->DecodeEnd();
        } catch (const EIdMissingColon&) {
            // A BinHex part without its colons: what it held is its content.
        }
    }
    return next;
}

TIdMessageDecoderUUE::TIdMessageDecoderUUE(TIdMessage& message, std::string filename)
    : TIdMessageDecoder(message) {
    Filename = CleanFileName(std::move(filename));
}

void TIdMessageDecoderUUE::ReadHeader() {
    bool msgEnd = false;
    FirstLine = ReadLnRFC(msgEnd);
    FirstLineEndsMessage = msgEnd;
    PartType = TIdMessageDecoderPartType::mcptEOF;
    if (msgEnd || FirstLine.empty()) return;
    const auto c = static_cast<unsigned char>(FirstLine[0]);
    // A full XXE line begins with "h"; a shorter one shows itself by small
    // letters, which UUE never uses.
    bool xxe = c == 'h';
    if (!xxe &&
        std::any_of(FirstLine.begin(), FirstLine.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
        xxe = std::all_of(FirstLine.begin(), FirstLine.end(),
                          [](char ch) { return kXxeAlphabet.Value(ch) != CoderAlphabet::kInvalid; });
    if (xxe)
        CodingType = "XXE";
    else if (c >= 32 && c <= 85)
        CodingType = "UUE";
    else
        return; // no section: "begin ..." was a line of text
    PartType = TIdMessageDecoderPartType::mcptAttachment;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderUUE::ReadBody(ByteSink& dest, bool& msgEnd) {
    std::unique_ptr<TIdDecoder00E> decoder;
    if (CodingType == "XXE")
        decoder = std::make_unique<TIdDecoderXXE>();
    else
        decoder = std::make_unique<TIdDecoderUUE>();
    decoder->DecodeBegin(dest);
    const char fill = CodingType == "XXE" ? '+' : '`';
    std::string line = FirstLine;
    msgEnd = false;
    for (;;) {
        const std::string_view trimmed = Trim(line);
        if (AsciiEqualIgnoreCase(trimmed, "end")) break;
        if (!trimmed.empty() && trimmed != std::string_view(&fill, 1)) {
            decoder->Decode(line);
            decoder->Decode("\n");
        }
        line = ReadLnRFC(msgEnd);
        if (msgEnd) break; // a section without "end" ends with the mail
    }
    decoder->DecodeEnd();
    return nullptr;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderList::CheckForStart(TIdMessage& message,
                                                                        std::string_view line) {
    bool close = false;
    const std::string boundary = message.MIMEBoundary.Boundary();
    if (!boundary.empty() && IsBoundaryLine(line, boundary, close) && !close)
        return std::make_unique<TIdMessageDecoderMIME>(message, boundary);
    const std::string transfer = AsciiLowerCase(Trim(message.ContentTransferEncoding));
    if (transfer == "base64" || transfer == "quoted-printable") {
        auto decoder = std::make_unique<TIdMessageDecoderMIME>(message, boundary);
        decoder->BodyEncoded = true;
        decoder->FirstLine = std::string(line);
        decoder->ProcessFirstLine = true;
        return decoder;
    }
    if (line.size() >= 10 && AsciiStartsWithIgnoreCase(line, "begin ") && line[9] == ' ') {
        const std::string_view mode = line.substr(6, 3);
        int value = 0;
        for (const char c : mode)
            value = (c >= '0' && c <= '9' && value >= 0) ? value * 10 + (c - '0') : -1;
        if (value >= 1) return std::make_unique<TIdMessageDecoderUUE>(message, std::string(line.substr(10)));
    }
    return nullptr;
}

} // namespace zora
