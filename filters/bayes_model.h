#pragma once
// The Bayesian spam filter: a word model trained from mails the user calls
// spam or ham, "Bayes.dat" in the profile's data folder, and the log-odds
// score of a text. Words are compared without regard to case; each word
// counts once per trained mail. The callers pass lower-cased UTF-8 text.

#include "core/string_list.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

struct TBayesModel {
    // Parallel by index, Words kept sorted without regard to case.
    std::vector<std::int32_t> SpamCounts;
    std::vector<std::int32_t> HamCounts;
    std::vector<std::string> Words;
    std::vector<std::string> Keys; // Words in Unicode lower case: the sort key
    std::int32_t HamTotal = 0;
    std::int32_t SpamTotal = 0;
    double LnSpamTotal = 0; // 0 while SpamTotal is 0
    double LnHamTotal = 0;
};

// The model emptied: no words, totals and logarithms 0.
void BayesClear(TBayesModel& model);

// The model replaced by the file's lines, each "word.ham.spam". A line that
// repeats a word (in any case) adds its counts to it; a count below 1 counts
// 0; a line without two dots or with a count that is no number is skipped
// and counted in the result. Throws FileError when the file cannot be read;
// the model is then unchanged.
std::size_t BayesLoad(TBayesModel& model, const std::string& fileName);

// One line per word in Words order, through a safe save. Throws FileError.
void BayesSave(const TBayesModel& model, const std::string& fileName);

// The distinct words of a text (the first spelling of each), cut at blanks
// after the separators . CR LF TAB , ! ? " : ; _ - < > / \ became blanks. A
// text without words gives the single empty word.
StringList TokenizeText(std::string_view text);

void TrainSpam(TBayesModel& model, std::string_view text);
void TrainHam(TBayesModel& model, std::string_view text);

// The word's index in Words, -1 when absent.
long FindBayesWord(const TBayesModel& model, std::string_view word);
void GetWordCounts(const TBayesModel& model, std::string_view word, std::int32_t& spam, std::int32_t& ham);

// The log-odds of the text being spam; above 0 is spam. 0 while either class
// is untrained: one class alone cannot tell the two apart.
double SpamScore(const TBayesModel& model, std::string_view text);

// Main thread, at login: BayesModel from UserFolder + "Bayes.dat" when it
// exists. Returns a report of skipped lines; empty when none were.
std::string LoadBayesFile();
// Main thread: BayesModel into UserFolder + "Bayes.dat". Throws FileError.
void SaveBayesFile();

// Trained and saved on the main thread only; workers score copies.
extern TBayesModel BayesModel;

} // namespace zora
