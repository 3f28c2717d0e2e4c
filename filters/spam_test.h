#pragma once
// The spam tests of one mail: the spam-word density test and the fixed
// order in which a mail is judged (black list, trusted senders, spam words,
// word model) before the filter rules see it.

#include "store/mail_records.h"

#include <string>
#include <string_view>

namespace zora {

struct FilterLists;

// The scanned text is cut to this many characters.
inline constexpr std::size_t kSpamScanLength = 5000;
// The spam words are counted per block of this many normalised characters.
inline constexpr double kSpamBlockLength = 600;

// text: the mail's text, lower-cased UTF-8.
bool IsSpamByWords(const FilterLists& lists, std::string_view text, const TMailFile& mail);

// The blocks a normalised text of this many characters makes.
long SpamBlocks(std::size_t length);

// Who judges: the save thread skips the tests for a mail in the spam folder
// or of an account without spam check, and has judged the black list while
// it chose the folder; a manual run judges the black list here.
enum class SpamJudge { SaveThread, ManualRun };

// The mail judged (the black list, trusted, words, then, when the option is
// on, the word model's score of bayesText); a spam mail is moved into the
// account's spam folder. Returns whether it is spam.
bool JudgeSpam(const FilterLists& lists, TMailFile& mail, const TMailAccount& account, std::string_view text,
               std::string_view bayesText, SpamJudge judge);

// The texts the word model reads: of a mail being filed (its attachment
// names, subject and text), and of a stored mail (subject and stored text).
std::string FilingBayesText(const TMailFile& mail, std::string_view text);
std::string StoredBayesText(const TMailFile& mail, std::string_view storedText);

} // namespace zora
