// Writing a message: the header from the fields, the body with its parts,
// onto an I/O handler, dot-stuffed as on a transfer.
#include "core/ascii.h"
#include "core/file_helpers.h"
#include "core/iso2022jp.h"
#include "maillib/coders/binhex.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/dot_stuffing.h"
#include "maillib/encoded_words.h"
#include "maillib/line_io_stream.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "maillib/message_client.h"
#include "maillib/message_encoders.h"

#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>

namespace zora {

// Everything of a message's text goes out through it: a line that begins
// with "." gets one more, wherever the line break before it came from.
class BodyWriter final : public ByteSink {
public:
    explicit BodyWriter(TIdIOHandler& io) : io_(io) {}

    // The stuffer keeps its state between calls, so a line may arrive in several pieces. Text that
    // belongs together has to go through one BodyWriter, because a new one starts with a fresh
    // stuffer.
    void Append(std::string_view bytes) override {
        stuffer_.Append(bytes, [this](std::string_view piece) { io_.Write(piece); });
    }
    void WriteLn(std::string_view line = {}) {
        Append(line);
        Append("\r\n");
    }
    void WriteLines(const StringList& lines) {
        for (const std::string& line : lines)
            WriteLn(line);
    }

private:
    // Held by reference only: the handler has to outlive the writer.
    TIdIOHandler& io_;
    DotStuffer stuffer_;
};

namespace {

constexpr std::string_view kBoundaryChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Each thread has its own generator, seeded on its first call, so no lock is needed.
char RandomBoundaryChar() {
    thread_local std::mt19937 rng(std::random_device{}());
    // The distribution includes both ends, hence size() - 1 as the upper one.
    return kBoundaryChars[std::uniform_int_distribution<std::size_t>(0, kBoundaryChars.size() - 1)(rng)];
}

// ASCII case is ignored, so "Base64" matches "base64". An empty value matches none of the lists
// used here.
bool OneOf(std::string_view value, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (AsciiEqualIgnoreCase(value, name)) return true;
    }
    return false;
}

// A header value that can only ever be one header: CR and LF that do not
// fold the line (CR LF and a blank) become blanks, so that text from outside
// cannot start a header line of its own.
std::string SafeHeaderValue(std::string_view value) {
    // "a\r\nBcc: x" comes out as "a Bcc: x", while "a\r\n\tb" stays as it is. A lone CR or LF
    // becomes a blank even when a blank follows it.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        const bool crlf = c == '\r' && i + 1 < value.size() && value[i + 1] == '\n';
        if (crlf && i + 2 < value.size() && (value[i + 2] == ' ' || value[i + 2] == '\t')) {
            out += "\r\n";
        } else {
            out += ' ';
        }
        // The LF of a pair was handled together with its CR; without this step it would add a
        // second blank.
        if (crlf) ++i;
    }
    return out;
}

// A file name for a name= or filename= parameter: line breaks dropped, and
// as encoded words when it is not plain ASCII or holds a quote or a
// backslash, so that it can never end the quotes it stands in. The readers
// turn it back into the name (this reader keeps the words for the store's
// file-name decoder).
std::string FileNameParameter(std::string_view fileName) {
    std::string name;
    for (const char c : fileName) {
        if (c != '\r' && c != '\n') name += c;
    }
    // Plain means bytes 32 to 126 without quote and backslash. One byte outside that, such as any
    // byte of a UTF-8 umlaut, sends the whole name through EncodeHeader.
    bool plain = true;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        plain = plain && b >= 32 && b <= 126 && c != '"' && c != '\\';
    }
    return plain ? name : EncodeHeader(name, "\\/:*?\"<>|", 'Q', TTransfer::bit8, "UTF-8");
}

