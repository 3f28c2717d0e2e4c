// Reading a message: its header into the fields, its body into Body and the
// parts, through the decoders of message_decoders.h.
#include "core/ascii.h"
#include "maillib/encoded_words.h"
#include "maillib/header_list.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "maillib/message_client.h"
#include "maillib/message_decoders.h"
#include "maillib/stream_msg_handler.h"

#include <charconv>
#include <fstream>

namespace zora {

namespace {

void SetAddress(TIdEMailAddressItem& item, std::string_view text) {
    try {
        item.SetText(text);
    } catch (const EIdEmailParseError&) {
        // Keep what was read; one bad address never fails the mail.
    }
}

TIdMessagePriority PriorityOf(std::string_view value) {
    const std::string lower = AsciiLowerCase(value);
    if (lower.find("non-urgent") != std::string::npos || lower.find("non-priority") != std::string::npos)
        return TIdMessagePriority::mpLow;
    if (lower.find("urgent") != std::string::npos) return TIdMessagePriority::mpHigh;
    const std::string_view word = Trim(value).substr(0, Trim(value).find_first_of(" \t("));
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    // X-Priority runs from 1 (highest) to 5 (lowest); anything else says nothing.
    if (ec != std::errc() || end != word.data() + word.size() || n < 1 || n > 5)
        return TIdMessagePriority::mpNormal;
    return static_cast<TIdMessagePriority>(n - 1);
}

void RemoveLastLineIfEmpty(StringList& lines) {
    if (lines.Count() > 0 && lines[lines.Count() - 1].empty()) lines.Delete(lines.Count() - 1);
}

// Sets a part's content fields from the header it was read with: the
// decoder's pairs, or the mail's own header for a single-part mail.
void SetPartFields(TIdMessage& msg, TIdMessagePart& part, const TIdMessageDecoder& decoder, int parent) {
    const bool single = msg.IsMsgSinglePartMime;
    const auto field = [&](std::string_view name) {
        return single ? msg.Headers.Values(name) : PairValue(decoder.Headers, name);
    };
    part.ParentPart = parent;
    const std::string contentType = field("Content-Type");
    part.Headers.SetValue("Content-Type", contentType.empty() ? part.ResolveContentType("") : contentType);
    part.TIdMessagePart::SetCharSet(TIdMessagePart::GetCharSet(contentType));
    for (const char* name :
         {"Content-Transfer-Encoding", "Content-ID", "Content-Location", "Content-Description"})
        part.Headers.SetValue(name, field(name));
    if (!single) {
        for (const std::string& pair : decoder.Headers) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos) continue;
            const std::string_view name = std::string_view(pair).substr(0, eq);
            // Kept as header lines, so that the part can be written again.
            if (part.Headers.IndexOfName(name) < 0 && part.ExtraHeaders.IndexOfName(name) < 0)
                part.ExtraHeaders.Add(std::string(name) + ": " + pair.substr(eq + 1));
        }
    }
    const std::string container =
        parent >= 0 && static_cast<std::size_t>(parent) < msg.MessageParts.Count()
            ? msg.MessageParts[static_cast<std::size_t>(parent)].Headers.Values("Content-Type")
            : msg.Headers.Values("Content-Type");
    part.ParentBoundary = TIdMIMEBoundary::FindBoundary(container);
}

} // namespace

void TIdMessage::ProcessHeaders() {
    const std::string contentType = Headers.Values("Content-Type");
    ContentType = contentType.empty() ? "text/plain" : std::string(FirstToken(contentType));
    CharSet = TIdMessagePart::GetCharSet(AsciiUpperCase(contentType));
    ContentTransferEncoding = Headers.Values("Content-Transfer-Encoding");
    ContentDisposition = Headers.Values("Content-Disposition");
    Subject = Headers.Values("Subject");
    FromList.SetEMailAddresses(Headers.Values("From"));
    SetMsgId(Headers.Values("Message-Id"));
    CommaSeparatedToStringList(NewsGroups, Headers.Values("Newsgroups"));
    Recipients.SetEMailAddresses(DecodeHeader(Headers.Values("To")));
    CCList.SetEMailAddresses(DecodeHeader(Headers.Values("Cc")));
    BccList.SetEMailAddresses(DecodeHeader(Headers.Values("Bcc")));
    Organization = Headers.Values("Organization");
    SetAddress(ReceiptRecipient, Headers.Values("Disposition-Notification-To"));
    if (ReceiptRecipient.Text().empty()) SetAddress(ReceiptRecipient, Headers.Values("Return-Receipt-To"));
    References = Headers.Values("References");
    ReplyTo.SetEMailAddresses(Headers.Values("Reply-To"));
    Date = GMTToLocalDateTime(Headers.Values("Date"));
    SetAddress(Sender, Headers.Values("Sender"));
    Priority = PriorityOf(Headers.IndexOfName("Priority") >= 0 ? Headers.Values("Priority")
                                                               : Headers.Values("X-Priority"));
    // Only a multipart type has parts; a boundary parameter of another is no boundary.
    const std::string boundary = TIdMIMEBoundary::FindBoundary(contentType);
    if (!boundary.empty() && AsciiStartsWithIgnoreCase(ContentType, "multipart/"))
        MIMEBoundary.Push(boundary, -1);
    // A multipart mail is read as MIME, its MIME-Version line there or not.
    SetEncoding(Headers.IndexOfName("MIME-Version") >= 0 || MIMEBoundary.Count() > 0
                    ? TIdMessageEncoding::meMIME
                    : TIdMessageEncoding::mePlainText);
}

