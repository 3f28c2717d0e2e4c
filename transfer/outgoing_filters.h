#pragma once
// Where the filter rules for outgoing mail come in: a sent mail's record and
// account go through them before it is filed. Until rules are set nothing
// changes.

#include "store/mail_records.h"

#include <functional>
#include <string>

namespace zora {

// text: the mail's HTML or plain text, lower-cased, UTF-8. May change the
// record (its folder); returns true when a mail check should follow.
using OutgoingFilterRules = std::function<bool(const std::string& text, TMailFile&, const TMailAccount&)>;

// Main thread, before any send: the rules; empty for none.
void SetOutgoingFilterRules(OutgoingFilterRules rules);

// Any thread. text is asked for only when rules are set.
bool ApplyFilterRules(const std::function<std::string()>& text, TMailFile& record,
                      const TMailAccount& account);

} // namespace zora
