/*
 * Converts between an account record and its block of text lines in the account file. Three tables
 * tie fixed lines to members, and reading and writing both walk them, so the two directions agree.
 * When reading, AccountBlockAt must come first: it finds the two counts and checks that the block
 * fits in the file, and its result tells ReadAccountBlock where the variable parts lie. Damage
 * found on the way is thrown as AccountFileError.
 */
#include "transfer/account_file.h"

#include "core/keyed_scrambler.h"
#include "core/number_text.h"
#include "core/scrambler_keys.h"
#include "core/text_helpers.h"

#include <cstdint>

namespace zora {

namespace {

constexpr std::size_t kSettingLines = 36;       // lines 0-35
constexpr std::size_t kSignatureCountLine = 38; // N1; N2 follows the signature

struct TextLine {
    std::size_t line;
    std::string TMailAccount::*member;
    bool scrambled;
};

struct FlagLine {
    std::size_t line;
    bool TMailAccount::*member;
};

struct NumberLine {
    std::size_t line;
    std::int32_t TMailAccount::*member;
    bool emptyMeansNone; // an empty line reads as -1
};

// The line numbers are the file format: changing one misreads existing files. The logins and
// passwords are the scrambled entries.
constexpr TextLine kTextLines[] = {
    {kNameLine, &TMailAccount::Name, false},
    {1, &TMailAccount::DisplayName, false},
    {kAddressLine, &TMailAccount::Address, false},
    {3, &TMailAccount::Login, true},
    {4, &TMailAccount::Password, true},
    {5, &TMailAccount::SmtpLogin, true},
    {6, &TMailAccount::SmtpPassword, true},
    {7, &TMailAccount::IncomingHost, false},
    {8, &TMailAccount::SmtpHost, false},
    {kIncomingFolderLine, &TMailAccount::IncomingFolder, false},
    {kDraftsFolderLine, &TMailAccount::DraftsFolder, false},
    {kSentFolderLine, &TMailAccount::SentFolder, false},
    {kToSendFolderLine, &TMailAccount::ToSendFolder, false},
    {kDeletedFolderLine, &TMailAccount::DeletedFolder, false},
    {kSpamFolderLine, &TMailAccount::SpamFolder, false},
    {32, &TMailAccount::ReplyToAddress, false},
};

constexpr FlagLine kFlagLines[] = {
    {12, &TMailAccount::SavePassword},     {15, &TMailAccount::SmtpAuth},
    {16, &TMailAccount::LeaveOnServer},    {18, &TMailAccount::SpareFlag},
    {20, &TMailAccount::AutoCheck},        {21, &TMailAccount::SpareFlag2},
    {23, &TMailAccount::PreviewHeaders},   {24, &TMailAccount::AuthPop},
    {25, &TMailAccount::DeleteFromServer}, {33, &TMailAccount::NoSpamCheck},
    {35, &TMailAccount::PopBeforeSmtp},
};

constexpr NumberLine kNumberLines[] = {
    {9, &TMailAccount::IncomingPort, false},  {10, &TMailAccount::SmtpPort, false},
    {11, &TMailAccount::Timeout, false},      {13, &TMailAccount::IncomingSslMode, false},
    {14, &TMailAccount::SmtpSslMode, false},  {17, &TMailAccount::SpareNumber, false},
    {22, &TMailAccount::Protocol, false},     {26, &TMailAccount::ServerDays, false},
    {34, &TMailAccount::CheckInterval, true},
};

[[noreturn]] void Damaged(const std::string& what) {
    throw AccountFileError(std::string("\"") + kAccountFileName + "\" is damaged: " + what);
}

// 1-based, as an editor shows it.
std::string LineNumber(std::size_t index) {
    return std::to_string(index + 1);
}

// The number of lines is also the 1-based number of the last one, so only the start needs
// converting.
[[noreturn]] void CutShort(const std::vector<std::string>& lines, std::size_t start,
                           const std::string& where) {
    Damaged("the account at line " + LineNumber(start) + " ends at line " + std::to_string(lines.size()) +
            ", " + where);
}

// The count on line `index`. The line's text is never put into the message:
// in a shifted block it may be a credential.
std::size_t CountAt(const std::vector<std::string>& lines, std::size_t start, std::size_t index,
                    const char* what) {
    if (index >= lines.size()) CutShort(lines, start, std::string("before its ") + what);
    const auto count = ParseInt(lines[index]);
    // Refusing negatives keeps the cast below from turning -1 into a huge count.
    if (!count || *count < 0) Damaged("line " + LineNumber(index) + " should hold the " + what);
    return static_cast<std::size_t>(*count);
}

const std::string& AccountKey() {
    return ScramblerKeys().AccountKey;
}

// A value takes one line, so a line break left in it would shift everything after it in the file.
std::string Clean(std::string text) {
    BlankControlChars(text);
    return text;
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

} // namespace

AccountBlock AccountBlockAt(const std::vector<std::string>& lines, std::size_t start) {
    AccountBlock block;
    block.Start = start;
    block.SignatureCount = CountAt(lines, start, start + kSignatureCountLine, "number of signature lines");
    const std::size_t imapCountLine = start + kSignatureCountLine + 1 + block.SignatureCount;
    block.ImapFolderCount = CountAt(lines, start, imapCountLine, "number of IMAP folders");
    // Both counts come from the file, so the block's end is checked before lines are copied by
    // them.
    if (block.End() > lines.size()) CutShort(lines, start, "inside its IMAP folders");
    return block;
}

// True as well when start is past the last line; a single non-empty line makes it false.
bool NoBlockFrom(const std::vector<std::string>& lines, std::size_t start) {
    for (std::size_t i = start; i < lines.size(); ++i)
        if (!lines[i].empty()) return false;
    return true;
}

// The block must come from AccountBlockAt on the same lines: the signature and folder copies below
// use its counts without checking them again.
void ReadAccountBlock(const std::vector<std::string>& lines, const AccountBlock& block,
                      TMailAccount& account) {
    const auto at = [&](std::size_t line) -> const std::string& { return lines.at(block.Start + line); };
    // Numbers first, so that a damaged block leaves the record as it was.
    std::int32_t numbers[std::size(kNumberLines)];
    for (std::size_t i = 0; i < std::size(kNumberLines); ++i) {
        const NumberLine& n = kNumberLines[i];
        const std::string& text = at(n.line);
        if (n.emptyMeansNone && text.empty()) {
            // Written back as -1, not as an empty line.
            numbers[i] = -1;
            continue;
        }
        const auto value = ParseInt(text);
        if (!value) Damaged("line " + LineNumber(block.Start + n.line) + " should hold a number");
        numbers[i] = *value;
    }
    for (std::size_t i = 0; i < std::size(kNumberLines); ++i)
        account.*kNumberLines[i].member = numbers[i];
    for (const TextLine& t : kTextLines)
        account.*t.member = t.scrambled ? DecodeKeyed(AccountKey(), at(t.line)) : at(t.line);
    // Only the exact text True sets a flag; true or 1 reads as false.
    for (const FlagLine& f : kFlagLines)
        account.*f.member = at(f.line) == "True";

    const auto signature = lines.begin() + static_cast<std::ptrdiff_t>(block.Start + kSignatureCountLine + 1);
    // The extra 1 steps over the line holding the second count.
    const auto imap = signature + static_cast<std::ptrdiff_t>(block.SignatureCount + 1);
    account.Signature.assign(signature, signature + static_cast<std::ptrdiff_t>(block.SignatureCount));
    account.ImapFolders.assign(imap, imap + static_cast<std::ptrdiff_t>(block.ImapFolderCount));
}

std::vector<std::string> AccountBlockLines(const TMailAccount& account) {
    std::vector<std::string> lines(kSettingLines);
    for (const TextLine& t : kTextLines) {
        // Blanked before scrambling, so that the scrambled form itself is left untouched.
        std::string text = Clean(account.*t.member);
        lines[t.line] = t.scrambled ? EncodeKeyed(AccountKey(), text) : std::move(text);
    }
    for (const FlagLine& f : kFlagLines)
        lines[f.line] = BoolText(account.*f.member);
    for (const NumberLine& n : kNumberLines)
        lines[n.line] = std::to_string(account.*n.member);
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back(std::to_string(account.Signature.size()));
    for (const auto& line : account.Signature)
        lines.push_back(Clean(line));
    lines.push_back(std::to_string(account.ImapFolders.size()));
    for (const auto& line : account.ImapFolders)
        lines.push_back(Clean(line));
    return lines;
}

} // namespace zora