void TIdMessage::LoadFromStream(std::istream& stream, bool headersOnly) {
    Clear();
    TIdMessageClient client;
    client.ProcessMessage(*this, stream, headersOnly);
}

void TIdMessage::LoadFromFile(const std::string& fileName, bool headersOnly) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EIdMessageCannotLoad("Cannot load message from file " + fileName);
    LoadFromStream(in, headersOnly);
}

TIdMessageClient::TIdMessageClient() : TIdMessageClient(&MakeReply<TIdReplyRFC>, 0, 0) {}

TIdMessageClient::TIdMessageClient(ReplyFactory replyClass, int regularPort, int implicitTLSPort)
    : TIdExplicitTLSClient(replyClass, regularPort, implicitTLSPort) {}

void TIdMessageClient::ProcessMessage(TIdMessage& msg, std::istream& stream, bool headersOnly) {
    TIdIOHandler* const previous = IOHandler();
    TIdIOHandlerStreamMsg handler(&stream);
    SetIOHandler(&handler);
    try {
        handler.Open();
        if (ReceiveHeader(msg).empty() && !headersOnly) ReceiveBody(msg);
    } catch (...) {
        SetIOHandler(previous);
        throw;
    }
    SetIOHandler(previous);
}

std::string TIdMessageClient::ReceiveHeader(TIdMessage& msg, std::string_view altTerm) {
    TIdIOHandler& io = CheckConnected();
    const WorkScope work(*this, wmRead);
    std::size_t bytes = 0;
    std::string line;
    pendingBodyLine_.reset();
    for (bool first = true;; first = false) {
        bool msgEnd = false;
        line = ReadMessageLine(io, msgEnd);
        if (msgEnd && altTerm.empty()) break;
        if (line == altTerm) break;
        if (line.empty()) continue;
        // A line that is no header field means the empty line was missing: it
        // begins the body, so that no text is lost in the header. An mbox
        // "From " line may stand first.
        if (altTerm.empty() && !IsHeaderFieldLine(line) && !(first && line.rfind("From ", 0) == 0)) {
            pendingBodyLine_ = std::move(line);
            line.clear();
            break;
        }
        bytes += line.size() + 2;
        if (bytes <= kMaxHeaderBytes) msg.Headers.Add(line); // beyond it, lines are read and dropped
    }
    msg.ProcessHeaders();
    return line;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ProcessTextPart(TIdMessage& msg,
                                                                     TIdMessageDecoder& decoder,
                                                                     bool bodyAsTarget, int parent,
                                                                     bool& msgEnd) {
    std::string text;
    StringSink sink(text);
    std::unique_ptr<TIdMessageDecoder> next = decoder.ReadBody(sink, msgEnd);
    if (bodyAsTarget) {
        msg.Body.SetText(text);
        return next;
    }
    // The line break before the boundary was not taken into the text, so a
    // last empty line is content.
    TIdText& part = msg.MessageParts.Add<TIdText>();
    part.Body.SetText(text);
    SetPartFields(msg, part, decoder, parent);
    return next;
}

std::unique_ptr<TIdMessageDecoder>
TIdMessageClient::ProcessAttachment(TIdMessage& msg, TIdMessageDecoder& decoder, int parent, bool& msgEnd) {
    TIdAttachment& part = msg.DoCreateAttachment(decoder.Headers);
    std::unique_ptr<TIdMessageDecoder> next = decoder.ReadBody(part.PrepareTempStream(), msgEnd);
    SetPartFields(msg, part, decoder, parent);
    if (AsciiStartsWithIgnoreCase(Trim(part.Headers.Values("Content-Type")), "application/mac-binhex40"))
        part.SetContentTransfer("binhex40");
    if (const auto* uue = dynamic_cast<const TIdMessageDecoderUUE*>(&decoder))
        part.SetContentTransfer(uue->CodingType);
    part.SetContentDisposition(msg.IsMsgSinglePartMime ? msg.ContentDisposition
                                                       : PairValue(decoder.Headers, "Content-Disposition"));
    part.FileName = decoder.Filename;
    part.FinishTempStream();
    return next;
}

void TIdMessageClient::ReceiveBody(TIdMessage& msg, std::string_view delim) {
    TIdIOHandler& io = CheckConnected();
    if (msg.NoDecode) {
        io.Capture(msg.Body, delim, true);
        return;
    }
    const WorkScope work(*this, wmRead);
    const std::string& transfer = msg.ContentTransferEncoding;
    const bool encodedBody = AsciiEqualIgnoreCase(Trim(transfer), "base64") ||
                             AsciiEqualIgnoreCase(Trim(transfer), "quoted-printable");
    if ((msg.Encoding() == TIdMessageEncoding::meMIME && msg.MIMEBoundary.Count() == 0) ||
        (msg.Encoding() == TIdMessageEncoding::mePlainText && encodedBody)) {
        // The whole body is one part, read with the mail's own header.
        msg.IsMsgSinglePartMime = true;
        TIdMessageDecoderMIME decoder(msg, "");
        decoder.SourceStream = &io;
        decoder.BodyEncoded = true;
        if (pendingBodyLine_) {
            decoder.FirstLine = std::move(*pendingBodyLine_);
            decoder.ProcessFirstLine = true;
            pendingBodyLine_.reset();
        }
        decoder.CheckAndSetType(msg.ContentType, msg.ContentDisposition);
        bool msgEnd = false;
        if (decoder.PartType == TIdMessageDecoderPartType::mcptText)
            ProcessTextPart(msg, decoder, true, -1, msgEnd);
        else
            ProcessAttachment(msg, decoder, -1, msgEnd);
        return;
    }
    std::string pending; // a line read ahead that still has to be looked at
    bool havePending = pendingBodyLine_.has_value();
    if (havePending) pending = std::move(*pendingBodyLine_);
    pendingBodyLine_.reset();
    bool partsRead = false;
    bool msgEnd = false;
    while (!msgEnd) {
        std::string line = havePending ? std::move(pending) : ReadMessageLine(io, msgEnd);
        havePending = false;
        if (msgEnd) break;
        std::unique_ptr<TIdMessageDecoder> decoder = TIdMessageDecoderList::CheckForStart(msg, line);
        if (!decoder) {
            // The closing line of the container around: it ends the container, it is no text.
            bool close = false;
            if (IsBoundaryLine(line, msg.MIMEBoundary.Boundary(), close) && close) {
                msg.MIMEBoundary.Pop();
                continue;
            }
            msg.Body.Add(std::move(line));
            continue;
        }
        RemoveLastLineIfEmpty(msg.Body);
        partsRead = true;
        while (decoder && !msgEnd) {
            if (msg.MessageParts.Count() >= kMaxMessageParts) {
                // No more parts: the rest of the message is read and dropped.
                while (!msgEnd)
                    ReadMessageLine(io, msgEnd);
                break;
            }
            decoder->SourceStream = &io;
            // The container of the part, before the part's own header may open one.
            const int parent = msg.MIMEBoundary.ParentPart();
            decoder->ReadHeader();
            switch (decoder->PartType) {
            case TIdMessageDecoderPartType::mcptText:
                decoder = ProcessTextPart(msg, *decoder, false, parent, msgEnd);
                break;
            case TIdMessageDecoderPartType::mcptAttachment:
                decoder = ProcessAttachment(msg, *decoder, parent, msgEnd);
                break;
            case TIdMessageDecoderPartType::mcptEOF:
                if (auto* uue = dynamic_cast<TIdMessageDecoderUUE*>(decoder.get())) {
                    // "begin ..." and a line of no UUE: both are text.
                    msg.Body.Add(line);
                    msgEnd = uue->FirstLineEndsMessage;
                    pending = std::move(uue->FirstLine);
                    havePending = !msgEnd;
                } else {
                    msgEnd = true; // the message ended inside a part's header
                }
                decoder.reset();
                break;
            }
        }
    }
    // After parts, the last empty line is the writer's own after the last
    // part; a body without parts keeps every line.
    if (partsRead) RemoveLastLineIfEmpty(msg.Body);
}

} // namespace zora
