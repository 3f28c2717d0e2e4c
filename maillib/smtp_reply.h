#pragma once
// An SMTP reply: the three-digit code, its text lines and the enhanced
// status code of RFC 3463 ("2.1.0") that may open the text.

#include "maillib/reply.h"

#include <string>
#include <string_view>

namespace zora {

ZORA_ID_EXCEPTION(EIdSMTPReply, EIdException);
ZORA_ID_EXCEPTION(EIdSMTPReplyInvalidReplyString, EIdSMTPReply);
ZORA_ID_EXCEPTION(EIdSMTPReplyInvalidClass, EIdSMTPReply);

class TIdSMTPEnhancedCode {
public:
    unsigned StatusClass() const { return statusClass_; }
    // 2, 4 or 5; others raise "Invalid Reply Class.".
    void SetStatusClass(unsigned value);
    unsigned Subject = 0;
    unsigned Details = 0;
    bool Available() const { return available_; }
    // Becoming available resets the code to 2.0.0.
    void SetAvailable(bool value);

    // "class.subject.details", empty when not available.
    std::string ReplyAsStr() const;
    // A code word, or empty (then not available); anything else raises
    // "Invalid Reply String.".
    void SetReplyAsStr(std::string_view text);

    // Whether the first word of text is a code (an empty text counts).
    static bool IsValidReplyCode(std::string_view text);

private:
    unsigned statusClass_ = 2;
    bool available_ = false;
};

// A refused reply: the code, the text as message and the enhanced code.
class EIdSMTPReplyError : public EIdReplyRFCError {
public:
    EIdSMTPReplyError(int errorCode, const std::string& message, const TIdSMTPEnhancedCode& enhancedCode)
        : EIdReplyRFCError(errorCode, message), enhancedCode_(enhancedCode) {}
    const TIdSMTPEnhancedCode& EnhancedCode() const { return enhancedCode_; }

private:
    TIdSMTPEnhancedCode enhancedCode_;
};

class TIdReplySMTP : public TIdReplyRFC {
public:
    TIdSMTPEnhancedCode EnhancedCode;

    StringList FormattedReply() const override;
    void SetFormattedReply(const StringList& lines) override;
    void Clear() override;
    [[noreturn]] void RaiseReplyError() const override;
    void Assign(const TIdReply& source) override;
    // The error RaiseReplyError raises.
    EIdSMTPReplyError ReplyError() const;
};

} // namespace zora
