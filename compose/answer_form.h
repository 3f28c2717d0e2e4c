#pragma once
// Everything a compose window that answers, forwards or sends again a stored
// mail is filled with, read from the store and the template. Main thread
// (the store's display files and the temporary folder are written).

#include "compose/answer_page.h"
#include "core/string_list.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

class AttachmentSaveReport;
struct Settings;

struct AnswerForm {
    std::string Page;  // the HTML loaded into the editor
    bool Html = false; // the window edits HTML
    AnswerAddresses Addresses;
    std::string Subject;
    std::string Account;     // the account box's text; empty: leave the box's own choice
    StringList Attachments;  // files for the attachment list
    StringList RelatedFiles; // inline files the page refers to
    TMailFile AnsweredMail;  // Reply, ReplyAll, SendAgain: the stored mail
    std::string ReplyToId;   // Reply, ReplyAll: the mail's Id
};

// The form for the stored mail (an empty record for New) expanded against
// the account, with the user template text when templateText is given
// (else the built-in one of the mode). The stored mail's view is written as
// viewName (relative to UserFolder); its attachments, for Forward and
// SendAgain, are saved into the temporary folder. Throws StoreError for a
// mail whose stored copy cannot be read, FileError when a file cannot be
// written.
AnswerForm BuildAnswerForm(AnswerMode mode, TMailFile mail, const TMailAccount& account,
                           const std::string* templateText, const Settings& settings,
                           const std::string& viewName, AttachmentSaveReport& report);

// The form of a new mail (new-mail button, mailto addresses, files handed
// over, the address book): the new-mail template expanded against the
// account, or with a body the page of that plain text alone. Of the files
// listed in attachmentFiles (separated by ";", blanks before each ignored)
// only those that exist are attached.
AnswerForm BuildNewMailForm(const TMailAccount& account, const std::string& to, const std::string& subject,
                            const std::string& body, const std::string& attachmentFiles,
                            const Settings& settings);

} // namespace zora
