// The message list of a folder of 100,000 mails under a session key: the
// rows built from the index (every line decoded), sorted by date, and handed
// to the list's model; and a new mail merged into the full list.

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/locks.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/message_index.h"
#include "store/store_globals.h"

#include <benchmark/benchmark.h>

namespace zora {
namespace {

constexpr int FolderMails = 100000;

void FillIndex() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    bench::Profile("message-list");
    LoginPassword = "bench password";
    LockGuard lock(MailHeadLock);
    MailHeadList.Clear();
    MailHeadLoaded = true;
    for (int i = 0; i < FolderMails + FolderMails / 10; ++i) {
        TMailFile m;
        m.Subject = "Subject of mail " + std::to_string(i * 7919 % FolderMails);
        m.From = "\"Sender " + std::to_string(i % 997) + "\" <s@example.org>";
        m.ToAddress = "to@example.org";
        m.Date = 39000 + i * 0.01;
        m.Id = std::to_string(39000 + i) + "-<" + std::to_string(i) + "@example.org>";
        m.Folder = i % 11 == 10 ? "\\Sent\\" : "\\Inbox\\";
        m.FullBlocks = i % 300;
        m.Attachments = i % 5 == 0 ? std::vector<std::string>{"report.pdf"} : std::vector<std::string>{};
        AddMailRecord(m, false);
    }
    LockGuard unread(UnreadLock);
    UnreadList.Clear();
}

void BM_FillFolderList(benchmark::State& state) {
    FillIndex();
    MessageListModel model;
    for (auto _ : state) {
        std::vector<MessageRow> rows = BuildMessageRows("\\Inbox\\", "");
        SortMessageRows(rows, list_column::Date, true);
        model.SetRows(std::move(rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FillFolderList)->Unit(benchmark::kMillisecond);

void BM_QuickSearchFolder(benchmark::State& state) {
    FillIndex();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMessageRows("\\Inbox\\", "report"));
}
BENCHMARK(BM_QuickSearchFolder)->Unit(benchmark::kMillisecond);

void BM_SortFolderListBySubject(benchmark::State& state) {
    FillIndex();
    const std::vector<MessageRow> rows = BuildMessageRows("\\Inbox\\", "");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MessageRow> copy = rows;
        state.ResumeTiming();
        SortMessageRows(copy, list_column::Subject, true);
    }
}
BENCHMARK(BM_SortFolderListBySubject)->Unit(benchmark::kMillisecond);

void BM_MergeIntoFullList(benchmark::State& state) {
    FillIndex();
    MessageListModel model;
    std::vector<MessageRow> rows = BuildMessageRows("\\Inbox\\", "");
    SortMessageRows(rows, list_column::Subject, true);
    model.SetRows(std::move(rows));
    MessageRow row = model.Row(0);
    row.Texts.Set(RowTexts::Subject, "Subject of mail 5");
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Merge(row, list_column::Subject, true));
}
BENCHMARK(BM_MergeIntoFullList)->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
} // namespace zora
