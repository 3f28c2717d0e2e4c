/*
 * Edits the rule list in place and converts between its flat lines, the list window's rows and the
 * editor's fields. A rule is addressed by the index of its first line, which RuleStart derives
 * from a row number and IsRuleStart checks before a change touches the list. Deleting, moving and
 * storing go through ChangeAndSave, which applies the change, saves the file and then publishes
 * new filter lists.
 */
#include "filters/rule_editing.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/unicode_case.h"
#include "filters/filter_hooks.h"
#include "filters/filter_rules.h"
#include "filters/rule_texts.h"

#include <stdexcept>
#include <utility>

namespace zora {

namespace {

constexpr std::size_t kAllAccountsText = 719;

// std::stoi stops at the first character that is no digit, so the used length is compared as well:
// "12x" gives 12 with 2 of 3 characters used and is refused. An empty line or a number too large
// for int makes stoi itself throw.
int CodeOf(const std::string& line) {
    std::size_t used = 0;
    const int code = std::stoi(line, &used);
    if (used != line.size()) throw std::invalid_argument("not a number: " + line);
    return code;
}

// The -1 lies outside the text tables, so a damaged code leaves its column empty and the list
// still shows the rule.
int CodeOrNone(const std::string& line) {
    try {
        return CodeOf(line);
    } catch (const std::exception&) {
        return -1;
    }
}

// FilterRules changed by `change`, saved, and put back when the save fails.
template <typename Change>
void ChangeAndSave(Change change) {
    StringList before = FilterRules;
    change();
    try {
        SaveFilterRuleFile();
    } catch (...) {
        FilterRules = std::move(before);
        throw;
    }
    // Reached only after a successful save; after a failed one nothing is published.
    PublishFilterLists(TakeFilterLists());
}

// Both starts need six lines behind them; the callers make sure of that.
void SwapRules(std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < kRuleLines; ++k)
        std::swap(FilterRules[a + k], FilterRules[b + k]);
}

// With 14 lines, 0 and 6 are rule starts, but 12 is not, because 12 + 6 exceeds 14. The sign is
// tested first, since a negative start would turn into a huge index in the cast.
bool IsRuleStart(long start) {
    return start >= 0 && start % static_cast<long>(kRuleLines) == 0 &&
           static_cast<std::size_t>(start) + kRuleLines <= FilterRules.Count();
}

} // namespace

std::vector<RuleRow> FilterRuleRows() {
    std::vector<RuleRow> rows;
    // Steps as RuleStart does, so row numbers and starts agree. A last group of two to five lines
    // still gets a row, though IsRuleStart refuses to change it.
    for (std::size_t i = 0; i + 1 < FilterRules.Count(); i += kRuleLines) {
        RuleRow row;
        row.Nr = std::to_string(i / kRuleLines);
        const auto line = [&](std::size_t k) {
            return i + k < FilterRules.Count() ? FilterRules[i + k] : "";
        };
        FilterRuleKindText(CodeOrNone(line(0)), row.Kind);
        row.Account = line(1) == "0" ? LanguageTexts[kAllAccountsText] : line(1);
        FilterFieldText(CodeOrNone(line(2)), row.Condition);
        row.Value = line(3);
        FilterDoActionText(CodeOrNone(line(4)), row.Action);
        row.Parameter = line(5);
        rows.push_back(std::move(row));
    }
    return rows;
}

long RuleStart(long nr) {
    for (std::size_t i = 0; i + 1 < FilterRules.Count(); i += kRuleLines)
        if (static_cast<long>(i / kRuleLines) == nr) return static_cast<long>(i);
    return -1;
}

void DeleteRule(long start) {
    if (!IsRuleStart(start)) return;
    ChangeAndSave([start] {
        // The later lines move up with each deletion, so the same index is deleted six times.
        for (std::size_t k = 0; k < kRuleLines; ++k)
            FilterRules.Delete(static_cast<std::size_t>(start));
    });
}

void MoveRuleLater(long start) {
    if (!IsRuleStart(start)) return;
    ChangeAndSave([start] {
        const auto at = static_cast<std::size_t>(start);
        // The following group must be complete as well; a short one at the end is not swapped.
        if (IsRuleStart(start + static_cast<long>(kRuleLines))) SwapRules(at, at + kRuleLines);
    });
}

void MoveRuleEarlier(long start) {
    if (!IsRuleStart(start)) return;
    ChangeAndSave([start] {
        const auto at = static_cast<std::size_t>(start);
        if (at >= kRuleLines) SwapRules(at - kRuleLines, at);
    });
}

// An empty value passes, while the parameter must hold some text. Account text alone is enough
// when no list entry is chosen.
std::string MissingRuleField(const RuleFields& fields) {
    if (fields.Kind < 0) return "Settings:";
    if (fields.AccountIndex < 0 && fields.Account.empty()) return "Account";
    if (fields.Condition < 0) return "Action:";
    if (fields.Action < 0) return "Do:";
    if (fields.Parameter.empty()) return "the action's parameter";
    return {};
}

std::vector<std::string> RuleLines(const RuleFields& fields) {
    const bool lowerValue = fields.Condition == 1 || fields.Condition == 3 || fields.Condition == 4;
    // Index 0 wins over any account text and is stored as "0"; RuleFieldsAt turns that back into
    // index 0 with no text.
    return {std::to_string(fields.Kind),      fields.AccountIndex == 0 ? std::string("0") : fields.Account,
            std::to_string(fields.Condition), lowerValue ? UnicodeLowerCase(fields.Value) : fields.Value,
            std::to_string(fields.Action),    fields.Parameter};
}

void StoreRule(long editRuleIndex, const RuleFields& fields) {
    const std::vector<std::string> lines = RuleLines(fields);
    ChangeAndSave([&] {
        // The return in this branch leaves only the lambda, so the save in ChangeAndSave still
        // follows.
        if (IsRuleStart(editRuleIndex)) {
            for (std::size_t k = 0; k < kRuleLines; ++k)
                FilterRules[static_cast<std::size_t>(editRuleIndex) + k] = lines[k];
            return;
        }
        for (const std::string& line : lines)
            FilterRules.Add(line);
    });
}

RuleFields RuleFieldsAt(long start) {
    if (!IsRuleStart(start)) throw std::invalid_argument("no rule starts at line " + std::to_string(start));
    const auto line = [start](std::size_t k) { return FilterRules[static_cast<std::size_t>(start) + k]; };
    RuleFields fields;
    fields.Kind = CodeOf(line(0));
    fields.AccountIndex = line(1) == "0" ? 0 : -1;
    fields.Account = line(1) == "0" ? std::string() : line(1);
    fields.Condition = CodeOf(line(2));
    fields.Value = line(3);
    fields.Action = CodeOf(line(4));
    fields.Parameter = line(5);
    return fields;
}

} // namespace zora
