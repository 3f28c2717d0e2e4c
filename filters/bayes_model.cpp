/*
 * Counts in how many trained spam and ham mails a word occurred and turns these counts into a
 * score for a new text. TokenizeText cuts the text for training and for scoring alike, so both see
 * the same words. Training and loading enter words through FindOrAdd, which keeps the four
 * parallel vectors sorted by Keys, and both finish with UpdateLogarithms, because SpamScore reads
 * the stored logarithms as they are. LoadBayesFile and SaveBayesFile work on the shared
 * BayesModel, while the other functions take the model from the caller.
 */
#include "filters/bayes_model.h"

#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/unicode_case.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

namespace zora {

TBayesModel BayesModel;

namespace {

// The dot has to be a separator: it divides the fields in the saved file, so a trained word must
// not contain one.
constexpr std::string_view kSeparators = ".\r\n\t,!?\":;_-<>/\\";

// Counts never wrap, however large the numbers a damaged file holds.
void AddCount(std::int32_t& to, std::int32_t count) {
    // Adding in 64 bits keeps the sum exact before it is capped: 2147483647 + 1 stays 2147483647
    // instead of overflowing.
    to = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{to} + count, INT32_MAX));
}

// The logarithm of 0 would be minus infinity and would spoil later sums, so an untrained class
// gives 0.
double LnOrZero(std::int32_t total) {
    return total == 0 ? 0.0 : std::log(static_cast<double>(total));
}

// Must follow each change of the totals, or SpamScore would work with logarithms of older totals.
void UpdateLogarithms(TBayesModel& model) {
    model.LnSpamTotal = LnOrZero(model.SpamTotal);
    model.LnHamTotal = LnOrZero(model.HamTotal);
}

// The position of the key, or where it would be inserted.
std::size_t LowerBound(const TBayesModel& model, const std::string& key) {
    return static_cast<std::size_t>(std::lower_bound(model.Keys.begin(), model.Keys.end(), key) -
                                    model.Keys.begin());
}

// The word's index, the word added with counts 0 when new.
std::size_t FindOrAdd(TBayesModel& model, std::string_view word) {
    std::string key = UnicodeLowerCase(word);
    const std::size_t at = LowerBound(model, key);
    // The match is made on the lower-case key, so "FREE" finds the entry of "Free" and the
    // spelling stored first stays in Words.
    if (at < model.Keys.size() && model.Keys[at] == key) return at;
    const auto offset = static_cast<std::ptrdiff_t>(at);
    // All four vectors grow at the same position, or counts would slide to other words. An index
    // taken before an insertion may point to a different word afterwards.
    model.Keys.insert(model.Keys.begin() + offset, std::move(key));
    model.Words.insert(model.Words.begin() + offset, std::string(word));
    model.SpamCounts.insert(model.SpamCounts.begin() + offset, 0);
    model.HamCounts.insert(model.HamCounts.begin() + offset, 0);
    return at;
}

// A count field: below 1 counts 0; no number at all gives nothing.
std::optional<std::int32_t> ParseCount(std::string_view field) {
    // Lines are saved with CR LF; a CR left on the last field would make the whole-field test
    // below fail.
    if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character that is no digit, so the end is compared too: "12x"
    // gives nothing, as does a number too large for 64 bits.
    if (error != std::errc() || end != field.data() + field.size() || field.empty()) return std::nullopt;
    if (value < 1) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
}

// The class total grows by one for each distinct word, not for each mail: "win cash win" adds 1 to
// both words and 2 to the total.
void Train(TBayesModel& model, std::string_view text, bool spam) {
    for (const std::string& word : TokenizeText(text)) {
        const std::size_t at = FindOrAdd(model, word);
        AddCount((spam ? model.SpamCounts : model.HamCounts)[at], 1);
        AddCount(spam ? model.SpamTotal : model.HamTotal, 1);
    }
    UpdateLogarithms(model);
}

} // namespace

void BayesClear(TBayesModel& model) {
    model = TBayesModel{};
}

std::size_t BayesLoad(TBayesModel& model, const std::string& fileName) {
    const std::string bytes = ReadFileToString(fileName);
    // Filled apart from the caller's model and moved over at the end, so an exception on the way
    // leaves the old model whole.
    TBayesModel loaded;
    std::size_t skipped = 0;
    for (std::string_view line : SplitLines(bytes)) {
        const std::size_t first = line.find('.');
        // For "free.2.5" the dots are at 4 and 6, which gives ham "2" and spam "5". A third dot
        // would fall into the spam field and make the line count as damaged.
        const std::size_t second = first == std::string_view::npos ? first : line.find('.', first + 1);
        if (second == std::string_view::npos) {
            if (!line.empty()) ++skipped;
            continue;
        }
        const auto ham = ParseCount(line.substr(first + 1, second - first - 1));
        const auto spam = ParseCount(line.substr(second + 1));
        if (!ham || !spam) {
            ++skipped;
            continue;
        }
        // With "Free.2.5" and "free.1.3" both lines reach one entry with ham 3 and spam 8. The
        // totals are not in the file and are summed up again here.
        const std::size_t at = FindOrAdd(loaded, line.substr(0, first));
        AddCount(loaded.HamCounts[at], *ham);
        AddCount(loaded.SpamCounts[at], *spam);
        AddCount(loaded.HamTotal, *ham);
        AddCount(loaded.SpamTotal, *spam);
    }
    UpdateLogarithms(loaded);
    model = std::move(loaded);
    return skipped;
}

