#pragma once
// Where the spam tests and the filter rules come in while a downloaded mail
// is filed: after the mail was stored, before its index record is added.
// The filters set the hook at start-up; without one nothing changes.

#include "core/string_list.h"
#include "maillib/header_list.h"
#include "store/mail_records.h"

#include <functional>
#include <string>

namespace zora {

class TIdMessage;

struct IncomingFilterMail {
    const TIdHeaderList& Headers; // the received header lines
    const StringList& TextLines;  // the mail's text, lower-cased UTF-8
    TMailFile& Record;            // may change: folder, flags, priority
    const TMailAccount& Account;
    bool Read = false;           // out: a rule marked the mail read
    bool DeleteOnServer = false; // out: a rule asks to delete it on the server
};

using IncomingFilterRules = std::function<void(IncomingFilterMail&)>;
using CheckStartFilters = std::function<void()>;

// Main thread, before any check: the hooks; empty for none.
void SetIncomingFilterRules(IncomingFilterRules rules, CheckStartFilters atCheckStart);

// Any thread.
void ApplyIncomingFilterRules(IncomingFilterMail& mail);
// Main thread, as a check starts: the filters take their snapshots.
void TakeCheckFilterSnapshots();

// The text parts of a parsed message, decoded, one after another; the body
// when no part gave text.
std::string MessageText(const TIdMessage& message);

} // namespace zora
