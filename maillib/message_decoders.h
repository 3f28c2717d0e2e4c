#pragma once
// The decoders the message reader hands a message's body to, part by part:
// MIME parts between boundaries, and UUE or XXE sections in plain text. A
// registry asks each kind, in order, whether a line starts one.

#include "core/string_list.h"
#include "maillib/coders/coder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zora {

class TIdIOHandler;
class TIdMessage;

// What hostile input may cost the reader.
inline constexpr std::size_t kMaxNestingDepth = 100;      // multipart levels
inline constexpr std::size_t kMaxMessageParts = 10000;    // parts of one message
inline constexpr std::size_t kMaxHeaderBytes = 50u << 20; // one header, of the message or a part
inline constexpr std::size_t kMaxMessageLineBytes = 50u
                                                    << 20; // one line; the rest of a longer one is dropped

// Whether line is "--" + boundary, or its closing form with "--" after it
// (close set); blanks after either are transport padding.
bool IsBoundaryLine(std::string_view line, std::string_view boundary, bool& close);

// One line of a message from source, however long it came, up to
// kMaxMessageLineBytes. The end line "." sets msgEnd; any other line loses
// one leading "." (the transfer's dot-stuffing). A line read up to CR LF
// that ends with the end line after a bare LF sets endsAfter.
std::string ReadMessageLine(TIdIOHandler& source, bool& msgEnd, std::string_view terminator = "\n",
                            bool* endsAfter = nullptr);

enum class TIdMessageDecoderPartType { mcptEOF, mcptText, mcptAttachment };

// The header fields of a part as "name=value" pairs.
std::string PairValue(const StringList& pairs, std::string_view name);

// The file name a part's header gives: FILENAME= of the disposition, else
// NAME= of the content type, encoded words decoded, only its last path
// component, and the characters \ / : * ? " < > | replaced by "_".
std::string GetAttachmentFilename(std::string_view contentType, std::string_view contentDisposition);

class TIdMessageDecoder {
public:
    explicit TIdMessageDecoder(TIdMessage& message) : message_(message) {}
    virtual ~TIdMessageDecoder() = default;
    TIdMessageDecoder(const TIdMessageDecoder&) = delete;
    TIdMessageDecoder& operator=(const TIdMessageDecoder&) = delete;

    // Reads the part's header; sets PartType.
    virtual void ReadHeader() = 0;
    // Writes the part's content into dest; returns the decoder of the next
    // part, if the part's end starts one. msgEnd tells that the message ended.
    virtual std::unique_ptr<TIdMessageDecoder> ReadBody(ByteSink& dest, bool& msgEnd) = 0;

    std::string ReadLnRFC(bool& msgEnd, std::string_view terminator = "\n") {
        return ReadMessageLine(*SourceStream, msgEnd, terminator);
    }

    std::string Filename;
    StringList Headers; // name=value pairs
    TIdMessageDecoderPartType PartType = TIdMessageDecoderPartType::mcptEOF;
    TIdIOHandler* SourceStream = nullptr;

protected:
    TIdMessage& message_;
};

// A MIME part: its header lines, then its content up to the next boundary
// line of its container (or the end of the message).
class TIdMessageDecoderMIME final : public TIdMessageDecoder {
public:
    TIdMessageDecoderMIME(TIdMessage& message, std::string boundary)
        : TIdMessageDecoder(message), MIMEBoundary(std::move(boundary)) {}

    void ReadHeader() override;
    std::unique_ptr<TIdMessageDecoder> ReadBody(ByteSink& dest, bool& msgEnd) override;
    // Text for text/ and multipart/ types (and a part without a type),
    // attachment for a disposition "attachment", a file name, or any other type.
    void CheckAndSetType(std::string_view contentType, std::string_view contentDisposition);

    std::string FirstLine; // read before the decoder existed, and its content
    bool ProcessFirstLine = false;
    bool BodyEncoded = false; // the whole mail body is this one part
    std::string MIMEBoundary; // of the container it reads in

private:
    // Which boundary of the stack a line is, if any: 1 for the decoder's
    // own, 2 and up for containers around it; the closing form sets close.
    std::size_t BoundaryLevel(std::string_view line, bool& close) const;
};

// A UUE or XXE section: "begin <mode> <name>", the lines, "end".
class TIdMessageDecoderUUE final : public TIdMessageDecoder {
public:
    TIdMessageDecoderUUE(TIdMessage& message, std::string filename);

    // Reads the first data line; a line of neither alphabet means the
    // "begin" line was text after all: PartType stays mcptEOF and the line
    // waits in FirstLine.
    void ReadHeader() override;
    std::unique_ptr<TIdMessageDecoder> ReadBody(ByteSink& dest, bool& msgEnd) override;

    std::string CodingType; // "UUE" or "XXE"
    std::string FirstLine;
    bool FirstLineEndsMessage = false;
};

class TIdMessageDecoderList {
public:
    // The decoder that line starts (MIME first, then UUE), or none.
    static std::unique_ptr<TIdMessageDecoder> CheckForStart(TIdMessage& message, std::string_view line);
};

} // namespace zora
