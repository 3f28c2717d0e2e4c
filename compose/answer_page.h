#pragma once
// What a compose window that answers, forwards or sends again a stored mail
// starts with: the template it expands, its page with the stored mail quoted,
// its format and its recipients. Texts are UTF-8; no state, main thread or
// any other.

#include "compose/template_expander.h"
#include "store/mail_records.h"

#include <string>
#include <string_view>

namespace zora {

// The kind of compose window that answers, forwards or sends again a stored mail.
enum class AnswerMode { New = 0, Forward = 1, SendAgain = 2, Reply = 3, ReplyAll = 4 };

// The built-in template of the mode, lines joined by CR LF: the profile's
// "NewTemplate.dat", "ReplyTemplate.dat" or "ForwardTemplate.dat" when it
// exists and reads, else the text a new profile starts with. SendAgain has none.
std::string BuiltInTemplateText(AnswerMode mode);

// The text with every "[%QuotedText" turned into "[%%QuotedText" and every
// "[%Text%]" into "[%%Text%]", so that text from a mail brings no quote
// macro of its own.
std::string NeutralizeQuoteMacros(std::string_view text);

// What the body element of an HTML page holds; the whole text when it has none.
std::string BodyInnerHtml(std::string_view page);

// The page of a new window: "<HTML>" (or "<HTML DIR=RTL>"), the charset head,
// the template's text as a body and "</html>".
std::string TemplatePage(const TTemplate& tmpl, bool rightToLeft);

// The page with its quote macros filled from the stored mail's content (the
// inner HTML of its body, or its plain text), left to right; what is put in
// is never looked at again, and the content's own quote macros are
// neutralised first.
std::string QuoteIntoPage(std::string_view page, std::string_view content, bool contentIsHtml);

// The same for a page whose content may keep its own quote macros: one pass
// over the page, the HTML content's quote mark put after its line-starting
// tags, the plain content's (escaped) in front of every line. Plain content
// is always HTML-escaped, also behind "[%QuotedText{prefix}%]".
std::string FillQuoteMacros(std::string_view page, std::string_view content, bool contentIsHtml,
                            std::string_view mark);

// Whether the new window edits HTML: the option ReplyFormat (0 always HTML,
// 1 always plain, 2 as the stored mail) or for New NewMessageFormat (0 HTML,
// 1 plain); a template with "[%HTML%]" makes it HTML in every mode.
bool AnswerIsHtml(AnswerMode mode, bool viewIsHtml, int replyFormat, int newMessageFormat,
                  bool templateIsHtml);

// The address fields of the new window.
struct AnswerAddresses {
    std::string To;
    std::string Cc;
    std::string Bcc;
    bool ShowCcBcc = false; // the "CC/BCC" item checked and its panel shown
};

// Reply and ReplyAll go to the Reply-To address when the mail has one, else
// to its sender; SendAgain to its recipient; New and Forward to nobody.
// ReplyAll copies the mail's Cc (a Cc of only ";" and blanks counts as none)
// and its recipient, each once and without the account's own address;
// SendAgain copies the Cc as it was. The template's CC and BCC follow.
AnswerAddresses AnswerRecipients(AnswerMode mode, const TMailFile& mail, std::string_view ownAddress,
                                 const TTemplate& tmpl, bool ccBccAlwaysVisible);

} // namespace zora
