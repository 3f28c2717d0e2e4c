/*
 * Decides whether one mail is spam and, if it is, redirects its record to the account's spam
 * folder. JudgeSpam runs the tests in a fixed order and stops at the first that decides;
 * IsSpamByWords weighs the number of word hits against the length of the text. Lengths are counted
 * in UTF-8 characters, not bytes. The two text builders prepare what the word model reads.
 */
#include "filters/spam_test.h"

#include "core/address_helpers.h"
#include "core/text_helpers.h"
#include "core/unicode_case.h"
#include "filters/filter_lists.h"

#include <cmath>

namespace zora {

namespace {

// UTF-8 bytes of the form 10xxxxxx continue a character; the byte pair C3 A4 therefore counts as
// one.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if (!IsContinuationByte(c)) ++count;
    return count;
}

// The text's first `characters` characters, never a character cut in two.
std::string_view FirstCharacters(std::string_view text, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // The cut falls on the first byte of the next character, so the last one kept has all its
        // bytes.
        if (count == characters) return text.substr(0, i);
        ++count;
    }
    return text;
}

// "C:\a\b.txt" gives "b.txt"; a name without a separator is returned whole.
std::string FileNamePart(const std::string& name) {
    const std::size_t at = name.find_last_of("\\:");
    return at == std::string::npos ? name : name.substr(at + 1);
}

} // namespace

// 300 characters are 0.5 blocks, rounded to 0, and give 1; 900 are 1.5, rounded to 2, and give 3.
// The added 1 keeps the divisor in IsSpamByWords above zero.
long SpamBlocks(std::size_t length) {
    // Halves round to even, as the blocks always have.
    return static_cast<long>(std::nearbyint(static_cast<double>(length) / kSpamBlockLength)) + 1;
}

bool IsSpamByWords(const FilterLists& lists, std::string_view text, const TMailFile& mail) {
    // With SpamAllExceptTrusted on, every mail that gets this far is spam; without words or the
    // smart scan none is.
    if (lists.SpamWords.Empty() || !lists.UseSmartScan || lists.SpamAllExceptTrusted)
        return lists.SpamAllExceptTrusted;
    std::string scanned(text);
    scanned += UnicodeLowerCase(mail.Subject);
    scanned += UnicodeLowerCase(mail.From);
    scanned = NormalizeLookalikes(FirstCharacters(scanned, kSpamScanLength));
    // Counted before the attachment names are added, so names can bring hits without thinning the
    // density.
    const long blocks = SpamBlocks(CharacterCount(scanned));
    for (const std::string& name : mail.Attachments)
        scanned += FileNamePart(name);
    long hits = 0;
    for (const std::string& word : lists.SpamWords)
        hits += CountOccurrences(word, scanned);
    // A SpamLevel of 40 sets the limit at 0.6: two hits in three blocks are spam, one hit in two
    // is not.
    return static_cast<double>(hits) / static_cast<double>(blocks) > 1.0 - lists.SpamLevel / 100.0;
}

bool JudgeSpam(const FilterLists& lists, TMailFile& mail, const TMailAccount& account, std::string_view text,
               std::string_view bayesText, SpamJudge judge) {
    const std::string sender = ExtractAddress(mail.From);
    bool spam = false;
    // Tested before the trusted addresses, so in a manual run a sender on both lists is spam.
    if (judge == SpamJudge::ManualRun && lists.BlackList.IndexOf(sender) >= 0) {
        spam = true;
    } else {
        if (judge == SpamJudge::SaveThread && (mail.Folder == account.SpamFolder || account.NoSpamCheck))
            return false;
        if (lists.TrustedAddresses.IndexOf(sender) >= 0) return false;
        // The word model is scored only when the word test has not already decided.
        spam = IsSpamByWords(lists, text, mail) ||
               (lists.UseBayesFilter && SpamScore(lists.Bayes, bayesText) > 0);
    }
    if (!spam) return false;
    if (mail.OrigFolder.empty()) mail.OrigFolder = mail.Folder;
    mail.SyncState = 3;
    mail.Folder = account.SpamFolder;
    return true;
}

// Only the head is lower-cased here, so text must arrive in lower case; StoredBayesText lowers
// both parts itself.
std::string FilingBayesText(const TMailFile& mail, std::string_view text) {
    std::string head;
    for (const std::string& name : mail.Attachments)
        head += name + "\r\n";
    head += " " + mail.Subject + " ";
    return UnicodeLowerCase(head) + std::string(text);
}

std::string StoredBayesText(const TMailFile& mail, std::string_view storedText) {
    return UnicodeLowerCase(" " + mail.Subject + " ") + UnicodeLowerCase(storedText);
}

} // namespace zora
