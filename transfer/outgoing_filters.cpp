/*
 * Keeps one replaceable rule function and hands it the mail's text in lower case.
 */
#include "transfer/outgoing_filters.h"

#include "core/unicode_case.h"

namespace zora {

namespace {
OutgoingFilterRules rules;
}

void SetOutgoingFilterRules(OutgoingFilterRules r) {
    rules = std::move(r);
}

bool ApplyFilterRules(const std::function<std::string()>& text, TMailFile& record,
                      const TMailAccount& account) {
    // Without rules the && ends here with false, so no mail check follows.
    return rules && rules(UnicodeLowerCase(text()), record, account);
}

} // namespace zora