void BayesSave(const TBayesModel& model, const std::string& fileName) {
    std::string bytes;
    for (std::size_t i = 0; i < model.Words.size(); ++i) {
        bytes += model.Words[i];
        bytes += '.';
        // Ham goes before spam, the order in which BayesLoad reads them back.
        bytes += std::to_string(model.HamCounts[i]);
        bytes += '.';
        bytes += std::to_string(model.SpamCounts[i]);
        bytes += "\r\n";
    }
    SafeSave(fileName, bytes);
}

StringList TokenizeText(std::string_view text) {
    std::string words;
    words.reserve(text.size());
    bool blank = true; // leading blanks dropped
    for (const char c : text) {
        const bool separator =
            c == ' ' || kSeparators.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
        if (separator) {
            // A run of separators leaves one blank, so "a, b" becomes "a b" and no empty word
            // arises between them.
            if (!blank) words += ' ';
            blank = true;
        } else {
            words += c;
            blank = false;
        }
    }
    if (!words.empty() && words.back() == ' ') words.pop_back();

    // The result takes the words in the order of the text; the sorted keys beside it serve to find
    // repeats in any case.
    StringList result;
    std::vector<std::string> keys;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = words.find(' ', start);
        // At the last word end is npos, and substr cuts the oversized length at the end of the
        // text.
        const std::string_view word = std::string_view(words).substr(start, end - start);
        std::string key = UnicodeLowerCase(word);
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || *at != key) {
            keys.insert(at, std::move(key));
            result.Add(std::string(word));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

void TrainSpam(TBayesModel& model, std::string_view text) {
    Train(model, text, true);
}

void TrainHam(TBayesModel& model, std::string_view text) {
    Train(model, text, false);
}

long FindBayesWord(const TBayesModel& model, std::string_view word) {
    const std::string key = UnicodeLowerCase(word);
    const std::size_t at = LowerBound(model, key);
    if (at < model.Keys.size() && model.Keys[at] == key) return static_cast<long>(at);
    return -1;
}

void GetWordCounts(const TBayesModel& model, std::string_view word, std::int32_t& spam, std::int32_t& ham) {
    const long at = FindBayesWord(model, word);
    spam = at < 0 ? 0 : model.SpamCounts[static_cast<std::size_t>(at)];
    ham = at < 0 ? 0 : model.HamCounts[static_cast<std::size_t>(at)];
}

// Each word adds ln(spam) and subtracts ln(ham); a count of 0 adds nothing, since its logarithm
// does not exist.
double SpamScore(const TBayesModel& model, std::string_view text) {
    if (model.HamTotal == 0 || model.SpamTotal == 0) return 0;
    const StringList words = TokenizeText(text);
    double score = 0;
    for (const std::string& word : words) {
        std::int32_t spam = 0, ham = 0;
        GetWordCounts(model, word, spam, ham);
        if (spam > 0) score += std::log(static_cast<double>(spam));
        if (ham > 0) score -= std::log(static_cast<double>(ham));
    }
    // With the class totals as priors, n words leave the ratio of the totals to the power n - 1.
    // Two words with spam 4 and ham 2 each, at totals of spam 10 and ham 20, give 2 ln 2 + ln 2,
    // about 2.08. Count() is at least 1, as an empty text yields one empty word.
    score += static_cast<double>(words.Count() - 1) * (model.LnHamTotal - model.LnSpamTotal);
    return std::isfinite(score) ? score : 0;
}

std::string LoadBayesFile() {
    const std::string path = UserFolder + "Bayes.dat";
    // Emptied first, so that a missing or unreadable file does not leave the words of an earlier
    // load in use.
    BayesClear(BayesModel);
    if (!std::filesystem::exists(path)) return {};
    const std::size_t skipped = BayesLoad(BayesModel, path);
    if (skipped == 0) return {};
    return "\"Bayes.dat\": " + std::to_string(skipped) + " damaged lines were skipped";
}

void SaveBayesFile() {
    BayesSave(BayesModel, UserFolder + "Bayes.dat");
}

} // namespace zora
