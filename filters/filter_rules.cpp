/*
 * Reads the filter rules from groups of text lines and runs them in order over one mail.
 * ParseFilterRules turns the lines into FilterRule entries, and ApplyFilterRules tests each entry
 * that takes part and carries out its action on the mail record or in the returned flags. The
 * rules build on each other: a folder, priority or read mark set by one rule is what the next one
 * tests. The matching functions below search lower-cased text for parts of words.
 */
#include "filters/filter_rules.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/unicode_case.h"
#include "filters/filter_lists.h"
#include "store/encoded_names.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace zora {

namespace {

// These numbers stand in the rule lines themselves, so a changed value would give saved rules
// another meaning. A number outside the list is accepted when read but matches no mail.
enum Condition {
    kFromEquals = 0,
    kWordsInside = 1,
    kToEquals = 2,
    kAttachmentNames = 3,
    kWordsInHeaders = 4,
    kInFolder = 5,
    kTrusted = 6,
    kNotTrusted = 7,
    kBlackListed = 8,
    kNotBlackListed = 9,
    kInSpamFolder = 10,
    kInIncomingFolder = 11,
    kInSentFolder = 12,
    kInDraftsFolder = 13,
    kInToSendFolder = 14,
    kPriorityEquals = 15,
    kUnread = 16,
    kAnswered = 17,
    kSubjectContains = 18,
    kToAddressEquals = 19,
};

// Saved as numbers in the rule lines like the conditions. An unknown number does nothing when its
// rule matches.
enum Action {
    kReply = 0,
    kMove = 1,
    kMarkRead = 2,
    kDeleteOnServer = 3,
    kStop = 4,
    kToSpamFolder = 5,
    kToIncomingFolder = 6,
    kToSentFolder = 7,
    kToDraftsFolder = 8,
    kToToSendFolder = 9,
    kAnd = 10,
    kCheckMailAfter = 11,
    kMarkAnswered = 12,
    kMarkUnread = 13,
    kSetPriority = 14,
};

bool ParseNumber(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "5" is accepted, while "5x", "5 " and an empty line are
    // refused. After a refusal value may already have been changed.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Kind 0 runs for incoming and outgoing mail, 1 for incoming, 2 for outgoing and 4 in manual runs
// alone; other kinds do not run.
bool KindTakesPart(int kind, bool incoming, bool manualRun) {
    if (manualRun) return kind == 4;
    return kind == 0 || (kind == 1 && incoming) || (kind == 2 && !incoming);
}

// Finds parts of words as well, so "cat" is found in "concatenate". An empty word list gives true.
bool AllWordsIn(const std::vector<std::string>& words, const std::string& text) {
    for (const std::string& word : words)
        if (text.find(word) == std::string::npos) return false;
    return true;
}

// Tests the mail as the earlier rules left it. The read state comes separately because it is not
// taken from the mail record.
bool Condition(const FilterLists& lists, const FilterRule& rule, const StringList& bodyLines,
               const TMailFile& mail, const TMailAccount& account, bool isRead) {
    // A lambda, so the address is extracted just for the conditions that need it.
    const auto sender = [&] { return ExtractAddress(mail.From); };
    switch (rule.Condition) {
    case kFromEquals:
        return sender() == AsciiLowerCase(rule.Value);
    case kWordsInside:
        return MatchRuleWords(bodyLines, rule.Value, mail, false);
    case kToEquals:
        return AsciiLowerCase(mail.ToAddress) == AsciiLowerCase(rule.Value);
    case kAttachmentNames:
        return MatchAttachmentNames(rule.Value, mail);
    case kWordsInHeaders:
        return MatchRuleWords(bodyLines, rule.Value, mail, true);
    case kInFolder:
        return mail.Folder == rule.Value;
    case kTrusted:
        return lists.TrustedAddresses.IndexOf(sender()) >= 0;
    case kNotTrusted:
        return lists.TrustedAddresses.IndexOf(sender()) < 0;
    case kBlackListed:
        return lists.BlackList.IndexOf(sender()) >= 0;
    case kNotBlackListed:
        return lists.BlackList.IndexOf(sender()) < 0;
    case kInSpamFolder:
        return mail.Folder == account.SpamFolder;
    case kInIncomingFolder:
        return mail.Folder == account.IncomingFolder;
    case kInSentFolder:
        return mail.Folder == account.SentFolder;
    case kInDraftsFolder:
        return mail.Folder == account.DraftsFolder;
    case kInToSendFolder:
        return mail.Folder == account.ToSendFolder;
    case kPriorityEquals:
        return mail.Priority == rule.Priority;
    case kUnread:
        return !isRead;
    case kAnswered:
        return mail.Answered;
    case kSubjectContains:
        // An empty text would be found in every subject, so it is refused first.
        return !rule.Value.empty() &&
               UnicodeLowerCase(mail.Subject).find(UnicodeLowerCase(rule.Value)) != std::string::npos;
    case kToAddressEquals:
        return ExtractAddress(mail.ToAddress) == AsciiLowerCase(rule.Value);
    default:
        return false;
    }
}

void MoveTo(TMailFile& mail, const std::string& folder) {
    // Keeps the first folder through several moves: from A to B and then to C, OrigFolder stays A.
    if (mail.OrigFolder.empty()) mail.OrigFolder = mail.Folder;
    mail.Folder = folder;
    // A mail moved away from where it was filed is mirrored on an IMAP server.
    if (mail.OrigFolder != mail.Folder) mail.SyncState = 3;
}

} // namespace

// A rule with a code that is no number is reported and left out, and reading goes on with the next
// group. The caller's lines stay unchanged.
std::vector<FilterRule> ParseFilterRules(const StringList& lines, std::vector<std::string>* damage) {
    std::vector<FilterRule> rules;
    // Written as i + 1 < Count so that an empty list does not wrap below zero. A single line left
    // at the end is ignored; two or more that do not fill a group are reported as incomplete.
    for (std::size_t i = 0; i + 1 < lines.Count(); i += kRuleLines) {
        // Rules are numbered from 0 in the damage report.
        const std::size_t number = i / kRuleLines;
        if (i + kRuleLines > lines.Count()) {
            if (damage) damage->push_back("rule " + std::to_string(number) + ": incomplete");
            break;
        }
        FilterRule rule;
        rule.Account = lines[i + 1];
        rule.Value = lines[i + 3];
        rule.Parameter = lines[i + 5];
        bool sound = ParseNumber(lines[i], rule.Kind) && ParseNumber(lines[i + 2], rule.Condition) &&
                     ParseNumber(lines[i + 4], rule.Action);
        if (sound && rule.Condition == kPriorityEquals) sound = ParseNumber(rule.Value, rule.Priority);
        if (sound && rule.Action == kSetPriority) sound = ParseNumber(rule.Parameter, rule.Priority);
        if (!sound) {
            if (damage) damage->push_back("rule " + std::to_string(number) + ": a code that is no number");
            continue;
        }
        // The key is the full text of the rule, so any edit makes it a different rule for the
        // daily reply memory. The line breaks keep "1", "23" apart from "12", "3".
        for (std::size_t k = 0; k < kRuleLines; ++k)
            rule.Key += lines[i + k] + "\n";
        rules.push_back(std::move(rule));
    }
    return rules;
}

FilterRunFlags ApplyFilterRules(const FilterLists& lists, const StringList& bodyLines, TMailFile& mail,
                                const TMailAccount& accountIn, bool allowReply, bool deferReply, bool& isRead,
                                bool incoming, bool manualRun, const FilterReply& reply) {
    const TMailAccount account = accountIn; // the rules may not change the caller's
    FilterRunFlags flags;
    // False when the kAnd rule just before did not match; the action of the current rule is then
    // held back.
    bool enabled = true;
    for (const FilterRule& rule : lists.Rules) {
        if (!KindTakesPart(rule.Kind, incoming, manualRun)) continue;
        // The account "0" makes a rule valid for all accounts. Rules skipped here or above leave
        // enabled as it is, so a kAnd reaches over them to the next rule that takes part.
        if (rule.Account != "0" && rule.Account != mail.Account) continue;
        const bool matched = Condition(lists, rule, bodyLines, mail, account, isRead);
        bool stop = false;
        if (matched && enabled) {
            switch (rule.Action) {
            case kReply:
                // Calling an empty std::function would throw, so a caller without replies may pass
                // none.
                if (allowReply && reply) reply(mail, rule, account, deferReply);
                break;
            case kMove:
                MoveTo(mail, rule.Parameter);
                break;
            case kMarkRead:
                isRead = true;
                break;
            case kDeleteOnServer:
                flags.DeleteOnServer = true;
                break;
            case kStop:
                // A break here would leave just the switch; the flag carries the wish to stop out
                // to the loop.
                stop = true;
                break;
            case kToSpamFolder:
                MoveTo(mail, account.SpamFolder);
                break;
            case kToIncomingFolder:
                MoveTo(mail, account.IncomingFolder);
                break;
            case kToSentFolder:
                MoveTo(mail, account.SentFolder);
                break;
            case kToDraftsFolder:
                MoveTo(mail, account.DraftsFolder);
                break;
            case kToToSendFolder:
                MoveTo(mail, account.ToSendFolder);
                break;
            case kCheckMailAfter:
                flags.CheckMailAfter = true;
                break;
            case kMarkAnswered:
                mail.Answered = true;
                break;
            case kMarkUnread:
                isRead = false;
                break;
            case kSetPriority:
                mail.Priority = rule.Priority;
                break;
            // kAnd ends up here: it has no action of its own and takes effect below through
            // enabled.
            default:
                break;
            }
        }
        if (stop) break;
        // Example: rule 1 tests the sender with kAnd, rule 2 tests the subject and moves the mail.
        // If the sender does not match, enabled becomes false and rule 2 moves nothing, even with
        // a matching subject. After a rule with another action it is true again.
        enabled = rule.Action != kAnd || matched;
    }
    return flags;
}

// Cuts at blanks and drops empty parts, so "a  b " gives "a" and "b", and a value of blanks gives
// no words.
std::vector<std::string> SplitRuleWords(const std::string& value) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t end = value.find(' ', start);
        if (end == std::string::npos) {
            words.push_back(value.substr(start));
            break;
        }
        if (end > start) words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The searched text is lower-cased but the words are not, so they must come in lower case to
// match.
bool MatchRuleWords(const StringList& bodyLines, const std::string& value, const TMailFile& mail,
                    bool headersOnly) {
    const std::vector<std::string> words = SplitRuleWords(value);
    // A rule without words matches every mail.
    if (words.empty()) return true;
    // The line breaks between the fields keep a word from matching across the end of one field and
    // the start of the next.
    std::string text = UnicodeLowerCase(mail.Subject) + "\r\n" + AsciiLowerCase(mail.ToAddress) + "\r\n" +
                       UsDateTimeText(mail.Date) + "\r\n" + UnicodeLowerCase(mail.From) + "\r\n" +
                       UnicodeLowerCase(mail.Account) + "\r\n";
    for (const std::string& name : mail.Attachments)
        text += DecodeEncodedFileName(name) + "\r\n";
    text = AsciiLowerCase(text);
    // The body is added only when the headers do not hold all words, which spares building a long
    // text. The header text stays in front, so one word may be in the subject and another in the
    // body.
    if (AllWordsIn(words, text) || headersOnly) return AllWordsIn(words, text);
    for (const std::string& line : bodyLines)
        text += line + "\r\n";
    return AllWordsIn(words, AsciiLowerCase(text));
}

// The value "invoice .pdf" matches an attachment "Invoice7.PDF", as both parts occur in the
// lower-cased names. The names are searched as stored, without the decoding done in
// MatchRuleWords.
bool MatchAttachmentNames(const std::string& value, const TMailFile& mail) {
    const std::vector<std::string> words = SplitRuleWords(value);
    std::string names;
    for (const std::string& name : mail.Attachments)
        names += name + "\r\n";
    return AllWordsIn(words, AsciiLowerCase(names));
}

std::string UsDateTimeText(double dateTime) {
    // A date outside the calendar gives an empty text, so such a mail can still be matched by its
    // other fields.
    if (!InCalendar(dateTime)) return {};
    const CalendarTime t = DecodeDayCount(dateTime);
    // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    const int hour12 = t.Hour % 12 == 0 ? 12 : t.Hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", t.Month, t.Day, t.Year, hour12, t.Minute,
                  t.Second, t.Hour < 12 ? "AM" : "PM");
    return text;
}

std::string LoadFilterRuleFile() {
    const std::string path = UserFolder + "Actions.dat";
    // Emptied first, so a profile without the file has no rules instead of those loaded before.
    FilterRules = StringList();
    if (!std::filesystem::exists(path)) return {};
    FilterRules.LoadFromFile(path);
    std::vector<std::string> damage;
    // Parsed here for the report alone; the result is dropped and TakeFilterLists parses the lines
    // again for use. Damaged rules stay in FilterRules as text.
    ParseFilterRules(FilterRules, &damage);
    if (damage.empty()) return {};
    std::string report = "\"Actions.dat\": these filter rules are damaged and are not used:";
    for (const std::string& line : damage)
        report += "\n" + line;
    return report;
}

void SaveFilterRuleFile() {
    // Writes the raw lines, not the parsed rules, so damaged groups are kept in the file too.
    FilterRules.SaveToFile(UserFolder + "Actions.dat");
}

} // namespace zora
