/*
 * Holds the two filter hooks and gathers a message's text. The hooks are plain globals without a
 * lock, so they must be set before a check thread can read them.
 */
#include "transfer/incoming_filters.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "maillib/message.h"

namespace zora {

namespace {
IncomingFilterRules incomingRules;
CheckStartFilters checkStart;
} // namespace

void SetIncomingFilterRules(IncomingFilterRules rules, CheckStartFilters atCheckStart) {
    incomingRules = std::move(rules);
    checkStart = std::move(atCheckStart);
}

void ApplyIncomingFilterRules(IncomingFilterMail& mail) {
    if (incomingRules) incomingRules(mail);
}

void TakeCheckFilterSnapshots() {
    if (checkStart) checkStart();
}

std::string MessageText(const TIdMessage& message) {
    std::string text;
    // Parts that are not text, such as attachments, fail the cast and are skipped; texts are
    // joined with no separator.
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i)
        if (const auto* part = dynamic_cast<const TIdText*>(&message.MessageParts[i]))
            text += DecodeCharsetText(part->Body.Text(), AsciiLowerCase(part->CharSet()));
    // Also reached when text parts exist but all decode to nothing.
    if (text.empty()) text = DecodeCharsetText(message.Body.Text(), message.CharSet);
    return text;
}

} // namespace zora
