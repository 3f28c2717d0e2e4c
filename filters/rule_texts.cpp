/*
 * Looks up the display text of a rule's code: the code is a position in one of three tables, and
 * the entry found there is an index into LanguageTexts.
 */
#include "filters/rule_texts.h"

#include "core/language_texts.h"

#include <array>

namespace zora {

namespace {

// The order is fixed by the stored codes, so new entries belong at the end, with the count in the
// header raised. Too few entries would compile and leave zeros.
constexpr std::array<std::size_t, kRuleKindCount> kKindEntries = {720, 716, 717, 753, 43};
constexpr std::array<std::size_t, kRuleConditionCount> kConditionEntries = {
    397, 398, 399, 699, 700, 711, 725, 726, 727, 728, 738, 739, 740, 741, 742, 743, 47, 46, 807, 808};
constexpr std::array<std::size_t, kRuleActionCount> kActionEntries = {400, 401, 402, 710, 729, 733, 734, 735,
                                                                      736, 737, 265, 415, 46,  47,  743};

// Condition code 3, for example, gives entry 699.
template <std::size_t N>
void EntryText(const std::array<std::size_t, N>& entries, int code, std::string& text) {
    if (code < 0 || static_cast<std::size_t>(code) >= N) return;
    text = LanguageTexts[entries[static_cast<std::size_t>(code)]];
}

} // namespace

void FilterRuleKindText(int code, std::string& text) {
    EntryText(kKindEntries, code, text);
}

void FilterFieldText(int code, std::string& text) {
    EntryText(kConditionEntries, code, text);
}

void FilterDoActionText(int code, std::string& text) {
    EntryText(kActionEntries, code, text);
}

} // namespace zora
