// The mail store at the sizes users reach: bodies of real mails appended and
// read back, an index of 100,000 records loaded, saved and searched, and
// mails filed the way the save threads file them. Each figure stands beside
// the raw read or write of the same bytes.

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/locks.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_globals.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr int CorpusMails = 10000;
constexpr int IndexRecords = 100000;
const std::string Key = "bench password";

using bench::Profile;

// The corpus of real messages, cycled to `count` mails.
const std::vector<std::string>& CorpusTexts() {
    // The files are read once, at the first call, and the benchmarks then share the list.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> corpus;
        for (const auto& e : fs::recursive_directory_iterator(ZORA_CORPORA_DIR "/mime"))
            if (e.is_regular_file() && (e.path().extension() == ".msg" || e.path().extension() == ".txt"))
                corpus.push_back(ReadFileToString(e.path().string()));
        std::vector<std::string> out;
        // With 300 messages, text 300 is text 0 again. An empty corpus gives an empty list, since
        // the second condition stops the loop before the modulo by zero.
        for (int i = 0; i < CorpusMails && !corpus.empty(); ++i)
            out.push_back(corpus[i % corpus.size()]);
        return out;
    }();
    return texts;
}

// Counts the texts alone, without the store's frames. The body benchmarks and their raw
// counterparts all report this sum, which keeps their rates comparable.
std::int64_t CorpusBytes() {
    std::int64_t total = 0;
    for (const auto& t : CorpusTexts())
        total += static_cast<std::int64_t>(t.size());
    return total;
}

// The same n always gives the same record; the look-up benchmarks rely on this to rebuild the Id
// and other members of a record already in the index.
TMailFile IndexRecord(int n) {
    TMailFile m;
    const std::string s = std::to_string(n);
    m.Subject = "Re: Quarterly figures for the northern region, part " + s;
    m.ToAddress = "someone@example.org";
    m.Date = 45000 + n / 1000.0;
    m.From = "\"Sender Name\" <sender" + s + "@example.com>";
    m.Account = "Work account";
    m.Folder = "\\Inbox\\Projects\\";
    m.Id = "45000.5123456789-<" + s + ".1234567@mail.example.com>";
    m.StartPos = 1000LL * n;
    // The length fits the block counts: a frame of 500, 6 * 500 + 321 bytes of text and another
    // frame of 500 make 4321. The starts are only 1000 apart, so these spans overlap and serve to
    // fill an index, not to read bodies.
    m.EndPos = m.StartPos + 4321;
    m.FullBlocks = 6;
    m.LastBlockLen = 321;
    m.ViewStartPos = m.StartPos;
    m.ViewFullBlocks = 6;
    m.ViewLastBlockLen = 321;
    m.ServerUid = "UID" + s;
    if (n % 10 == 0) m.Attachments = {"report.pdf", "picture.jpg"};
    return m;
}

// A saved index of 100,000 records under the bench key.
void MakeIndex(const char* name) {
    // The profile comes first because loading and saving work in the user's folder. The index is a
    // global shared by the benchmarks, so it is loaded from the new profile before records are
    // added. LoginPassword stays set for the caller, which needs it to load the index again.
    Profile(name);
    LoginPassword = Key;
    LoadMailHeadList();
    for (int n = 0; n < IndexRecords; ++n) {
        TMailFile m = IndexRecord(n);
        AddMailRecord(m, false);
    }
    SafeSaveMailHead();
}

