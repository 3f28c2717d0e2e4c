// Store care at 20,000 mails of the real corpus: the optimisation and the
// compaction of the whole store, and the full-text search over it beside
// `grep -ril` over the same texts written out one file a mail, in one run.
//   store_care_bench [mails]

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "store/body_store.h"
#include "store/mail_search.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/store_rewrite.h"
#include "store/stored_message.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zora;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> Corpus() {
    std::vector<std::string> corpus;
    for (const auto& e : fs::recursive_directory_iterator(ZORA_CORPORA_DIR "/mime"))
        if (e.is_regular_file() && (e.path().extension() == ".msg" || e.path().extension() == ".txt"))
            corpus.push_back(ReadFileToString(e.path().string()));
    return corpus;
}

} // namespace

int main(int argc, char** argv) {
    const int mails = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string profile = bench::Profile("store-care");
    const std::vector<std::string> corpus = Corpus();
    LoadMailHeadList();
    OpenMailFileStream();
    const std::string exported = profile + "texts/";
    fs::create_directories(exported);
    for (int n = 0; n < mails; ++n) {
        TMailFile m;
        m.Subject = "mail " + std::to_string(n);
        // One mail of a thousand is tagged, so the search has hits to list.
        std::string text = corpus[static_cast<std::size_t>(n) % corpus.size()];
        if (n % 1000 == 7) {
            m.Subject += " zebracrossing";
            text = "X-Tag: zebracrossing\r\n" + text;
        }
        m.From = "sender" + std::to_string(n % 97) + "@example.org";
        m.Folder = n % 2 == 0 ? "Inbox\\" : "Archive\\";
        m.Id = std::to_string(n);
        m.Date = 45000 + n / 100.0;
        AppendToMailStore(m, text);
        AddMailRecord(m, false);
        WriteStringToFile(text, exported + std::to_string(n) + ".eml");
    }
    SafeSaveMailHead();
    const std::int64_t before = MailFileStream.Size();

    const double optimise = Seconds([] { OptimizeMailDatabase(); });
    const double compact = Seconds([] { CompactMailStore("\\Nowhere\\"); });
    std::size_t hits = 0;
    const double search = Seconds([&] { hits = SearchMails("zebracrossing", AllFolders, true).size(); });
    const std::string grep = "grep -ril zebracrossing " + exported + " | wc -l > " + profile + "grep.txt";
    const double grepTime = Seconds([&] {
        if (std::system(grep.c_str()) != 0) std::fprintf(stderr, "grep failed\n");
    });
    std::printf("mails %d, body file %.1f MB\n", mails, static_cast<double>(before) / 1e6);
    std::printf("optimise %.2f s, compact %.2f s\n", optimise, compact);
    const long grepHits = std::atol(ReadFileToString(profile + "grep.txt").c_str());
    std::printf("full-text search %.2f s (%zu hits), grep -ril %.2f s (%ld hits): %.2fx grep\n", search, hits,
                grepTime, grepHits, search / grepTime);
    fs::remove_all(profile);
    return 0;
}
