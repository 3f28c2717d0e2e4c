#pragma once
// A POP3 reply: "+OK", "-ERR" or the SASL continuation "+", its text lines
// and, for "-ERR", the bracketed response code of RFC 2449 ("[IN-USE]").

#include "maillib/reply.h"

#include <string>
#include <string_view>

namespace zora {

ZORA_ID_EXCEPTION(EIdPOP3Exception, EIdException);
ZORA_ID_EXCEPTION(EIdPOP3ReplyException, EIdException);
ZORA_ID_EXCEPTION(EIdPOP3ReplyInvalidEnhancedCode, EIdPOP3ReplyException);

inline const std::string ST_OK = "+OK";
inline const std::string ST_ERR = "-ERR";
inline const std::string ST_SASLCONTINUE = "+";

// A refused reply: the message is the reply text.
class EIdReplyPOP3Error : public EIdReplyError {
public:
    EIdReplyPOP3Error(std::string replyCode, const std::string& message)
        : EIdReplyError(message), replyCode_(std::move(replyCode)) {}
    const std::string& ReplyCode() const { return replyCode_; }

private:
    std::string replyCode_;
};

class TIdReplyPOP3 : public TIdReply {
public:
    // One of the three codes (any case), or blank.
    bool CheckIfCodeIsValid(const std::string& code) const override;
    // A line ends the reply unless its code is followed by "-".
    bool IsEndMarker(const std::string& line) const override;
    StringList FormattedReply() const override;
    void SetFormattedReply(const StringList& lines) override;
    void Clear() override;
    [[noreturn]] void RaiseReplyError() const override;
    void Assign(const TIdReply& source) override;

    const std::string& EnhancedCode() const { return enhancedCode_; }
    // Empty clears it; otherwise upper-cased and bracketed, and it must then
    // be one of the known codes exactly.
    void SetEnhancedCode(std::string_view value);

private:
    std::string enhancedCode_;
};

} // namespace zora
