#pragma once
// The filter rules' automatic reply: a mail built from one of the user's
// templates, sent to the sender of the mail answered over the account's SMTP
// server and filed as sent. Receiving runs answer only mails that may be
// answered automatically (no list, bulk or automatic mail, no bounce, none
// of our own accounts' mails) and a sender at most once a day per rule, so
// that two answering mailboxes never answer each other for ever.

#include "maillib/header_list.h"
#include "store/mail_records.h"

#include <memory>
#include <string>
#include <vector>

namespace zora {

class TIdMessage;
struct FilterLists;
struct FilterRule;

// Whether a received mail with these header lines and this sender text may
// be answered automatically.
bool AutoReplyAllowed(const TIdHeaderList& headers, const std::string& from,
                      const std::vector<std::string>& ownAddresses);

// True the first time a sender is answered by a rule on a day; every later
// call for the same pair that day gives false. Any thread; memory only.
bool ClaimDailyReply(const std::string& senderAddress, const std::string& ruleKey, long day);
// Forgets every reply (a new login).
void ForgetDailyReplies();

// The reply to the mail from the template text, for the account (replaced by
// the one the template names). Null when no template text exists. Any
// thread.
std::unique_ptr<TIdMessage> BuildTemplateReply(const TMailFile& mail, const std::string& templateText,
                                               TMailAccount& account, TMailFile& sentCopy);

// Builds, sends and files the reply at once. The empty text when it was
// sent, else what went wrong (logged too); a reply that was not sent is not
// filed. Any thread; takes MailHeadLock and posts the folder caption.
std::string SendTemplateReply(const TMailFile& mail, const std::string& templateName,
                              const TMailAccount& account, const StringList& templates);

// The reply action: deferred for an httpmail account when asked (until the
// end of its next check, transfer/pending_replies.h), else sent at once (on a
// worker when called on the main thread).
void RunReplyAction(const FilterLists& lists, const TMailFile& mail, const FilterRule& rule,
                    const TMailAccount& account, bool deferReply);

} // namespace zora
