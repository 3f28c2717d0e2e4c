#pragma once
// The encoders that write a whole body or attachment into a message, and the
// registry that finds them by name: "MIME", "QP", "UUE", "XXE".

#include "maillib/coders/coder.h"

#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace zora {

class TIdMessage;

class TIdMessageEncoder {
public:
    virtual ~TIdMessageEncoder() = default;
    // Writes the encoded text of the whole source, read from its start.
    virtual void Encode(std::istream& source, ByteSink& dest) = 0;

    std::string Filename;
    int PermissionCode = 660;
};

// Base64 in lines of 76 characters (57 source bytes), each ended by CR LF.
class TIdMessageEncoderMIME final : public TIdMessageEncoder {
public:
    void Encode(std::istream& source, ByteSink& dest) override;
};

// The whole source quoted-printable.
class TIdMessageEncoderQuotedPrintable final : public TIdMessageEncoder {
public:
    void Encode(std::istream& source, ByteSink& dest) override;
};

// A section "begin <permission> <file name>", lines of 45 source bytes, a
// line of the fill character, "end"; UUE or XXE by the alphabet.
class TIdMessageEncoderUUEBase : public TIdMessageEncoder {
public:
    void Encode(std::istream& source, ByteSink& dest) override;

protected:
    virtual std::unique_ptr<class TIdEncoder00E> MakeEncoder() const = 0;
};

class TIdMessageEncoderUUE final : public TIdMessageEncoderUUEBase {
protected:
    std::unique_ptr<TIdEncoder00E> MakeEncoder() const override;
};

class TIdMessageEncoderXXE final : public TIdMessageEncoderUUEBase {
protected:
    std::unique_ptr<TIdEncoder00E> MakeEncoder() const override;
};

class TIdMessageEncoderInfo {
public:
    virtual ~TIdMessageEncoderInfo() = default;
    virtual std::unique_ptr<TIdMessageEncoder> CreateEncoder() const = 0;
    // What the encoding asks of the message's own header before it is written.
    virtual void InitializeHeaders(TIdMessage& message) const {}
};

// The content type a message without one gets from its parts:
// multipart/mixed with an attachment, multipart/alternative with two or more
// text parts, else text/plain.
void SetDefaultContentType(TIdMessage& message);

class TIdMessageEncoderList {
public:
    // The entry registered under name (exactly). Throws EIdException
    // "Message encoder not found: <name>" for any other name.
    static const TIdMessageEncoderInfo& ByName(std::string_view name);
};

} // namespace zora