// Only the last path component goes into the mail, so the sender's directories do not show.
std::string NamePart(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The lines of a string list as one comma-separated value; an item with a
// blank, a comma or a quote stands in quotes.
std::string CommaText(const StringList& list) {
    // The items a b, c"d and e give "a b","c""d",e: a quote inside an item is doubled.
    std::string out;
    for (const std::string& item : list) {
        if (!out.empty()) out += ',';
        if (item.find_first_of(" ,\"") == std::string::npos) {
            out += item;
            continue;
        }
        out += '"';
        for (const char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

// Makes a new encoder for each call, so nothing carries over from one part to the next. The file
// name has to be set before Encode runs; only the UUE and XXE sections of a plain mail pass one.
void EncodeWith(std::string_view encoderName, std::istream& source, ByteSink& out,
                const std::string& fileName = {}) {
    const std::unique_ptr<TIdMessageEncoder> encoder =
        TIdMessageEncoderList::ByName(encoderName).CreateEncoder();
    encoder->Filename = fileName;
    encoder->Encode(source, out);
}

} // namespace

// Drawn once, on the first call, and the same for the rest of the process. GenerateHeader writes
// it into Content-Type and SendBody fetches it again for the delimiter lines, so a value that
// changed between the two calls would leave the parts unfindable.
const std::string& MessageBoundary() {
    static const std::string boundary = [] {
        std::mt19937 rng(std::random_device{}());
        std::string b(34, ' ');
        for (char& c : b)
            c = kBoundaryChars[std::uniform_int_distribution<std::size_t>(0, kBoundaryChars.size() - 1)(rng)];
        // "=_" can stand in neither Base64 nor quoted-printable text.
        const std::size_t p = std::uniform_int_distribution<std::size_t>(0, 31)(rng);
        // p is at most 31, so the pair ends at index 32 at the latest and the last of the 34
        // characters stays a letter or digit.
        b[p] = '=';
        b[p + 1] = '_';
        return b;
    }();
    return boundary;
}

// Rebuilds LastGeneratedHeaders from Headers and the message's fields. It also changes the
// message: it settles the encoding, adjusts transfer encodings and sets IsMsgSinglePartMime.
// SendBody relies on these results, so it has to run after this method.
void TIdMessage::GenerateHeader() {
    MessageParts.CountParts();
    // An encoding chosen by the caller stays; only the default is decided here, and a single part
    // is enough to make it MIME.
    if (encoding_ == TIdMessageEncoding::meDefault)
        SetEncoding(MessageParts.Count() > 0 ? TIdMessageEncoding::meMIME : TIdMessageEncoding::mePlainText);
    const bool mime = encoding_ == TIdMessageEncoding::meMIME;
    for (std::size_t i = 0; i < MessageParts.Count(); ++i) {
        TIdMessagePart& part = MessageParts[i];
        const std::string transfer = part.ContentTransfer();
        // A part without a transfer encoding gets its default later, when it is written:
        // quoted-printable for a text, base64 for a MIME attachment, UUE or XXE for an attachment
        // of a plain mail.
        if (transfer.empty()) continue;
        // Encodings that do not fit the message format are replaced: base64 becomes UUE in a plain
        // mail, and UUE becomes base64 in a MIME one.
        if (!mime && !OneOf(transfer, {"UUE", "XXE"})) part.SetContentTransfer("UUE");
        if (mime && !OneOf(transfer, {"7bit", "8bit", "binary", "base64", "quoted-printable", "binhex40"}))
            part.SetContentTransfer("base64");
    }
    // Parts carry their own encodings, and SendBody throws when a message with parts is itself
    // marked base64 or quoted-printable. Only the values that leave the bytes unchanged may stay.
    if (MessageParts.Count() > 0 && !ContentTransferEncoding.empty() &&
        !OneOf(ContentTransferEncoding, {"7bit", "binary", "8bit"}))
        ContentTransferEncoding.clear();
    // Both calls get the message before ContentType and Headers are read below, so that whatever
    // they set there reaches the generated header.
    if (mime) {
        SetDefaultContentType(*this);
        TIdMessageEncoderList::ByName(AttachmentEncoding()).InitializeHeaders(*this);
    }

    TTransfer transfer = TTransfer::bit8;
    char letter = 'B';
    std::string isoCharset;
    InitializeISO(transfer, letter, isoCharset);
    // Texts are UTF-8 when the message says so; every address and text
    // header is then labelled so, not only From and Subject.
    const std::string charset = AsciiEqualIgnoreCase(CharSet, "utf-8") ? CharSet : isoCharset;
    // The stored lines come first, so that the values set afterwards take the place of lines with
    // the same name.
    LastGeneratedHeaders.Clear();
    for (const std::string& line : Headers)
        LastGeneratedHeaders.Add(line);
    // Values built from fields go through SafeHeaderValue here; a new header made from a field
    // should use this helper too.
    const auto set = [this](std::string_view name, std::string_view value) {
        LastGeneratedHeaders.SetValue(name, SafeHeaderValue(value));
    };
    set("From", EncodeAddress(FromList, letter, transfer, charset, true));
    set("Subject", EncodeHeader(Subject, "", letter, transfer, charset));
    set("To", EncodeAddress(Recipients, letter, transfer, charset, false));
    set("Cc", EncodeAddress(CCList, letter, transfer, charset, false));
    set("Bcc", SavingToFile ? EncodeAddress(BccList, letter, transfer, charset, false) : std::string());
    set("Newsgroups", CommaText(NewsGroups));
    // A lone part with no body text needs no multipart wrapping: its content headers become the
    // message's own. SendBody then leaves out the empty line and the boundaries, so the part's
    // headers follow directly on these.
    IsMsgSinglePartMime = mime && MessageParts.Count() == 1 && Body.Count() == 0;
    if (mime && !IsMsgSinglePartMime) {
        std::string contentType = ContentType;
        // CR LF and a tab fold the line, which SafeHeaderValue lets through.
        if (!CharSet.empty()) contentType += ";\r\n\tcharset=\"" + CharSet + "\"";
        set("Content-Type", contentType);
        // Without parts there is nothing to delimit, so the boundary is left out. It has to be the
        // one SendBody puts at the bottom of its stack.
        if (MessageParts.Count() > 0)
            set("Content-Type",
                LastGeneratedHeaders.Values("Content-Type") + "; boundary=\"" + MessageBoundary() + "\"");
        set("MIME-Version", "1.0");
        set("Content-Transfer-Encoding", ContentTransferEncoding);
    } else if (mime) {
        set("MIME-Version", "1.0"); // the part writes its own content headers
    } else {
        set("Content-Transfer-Encoding", ContentTransferEncoding);
        set("Content-Type", ContentType);
    }
    set("Sender", Sender.Text());
    set("Reply-To", EncodeAddress(ReplyTo, letter, transfer, charset, false));
    set("Organization", EncodeHeader(Organization, "", letter, transfer, charset));
    // Encoding works on a copy, which keeps ReceiptRecipient itself out of its reach.
    TIdEMailAddressItem receipt = ReceiptRecipient;
    set("Disposition-Notification-To", EncodeAddressItem(receipt, letter, transfer, charset, false));
    set("References", References);
    set("Date", FormatMailDate(UseNowForDate() ? NowDayCount() : Date));
    set("X-Priority", Priority == TIdMessagePriority::mpNormal
                          ? std::string()
                          : std::to_string(static_cast<int>(Priority) + 1));
    // Added, not set: such a line stands beside a header of the same name instead of replacing it.
    for (const std::string& line : ExtraHeaders)
        LastGeneratedHeaders.Add(line);
    // A read mail keeps its own In-Reply-To line unless a new one is set.
    if (!InReplyTo().empty()) set("In-Reply-To", InReplyTo());
}

// Runs the normal sending code against a stream handler, so the saved text has the form of a
// transfer, with doubled dots. The end line "." is written only together with a body.
void TIdMessage::SaveToStream(std::ostream& stream, bool headersOnly) {
    TIdMessageClient client;
    TIdIOHandlerStream handler(nullptr, &stream);
    handler.Open();
    client.SetIOHandler(&handler);
    client.SendMsg(*this, headersOnly);
    // Written straight to the handler: through a BodyWriter the dot would be doubled and no longer
    // end the message.
    if (!headersOnly) handler.WriteLn(".");
    // The handler is declared after the client and so is destroyed before it; the client must not
    // hold on to its address.
    client.SetIOHandler(nullptr);
}

// The whole text is built in memory first, so an exception while building it leaves the file
// untouched.
void TIdMessage::SaveToFile(const std::string& fileName, bool headersOnly) {
    std::ostringstream text;
    // Makes GenerateHeader write the Bcc line. It is reset on both ways out, since a flag left on
    // would show the Bcc recipients to everyone the next time the message is sent.
    SavingToFile = true;
    try {
        SaveToStream(text, headersOnly);
    } catch (...) {
        SavingToFile = false;
        throw;
    }
    SavingToFile = false;
    SafeSave(fileName, text.str());
}

// With NoEncode the stored Headers go out as they are, GenerateHeader is not run, and the empty
// line after them is written here. Otherwise SendHeader writes no empty line: SendBody does, or
// the single part after its own headers.
void TIdMessageClient::SendMsg(TIdMessage& msg, bool headersOnly) {
    TIdIOHandler& io = CheckConnected();
    const WorkScope work(*this, wmWrite);
    if (msg.NoEncode) {
        io.Write(msg.Headers);
        io.WriteLn();
        // A raw body may hold a line ".": stuffed like every other body, it
        // neither ends the data nor loses its dot when read back.
        if (!headersOnly) WriteBodyText(msg);
        return;
    }
    SendHeader(msg);
    if (!headersOnly) SendBody(msg);
}

void TIdMessageClient::SendHeader(TIdMessage& msg) {
    TIdIOHandler& io = CheckConnected();
    // Done before the buffer is opened, so an exception while the header is built leaves no buffer
    // open.
    msg.GenerateHeader();
    io.WriteBufferOpen();
    BodyWriter out(io);
    out.WriteLines(msg.LastGeneratedHeaders);
    io.WriteBufferClose();
}

void TIdMessageClient::WriteBodyText(TIdMessage& msg) {
    BodyWriter out(CheckConnected());
    out.WriteLines(msg.Body);
}

// Writes the part's content headers, an empty line and the body in the chosen encoding. Defaults
// are stored in the part, so they remain after sending.
void TIdMessageClient::WriteTextPart(TIdMessage& msg, TIdText& part, BodyWriter& out) {
    if (part.ContentType().empty()) part.SetContentType("text/plain");
    if (part.ContentTransfer().empty()) part.SetContentTransfer("quoted-printable");
    std::string contentType = "Content-Type: " + part.ContentType();
    // The part's CharSet wins over a charset inside the content type, which is taken out first so
    // that the parameter does not stand twice.
    if (!part.CharSet().empty())
        contentType = "Content-Type: " + RemoveHeaderEntry(part.ContentType(), "charset") + " ; charset=\"" +
                      part.CharSet() + "\"";
    out.WriteLn(contentType);
    // A body that needs encoding cannot go out under a label such as 7bit. The change has to come
    // before the header line that names the encoding.
    if (!OneOf(part.ContentTransfer(), {"quoted-printable", "base64"}) && part.IsBodyEncodingRequired())
        part.SetContentTransfer("8bit");
    out.WriteLn("Content-Transfer-Encoding: " + part.ContentTransfer());
    if (!part.ContentID().empty()) out.WriteLn("Content-ID: " + part.ContentID());
    out.WriteLines(part.ExtraHeaders);
    out.WriteLn();
    if (AsciiEqualIgnoreCase(part.ContentTransfer(), "quoted-printable")) {
        // Line by line, so that every line keeps its own line break.
        for (const std::string& line : part.Body)
            out.Append(TIdEncoderQuotedPrintable().EncodeString(line + "\r\n"));
    } else if (AsciiEqualIgnoreCase(part.ContentTransfer(), "base64")) {
        // Unlike quoted-printable, base64 takes the lines as one joined text.
        std::istringstream text(part.Body.Text());
        EncodeWith("MIME", text, out);
    } else {
        // 7bit, 8bit, binary and whatever else is left: the lines go out unencoded.
        out.WriteLines(part.Body);
    }
}

// Fills in missing headers, writes them and then the content by its transfer encoding. The order
// matters: the default content type depends on the transfer encoding, so with neither given the
// part becomes base64 and application/octet-stream.
void TIdMessageClient::WriteAttachmentPart(TIdMessage& msg, TIdAttachment& part, BodyWriter& out) {
    if (part.ContentTransfer().empty()) part.SetContentTransfer("base64");
    const std::string transfer = part.ContentTransfer();
    // Only a missing header is filled in, so a disposition such as inline is kept.
    if (part.Headers.IndexOfName("Content-Disposition") < 0) part.SetContentDisposition("attachment");
    if (part.ContentType().empty())
        part.Headers.SetValue("Content-Type", AsciiEqualIgnoreCase(transfer, "base64")
                                                  ? "application/octet-stream"
                                                  : "text/plain");
    const std::string name = FileNameParameter(NamePart(part.FileName));
    // Ends in a semicolon in both cases because the name parameter follows on a line of its own.
    // The blanks that line starts with make it a continuation of the header.
    const std::string charset = part.CharSet().empty() ? ";" : "; charset=\"" + part.CharSet() + "\";";
    const bool binhex = AsciiEqualIgnoreCase(transfer, "binhex40");
    if (binhex) {
        // BinHex is announced by the content type itself, so this branch replaces the part's type
        // and writes neither a transfer encoding nor a disposition.
        part.Headers.SetValue("Content-Type", "application/mac-binhex40");
        out.WriteLn("Content-Type: " + part.ContentType() + charset);
        out.WriteLn("        name=\"" + name + "\"");
    } else {
        out.WriteLn("Content-Type: " + RemoveHeaderEntry(part.ContentType(), "charset") + charset);
        out.WriteLn("        name=\"" + name + "\"");
        out.WriteLn("Content-Transfer-Encoding: " + transfer);
        out.WriteLn("Content-Disposition: " + part.ContentDisposition() + ";");
        out.WriteLn("        filename=\"" + name + "\"");
    }
    if (!part.ContentID().empty()) out.WriteLn("Content-ID: " + part.ContentID());
    out.WriteLines(part.ExtraHeaders);
    out.WriteLn();
    std::istream& content = part.OpenLoadStream();
    if (AsciiEqualIgnoreCase(transfer, "base64")) {
        EncodeWith("MIME", content, out);
    } else if (AsciiEqualIgnoreCase(transfer, "quoted-printable")) {
        EncodeWith("QP", content, out);
    } else if (binhex) {
        // EncodeFile takes the data as one string, so the whole content is held in memory here.
        // Empty content only sets the fail state of data; str() still gives an empty string.
        std::ostringstream data;
        data << content.rdbuf();
        TIdEncoderBinHex4::EncodeFile(part.FileName, data.str(), out);
    } else {
        // The content's own bytes, a lone CR or LF included; the line ends
        // after the last byte with the empty line that follows the part.
        char buf[65536];
        // The last, short block makes read fail but leaves its size in gcount. For 100000 bytes
        // the loop writes 65536, then 34464, and stops when gcount is 0.
        while (content.read(buf, sizeof buf) || content.gcount() > 0)
            out.Append(std::string_view(buf, static_cast<std::size_t>(content.gcount())));
    }
    part.CloseLoadStream();
}

// Writes one of three forms: the body encoded as a whole, a MIME message with its parts, or a
// plain mail with marked sections. A single writer serves them all, so dot-stuffing carries on
// across parts and encoders. SendHeader has to come first, since it settles the values tested
// here.
void TIdMessageClient::SendBody(TIdMessage& msg) {
    TIdIOHandler& io = CheckConnected();
    BodyWriter out(io);
    TTransfer transfer = TTransfer::bit8;
    char letter = 'B';
    std::string charset;
    // Of the three results only transfer is used below, for the body lines of a plain mail.
    msg.InitializeISO(transfer, letter, charset);
    TIdMessageParts& parts = msg.MessageParts;

    // A single-part message is exempt because the part states and applies its own encoding.
    if (!msg.IsMsgSinglePartMime && OneOf(msg.ContentTransferEncoding, {"base64", "quoted-printable"})) {
        if (parts.Count() > 0)
            throw EIdException(
                "Message parts cannot be used in a message which has a ContentTransferEncoding value.");
        out.WriteLn();
        std::istringstream body(msg.Body.Text());
        EncodeWith(AsciiEqualIgnoreCase(msg.ContentTransferEncoding, "base64") ? "MIME" : "QP", body, out);
        return;
    }

    // PartType decides the casts: mptText has to mean a TIdText, and any other type a
    // TIdAttachment.
    const auto writePart = [&](TIdMessagePart& part) {
        if (part.PartType() == TIdMessagePartType::mptText) {
            DoStatus(hsStatusText, "Encoding text");
            WriteTextPart(msg, static_cast<TIdText&>(part), out);
        } else {
            DoStatus(hsStatusText, "Encoding attachment");
            WriteAttachmentPart(msg, static_cast<TIdAttachment&>(part), out);
        }
    };

    if (msg.Encoding() != TIdMessageEncoding::mePlainText) {
        TIdText* converted = nullptr;
        if (!msg.IsMsgSinglePartMime) {
            out.WriteLn();
            if (msg.Body.Count() > 0) {
                parts.CountParts();
                // Mail readers ignore text before the first boundary. When no part is a text, the
                // body is therefore turned into one and a fixed notice takes its place. The new
                // part joins MessageParts, is written first, and is skipped by address in the loop
                // below.
                if (msg.ConvertPreamble && parts.TextPartCount == 0 && parts.Count() > 0) {
                    converted = &parts.Add<TIdText>(&msg.Body);
                    converted->SetContentType("text/plain");
                    converted->SetContentTransfer("7bit");
                    out.WriteLn("This is a multi-part message in MIME format");
                } else {
                    // Ahead of parts this is the preamble; without parts it is the message's whole
                    // text.
                    out.WriteLines(msg.Body);
                }
            } else if (parts.Count() > 0) {
                out.WriteLn("This is a multi-part message in MIME format");
            }
            out.WriteLn();
        }
        TIdMIMEBoundary& stack = msg.MIMEBoundary;
        stack.Clear();
        // -1 stands for the message itself, matching the ParentPart of parts that stand in no
        // container.
        stack.Push(MessageBoundary(), -1);
        if (converted != nullptr) {
            out.WriteLn("--" + stack.Boundary());
            writePart(*converted);
            out.WriteLn();
        }
        // Writes the end delimiter of the innermost container, then goes back to the one around
        // it. The pop has to come last, as the line needs the boundary being closed.
        const auto closeContainer = [&] {
            out.WriteLn("--" + stack.Boundary() + "--");
            out.WriteLn();
            stack.Pop();
        };
        // Parts have to be listed depth first, each container before its contents. With an
        // alternative at 0, texts at 1 and 2 inside it and a file at 3 outside, the file's parent
        // -1 differs from the open 0, so the inner container is closed before the file's
        // delimiter. A ParentPart that is not open empties the stack, and Pop throws.
        for (std::size_t i = 0; i < parts.Count(); ++i) {
            TIdMessagePart& part = parts[i];
            if (&part == converted) continue;
            if (!msg.IsMsgSinglePartMime) {
                // Containers the part does not stand in are closed first.
                while (part.ParentPart != stack.ParentPart())
                    closeContainer();
                out.WriteLn("--" + stack.Boundary());
            }
            if (AsciiStartsWithIgnoreCase(part.ContentType(), "multipart/")) {
                // The delimiter above still used the enclosing boundary; from here on the new one
                // counts, one character longer. The index i is what the contained parts name as
                // their ParentPart.
                stack.Push(stack.Boundary() + RandomBoundaryChar(), static_cast<int>(i));
                // With its parameters, such as the type of a related container; the
                // boundary is the new one below.
                const std::string type = RemoveHeaderEntry(
                    RemoveHeaderEntry(part.Headers.Values("Content-Type"), "boundary"), "charset");
                out.WriteLn("Content-Type: " + type + ";");
                out.WriteLn("        boundary=\"" + stack.Boundary() + "\"");
                out.WriteLn();
                // A container has only headers of its own; its content is the parts that follow.
                continue;
            }
            writePart(part);
            out.WriteLn();
        }
        // Closes what is still open from the inside out, the message's own boundary last. A single
        // part wrote no delimiters and so needs no end.
        if (parts.Count() > 0 && !msg.IsMsgSinglePartMime) {
            while (stack.Count() > 0)
                closeContainer();
        }
        return;
    }

    // A plain mail: the body, then each part as a marked text or a UUE section.
    out.WriteLn();
    for (const std::string& line : msg.Body)
        out.WriteLn(transfer == TTransfer::iso2022jp ? Encode2022JP(line) : line);
    // The empty line that parts follow; without parts the body ends as it is.
    if (parts.Count() > 0) out.WriteLn();
    // Parts of a plain mail follow in list order, and containers are not taken into account.
    for (std::size_t i = 0; i < parts.Count(); ++i) {
        TIdMessagePart& part = parts[i];
        if (part.PartType() == TIdMessagePartType::mptText) {
            out.WriteLn();
            out.WriteLn("------- Start of text attachment -------");
            writePart(part);
            out.WriteLn("------- End of text attachment -------");
        } else {
            auto& attachment = static_cast<TIdAttachment&>(part);
            // The message's AttachmentEncoding is used when it suits a plain mail; any other value
            // gives UUE.
            if (attachment.ContentTransfer().empty())
                attachment.SetContentTransfer(
                    OneOf(msg.AttachmentEncoding(), {"UUE", "XXE"}) ? msg.AttachmentEncoding() : "UUE");
            DoStatus(hsStatusText, "Encoding attachment");
            std::string name = NamePart(attachment.FileName);
            // The name stands on the section's begin line, which a line break would split in two.
            std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
            EncodeWith(AsciiEqualIgnoreCase(attachment.ContentTransfer(), "XXE") ? "XXE" : "UUE",
                       attachment.OpenLoadStream(), out, name);
            attachment.CloseLoadStream();
        }
        out.WriteLn();
    }
}

} // namespace zora
