#pragma once
// A server's reply to one command: its code and its text lines, read from
// and rendered to the lines on the wire. TIdReplyRFC is the three-digit
// form; the POP3, SMTP and IMAP4 replies derive with their own rules.

#include "core/string_list.h"
#include "maillib/id_exception.h"

#include <memory>
#include <string>
#include <string_view>

namespace zora {

ZORA_ID_EXCEPTION(EIdReplyError, EIdException);

class EIdReplyRFCError : public EIdReplyError {
public:
    EIdReplyRFCError(int errorCode, const std::string& message)
        : EIdReplyError(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class TIdReply {
public:
    TIdReply() = default;
    TIdReply(const TIdReply&) = delete;
    TIdReply& operator=(const TIdReply&) = delete;
    virtual ~TIdReply() = default;

    const std::string& Code() const { return code_; }
    // A different code is checked first ("Reply Code is not valid: %s");
    // the reply is then cleared and takes the code.
    void SetCode(const std::string& code);
    // The code as a number, 0 when it is not one.
    int NumericCode() const;
    void SetNumericCode(int code) { SetCode(std::to_string(code)); }

    StringList Text;

    virtual bool CheckIfCodeIsValid(const std::string& code) const { return true; }
    // The reply as lines on the wire, and the reply parsed from such lines.
    virtual StringList FormattedReply() const = 0;
    virtual void SetFormattedReply(const StringList& lines) = 0;
    virtual void Clear();
    // Whether a line read for this reply is its last.
    virtual bool IsEndMarker(const std::string& line) const { return false; }
    [[noreturn]] virtual void RaiseReplyError() const;
    virtual bool ReplyExists() const { return !code_.empty(); }
    void SetReply(int code, std::string_view text);
    void SetReply(const std::string& code, std::string_view text);
    // Copies code and text; derived replies copy their own fields too.
    virtual void Assign(const TIdReply& source);
    // The code, a blank and the first text line.
    std::string DisplayName() const;
    // The text lines joined by CR LF, as exception messages carry them.
    std::string TextAsString() const;

private:
    std::string code_;
};

// Three-digit codes of RFC 959 / RFC 821 style protocols.
class TIdReplyRFC : public TIdReply {
public:
    // A number from 100 to 999, or blank.
    bool CheckIfCodeIsValid(const std::string& code) const override;
    // Shorter than four characters, or a blank as the fourth.
    bool IsEndMarker(const std::string& line) const override;
    StringList FormattedReply() const override;
    void SetFormattedReply(const StringList& lines) override;
    [[noreturn]] void RaiseReplyError() const override;
    bool ReplyExists() const override { return NumericCode() > 0 || !Text.Empty(); }
};

using ReplyFactory = std::unique_ptr<TIdReply> (*)();

template <class Reply>
std::unique_ptr<TIdReply> MakeReply() {
    return std::make_unique<Reply>();
}

} // namespace zora
