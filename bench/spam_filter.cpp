// The word model on the SpamAssassin public corpus, run by
// bench/spam_filter.sh beside bogofilter on the same split:
//   spam_filter HAM_TRAIN SPAM_TRAIN HAM_TEST SPAM_TEST
// Each argument is a file listing mail files, one a line. The mails are
// trained as the spam and ham commands train a stored mail and scored as
// the filing of a downloaded mail scores it, from the text the filing reads. Prints the spam caught, the ham
// wrongly flagged and the time per mail of training and of scoring.
#include "core/file_helpers.h"
#include "core/unicode_case.h"
#include "filters/bayes_model.h"
#include "filters/spam_test.h"
#include "maillib/message.h"
#include "store/encoded_names.h"
#include "transfer/incoming_filters.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zora;
using Clock = std::chrono::steady_clock;

std::vector<std::string> ListedFiles(const char* list) {
    std::vector<std::string> files;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) files.push_back(line);
    return files;
}

struct ParsedMail {
    TMailFile record;
    std::string text; // the mail's text, lower-cased
};

ParsedMail Parse(const std::string& file) {
    TIdMessage message;
    std::istringstream in(ReadFileToString(file));
    message.LoadFromStream(in);
    ParsedMail mail;
    mail.record.Subject = DecodeHeaderToUtf8(message.Subject, message.CharSet);
    mail.text = UnicodeLowerCase(MessageText(message));
    return mail;
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: spam_filter HAM_TRAIN SPAM_TRAIN HAM_TEST SPAM_TEST\n");
        return 2;
    }
    TBayesModel model;
    const auto trainStart = Clock::now();
    std::size_t trained = 0;
    for (const int arg : {1, 2})
        for (const std::string& file : ListedFiles(argv[arg])) {
            const ParsedMail mail = Parse(file);
            const std::string text = StoredBayesText(mail.record, mail.text);
            arg == 2 ? TrainSpam(model, text) : TrainHam(model, text);
            ++trained;
        }
    const double trainSeconds = Seconds(trainStart);

    std::size_t flagged = 0, caught = 0, hams = 0, spams = 0;
    const auto scoreStart = Clock::now();
    for (const int arg : {3, 4})
        for (const std::string& file : ListedFiles(argv[arg])) {
            const ParsedMail mail = Parse(file);
            const bool spam = SpamScore(model, FilingBayesText(mail.record, mail.text)) > 0;
            if (arg == 3) {
                ++hams;
                flagged += spam ? 1 : 0;
            } else {
                ++spams;
                caught += spam ? 1 : 0;
            }
        }
    const double scoreSeconds = Seconds(scoreStart);
    std::printf("zora: spam caught %.1f%% (%zu of %zu), ham flagged %.1f%% (%zu of %zu), "
                "%.3f ms a mail trained, %.3f ms a mail scored (%zu words)\n",
                100.0 * static_cast<double>(caught) / static_cast<double>(spams), caught, spams,
                100.0 * static_cast<double>(flagged) / static_cast<double>(hams), flagged, hams,
                1000 * trainSeconds / static_cast<double>(trained),
                1000 * scoreSeconds / static_cast<double>(hams + spams), model.Words.size());
    return 0;
}
