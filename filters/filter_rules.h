#pragma once
// The user's filter rules, "Actions.dat": six lines a rule (kind, account or
// "0", condition code, value or "-", action code, parameter or "-"), held in
// FilterRules and judged for one mail at a time by ApplyFilterRules, which
// changes the mail's record in place and reports its flags to the caller.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <functional>
#include <string>
#include <vector>

namespace zora {

struct FilterLists;

inline constexpr std::size_t kRuleLines = 6;

// One rule read from its six lines.
struct FilterRule {
    int Kind = 0;
    std::string Account; // "0" for every account
    int Condition = 0;
    std::string Value;
    int Action = 0;
    std::string Parameter;
    int Priority = 0; // condition 15's value or action 14's parameter as a number
    std::string Key;  // the six lines joined: the rule's identity for the reply memory
};

// The rules of the lines in order. A group with a code that is no number,
// or a priority that is none, and a last group of two to five lines are
// skipped; each is described in `damage` (one line a rule), which the
// caller reports once. A single line left over is ignored.
std::vector<FilterRule> ParseFilterRules(const StringList& lines, std::vector<std::string>* damage = nullptr);

// The reply action's work: `deferred` asks for the reply to wait for the
// next httpmail check.
using FilterReply = std::function<void(const TMailFile& mail, const FilterRule& rule,
                                       const TMailAccount& account, bool deferReply)>;

// What a run of the rules gives back beside the changed record.
struct FilterRunFlags {
    bool DeleteOnServer = false; // action 3
    bool CheckMailAfter = false; // action 11
};

// Evaluates every rule for the mail. bodyLines: the mail's text, lower-cased
// UTF-8. isRead is read by condition 16 and written by actions 2 and 13.
// A reply (action 0) goes to `reply` only when allowReply.
FilterRunFlags ApplyFilterRules(const FilterLists& lists, const StringList& bodyLines, TMailFile& mail,
                                const TMailAccount& account, bool allowReply, bool deferReply, bool& isRead,
                                bool incoming, bool manualRun, const FilterReply& reply);

// The words of a rule value: the pieces between blanks, none empty.
std::vector<std::string> SplitRuleWords(const std::string& value);

// Every word in the headers' search text, or else (unless headersOnly) in
// the headers and the body together; a value without words matches.
bool MatchRuleWords(const StringList& bodyLines, const std::string& value, const TMailFile& mail,
                    bool headersOnly);

// Every word in the attachment names, one a line, lower-cased.
bool MatchAttachmentNames(const std::string& value, const TMailFile& mail);

// The date as text in US form: "M/D/YYYY h:mm:ss AM".
std::string UsDateTimeText(double dateTime);

// Main thread, at login: FilterRules from UserFolder + "Actions.dat" when it
// exists, else empty. Returns the description of damaged rules, empty when
// none are. Throws FileError when the file cannot be read.
std::string LoadFilterRuleFile();
// Main thread: FilterRules into UserFolder + "Actions.dat". Throws FileError.
void SaveFilterRuleFile();

} // namespace zora
