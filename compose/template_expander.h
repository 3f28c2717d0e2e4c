#pragma once
// The template macro expander: a template text with macros "[%Name%]" and
// "[%Name{argument}%]" filled from an account, a stored mail and the clock,
// for new mails, replies, forwards, filter replies, read receipts and
// printing. Texts are UTF-8.
//
// The macros are handled kind by kind in a fixed order, so text that one
// kind puts in is seen by the kinds after it. What comes from a mail (its
// sender, recipients, subject, id, attachment names) is inserted as plain
// text, never expanded: a stranger's subject cannot add a recipient or load
// a file. A brace macro ends at the "}%]" that closes it, braces nested in
// the template's own text counted; a "}" or "%]" inside an inserted value
// does not end it. A macro that is not complete (no closing "}%]", an
// "[%IfOlder" count that is no whole number) stays in the text as it stands.
// The quote macros "[%QuotedText%]", "[%QuotedText{...}%]" and "[%Text%]"
// are left for the reply opener and the printing to fill.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

struct TTemplate {
    std::string Text;        // the expanded text; one blank longer than the template
    std::string NewSubject;  // "[%NewSubject{", the last one
    std::string CC;          // the "[%AddCC{" addresses joined by "; "
    std::string BCC;         // the "[%AddBCC{" addresses joined by "; "
    std::string MailAccount; // "[%MailAccount{", the last one
    StringList Attachments;  // "[%AttachFile{" paths, appended to
    StringList RelatedFiles; // "[%RelatedFile{" paths, appended to
    bool IsHtml = false;     // the template holds "[%HTML%]"
};

// Files loaded by "[%LoadFromFile{" may load further files up to this depth;
// a deeper "[%LoadFromFile{" is removed, so a file that loads itself ends.
inline constexpr int kMaxTemplateFileDepth = 8;

// Expands the template for the account and the mail (an empty record for a
// new mail). Sets Text, NewSubject, MailAccount and IsHtml afresh, rebuilds
// CC and BCC and appends to the two lists. Never throws for what the
// template, the mail or a loaded file holds.
void ExpandTemplate(const std::string& text, const TMailAccount& account, const TMailFile& mail,
                    TTemplate& result);

} // namespace zora