// Argument 0 runs without a password, 1 with the bench key. Only bodies are written: the records
// are dropped and no index is kept.
void BM_AppendBodies(benchmark::State& state) {
    LoginPassword = state.range(0) ? Key : "";
    for (auto _ : state) {
        // A new profile for each run lets each one begin with a body file of its own; making it is
        // part of the measured time.
        Profile("append");
        OpenMailFileStream();
        for (const auto& text : CorpusTexts()) {
            TMailFile m;
            AppendToMailStore(m, text);
        }
        MailFileStream.Close();
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
    state.SetLabel(std::to_string(CorpusTexts().size()) + " corpus mails");
}
// Wall time is what counts here, as processor time would leave out the waiting for the disk.
BENCHMARK(BM_AppendBodies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes the layout of the store without its work: 500 zero bytes before and after each text, so a
// text of 3321 bytes takes 4321 in the file. As in BM_AppendBodies, the frames cost time but are
// not in the reported bytes.
void BM_RawWriteSameBytes(benchmark::State& state) {
    for (auto _ : state) {
        const std::string path = Profile("rawwrite") + "Mail.dat";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        off_t pos = 0;
        for (const auto& text : CorpusTexts()) {
            const std::string frame(500, '\0');
            pos += ::pwrite(fd, frame.data(), frame.size(), pos);
            pos += ::pwrite(fd, text.data(), text.size(), pos);
            pos += ::pwrite(fd, frame.data(), frame.size(), pos);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_RawWriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store is filled before the timed loop; AppendToMailStore leaves in each record the position
// that ReadFromMailStore needs, so the records must outlive the filling.
void BM_ReadBodies(benchmark::State& state) {
    LoginPassword = state.range(0) ? Key : "";
    Profile("read");
    OpenMailFileStream();
    std::vector<TMailFile> records;
    for (const auto& text : CorpusTexts()) {
        records.emplace_back();
        AppendToMailStore(records.back(), text);
    }
    for (auto _ : state)
        for (const auto& m : records)
            benchmark::DoNotOptimize(ReadFromMailStore(m));
    MailFileStream.Close();
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_ReadBodies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReadSameBytes(benchmark::State& state) {
    // The password is a global that an earlier benchmark may have left set.
    LoginPassword.clear();
    Profile("rawread");
    OpenMailFileStream();
    std::vector<TMailFile> records;
    for (const auto& text : CorpusTexts()) {
        records.emplace_back();
        AppendToMailStore(records.back(), text);
    }
    MailFileStream.Close();
    const int fd = ::open((UserFolder + "Mail.dat").c_str(), O_RDONLY | O_CLOEXEC);
    std::string buf;
    for (auto _ : state)
        for (const auto& m : records) {
            // Six full blocks and a last one of 321 bytes give 6 * 500 + 321 = 3321 bytes to read.
            // The read starts 500 bytes after StartPos to skip the leading frame.
            buf.resize(static_cast<std::size_t>(m.FullBlocks * 500 + m.LastBlockLen));
            benchmark::DoNotOptimize(::pread(fd, buf.data(), buf.size(), m.StartPos + 500));
        }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_RawReadSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadIndex100k(benchmark::State& state) {
    MakeIndex("index");
    const auto bytes = static_cast<std::int64_t>(fs::file_size(UserFolder + "MailHead.dat"));
    // No record is used in the loop, so the first walk over the index is not part of this figure.
    for (auto _ : state)
        LoadMailHeadList();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::to_string(IndexRecords) + " records");
}
BENCHMARK(BM_LoadIndex100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReadIndexFile(benchmark::State& state) {
    MakeIndex("index");
    const std::string path = UserFolder + "MailHead.dat";
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadFileToString(path));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_RawReadIndexFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changes between the runs, so each one saves the same 100,000 records, and the file size
// taken at the end holds for all of them.
void BM_SaveIndex100k(benchmark::State& state) {
    MakeIndex("index");
    for (auto _ : state)
        SafeSaveMailHead();
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(fs::file_size(UserFolder + "MailHead.dat")));
}
BENCHMARK(BM_SaveIndex100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSafeSaveSameBytes(benchmark::State& state) {
    MakeIndex("index");
    // The text is ready in memory before the timing starts, which leaves only the safe write
    // itself to be measured.
    const std::string text = ReadFileToString(UserFolder + "MailHead.dat");
    for (auto _ : state)
        SafeSave(UserFolder + "Raw.dat", text);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RawSafeSaveSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 look-ups by Id (with the other four members) in the 100,000-record
// index, spread over all of it; the first one builds the map.
void BM_FindMailRecord10k(benchmark::State& state) {
    MakeIndex("index");
    // Loads the index afresh so that the first run, like the later ones, begins without the map.
    LoadMailHeadList();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // 7919 shares no factor with 100,000, so the 10,000 look-ups meet 10,000 different
            // records; i = 13 asks for record 2947. The largest product, about 79 million, still
            // fits an int.
            const TMailFile want = IndexRecord((i * 7919) % IndexRecords);
            TMailFile found;
            benchmark::DoNotOptimize(
                FindMailRecord(found, want.Id, want.From, want.Subject, want.ToAddress, want.Date));
        }
        // The reload is set-up for the next run and must stay outside the timed span.
        state.PauseTiming();
        LoadMailHeadList(); // every run pays for the first walk again
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FindMailRecord10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one look-up costs as a walk from the top, decoding each record's Id
// and count lines (the way without the map); 100 look-ups.
void BM_FindByWalk100(benchmark::State& state) {
    MakeIndex("index");
    LoadMailHeadList();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Uses the same spread as BM_FindMailRecord10k, so both ways look for records all over
            // the index.
            const std::string id = IndexRecord((i * 7919) % IndexRecords).Id;
            // A record takes a varying number of lines, so the walk has to go through NextRecord;
            // npos marks the end. The break leaves only this walk, and the next look-up starts
            // from the top again.
            for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos;
                 r = MailHeadList.NextRecord(r))
                if (DecodeStoreLine(MailHeadList[r + index_line::Id]) == id) break;
        }
    }
    // Counts 100 look-ups against the 10,000 of the benchmark above, so the two compare by items
    // per second and not by time per run.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FindByWalk100)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 mails filed as a save thread files them: the body appended, the
// record inserted, the index saved after each mail (range 1) or once at the
// end, as with the option to save once per account (range 0).
void BM_FileMails10k(benchmark::State& state) {
    LoginPassword = Key;
    const bool saveEach = state.range(0) != 0;
    for (auto _ : state) {
        Profile("file");
        LoadMailHeadList();
        OpenMailFileStream();
        int n = 0;
        for (const auto& text : CorpusTexts()) {
            TMailFile m = IndexRecord(n++);
            // Taken anew for each mail and held over both the append and the insert, so a body and
            // its record are filed as one step. It is released at the end of each turn, before the
            // final save.
            LockGuard lock(MailHeadLock);
            // Follows IndexRecord on purpose: the positions made up there give way to those of the
            // stored body before the record enters the index.
            AppendToMailStore(m, text);
            AddMailRecord(m, saveEach);
        }
        if (!saveEach) SafeSaveMailHead();
        MailFileStream.Close();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(CorpusTexts().size()));
}
// A single run is enough, since argument 1 alone means 10,000 saves of a growing index.
BENCHMARK(BM_FileMails10k)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zora
