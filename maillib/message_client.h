#pragma once
// The base of the mail clients: writes a message as MIME text onto its I/O
// handler and reads one from it. Loading and saving a message run the same
// code over a stream handler.

#include "maillib/explicit_tls_client.h"

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

class TIdMessage;
class TIdText;
class TIdAttachment;
class TIdMessageDecoder;
class BodyWriter;

// The multipart boundary of this run of the program: 34 random letters and
// digits with "=_" at a random place, made once.
const std::string& MessageBoundary();

class TIdMessageClient : public TIdExplicitTLSClient {
public:
    // A client without a connection, for loading and saving messages.
    TIdMessageClient();

    // Reads header lines up to an empty line (or altTerm, or the end line
    // "." when altTerm is empty) into msg.Headers and sets the fields from
    // them; returns the line that ended the header.
    virtual std::string ReceiveHeader(TIdMessage& msg, std::string_view altTerm = {});
    // Reads the body up to the line delim into msg.Body and msg.MessageParts.
    virtual void ReceiveBody(TIdMessage& msg, std::string_view delim = ".");
    // Generates the header and writes it.
    virtual void SendHeader(TIdMessage& msg);
    // Writes the empty line after the header (but for a single-part MIME
    // mail) and the body.
    virtual void SendBody(TIdMessage& msg);
    // msg.Body, every line that begins with "." given one more.
    virtual void WriteBodyText(TIdMessage& msg);
    // The raw Headers and Body when msg.NoEncode, else header and body.
    virtual void SendMsg(TIdMessage& msg, bool headersOnly = false);

    // Reads a message from stream, which may lack its end line ".".
    void ProcessMessage(TIdMessage& msg, std::istream& stream, bool headersOnly);

protected:
    TIdMessageClient(ReplyFactory replyClass, int regularPort, int implicitTLSPort);

private:
    // A body line the header read ahead (a header without its empty line).
    std::optional<std::string> pendingBodyLine_;

    void WriteTextPart(TIdMessage& msg, TIdText& part, BodyWriter& out);
    void WriteAttachmentPart(TIdMessage& msg, TIdAttachment& part, BodyWriter& out);
    // Each returns the decoder of the next part, if the part's end starts one;
    // parent is the container the part stands in.
    std::unique_ptr<TIdMessageDecoder> ProcessTextPart(TIdMessage& msg, TIdMessageDecoder& decoder,
                                                       bool bodyAsTarget, int parent, bool& msgEnd);
    std::unique_ptr<TIdMessageDecoder> ProcessAttachment(TIdMessage& msg, TIdMessageDecoder& decoder,
                                                         int parent, bool& msgEnd);
};

} // namespace zora
