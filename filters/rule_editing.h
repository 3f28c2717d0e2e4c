#pragma once
// What the filter list and the rule editor do to FilterRules, without their
// widgets: the list's rows, finding, deleting and moving a rule, and storing
// an edited one. Every change is saved to "Actions.dat" at once; a save that
// fails puts FilterRules back as it was, so memory always equals the file.
// Main thread.

#include <string>
#include <vector>

namespace zora {

// The list window's seven columns of one rule.
struct RuleRow {
    std::string Nr;        // its position from 0
    std::string Kind;      // the kind's text
    std::string Account;   // the account, or entry 719 for every account
    std::string Condition; // the condition's text
    std::string Value;
    std::string Action; // the action's text
    std::string Parameter;
};

// One row per rule in file order.
std::vector<RuleRow> FilterRuleRows();

// The first line of rule number nr; -1 when there is none.
long RuleStart(long nr);

// Throw FileError when "Actions.dat" cannot be written (nothing changed then).
void DeleteRule(long start);
// Swaps the rule with the one after it (Up) or before it (Down); at the end
// of the list nothing moves, and the file is saved all the same.
void MoveRuleLater(long start);
void MoveRuleEarlier(long start);

// The editor's choices; -1 for none chosen.
struct RuleFields {
    int Kind = -1;
    int AccountIndex = -1; // 0: every account
    std::string Account;   // the account's text
    int Condition = -1;
    std::string Value;
    int Action = -1;
    std::string Parameter;
};

// The label of the first field that is missing; empty when the rule can be
// stored.
std::string MissingRuleField(const RuleFields& fields);

// The six lines of the fields: the value of conditions 1, 3 and 4 in lower
// case.
std::vector<std::string> RuleLines(const RuleFields& fields);

// The rule stored in place of the one starting at editRuleIndex, or appended
// when that is no rule's first line. Throws FileError as above.
void StoreRule(long editRuleIndex, const RuleFields& fields);

// The fields of the rule starting at `start`; throws std::invalid_argument
// for a code that is no number.
RuleFields RuleFieldsAt(long start);

} // namespace zora
