// Store care at 20,000 mails of the real corpus: the optimisation and the
// compaction of the whole store, and the full-text search over it beside
// `grep -ril` over the same texts written out one file a mail, in one run,
// each timed three times by turns.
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

#include <algorithm>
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

constexpr int Runs = 3;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
        ReplaceScratchFile(exported + std::to_string(n) + ".eml", text); // scratch: no sync for each
    }
    SafeSaveMailHead();
    const std::int64_t before = MailFileStream.Size();

    const double optimise = Seconds([] { OptimizeMailDatabase(); });
    const double compact = Seconds([] { CompactMailStore("\\Nowhere\\"); });
    // Ours and grep's by turns, so that both meet the same machine load; the medians are compared.
    std::vector<double> searches, greps;
    std::size_t hits = 0;
    const std::string grep = "grep -ril zebracrossing " + exported + " | wc -l > " + profile + "grep.txt";
    for (int run = 0; run < Runs; ++run) {
        searches.push_back(Seconds([&] { hits = SearchMails("zebracrossing", AllFolders, true).size(); }));
        greps.push_back(Seconds([&] {
            if (std::system(grep.c_str()) != 0) std::fprintf(stderr, "grep failed\n");
        }));
    }
    std::printf("mails %d, body file %.1f MB\n", mails, static_cast<double>(before) / 1e6);
    std::printf("optimise %.2f s, compact %.2f s\n", optimise, compact);
    const long grepHits = std::atol(ReadFileToString(profile + "grep.txt").c_str());
    for (int run = 0; run < Runs; ++run)
        std::printf("run %d: full-text search %.3f s, grep -ril %.3f s\n", run + 1, searches[run],
                    greps[run]);
    const double search = Median(searches);
    const double grepTime = Median(greps);
    std::printf(
        "full-text search %.3f s (%zu hits), grep -ril %.3f s (%ld hits): %.2fx grep (medians of %d)\n",
        search, hits, grepTime, grepHits, search / grepTime, Runs);
    fs::remove_all(profile);
    return 0;
}
