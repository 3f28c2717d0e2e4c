// The folder tree and its counters over an index of 100,000 records in 100
// folders, with 10,000 unread marks: the rebuild walks the index once,
// whatever the number of folders. Beside it the walk the counters would take
// with one pass per folder, and the other folder operations at that size.

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_globals.h"
#include "store/unread_list.h"

#include <benchmark/benchmark.h>

namespace zora {
namespace {

constexpr int Records = 100000;
constexpr int Folders = 100;
constexpr int UnreadEvery = 10;

std::string FolderOf(int n) {
    return "Inbox\\Project " + std::to_string(n % Folders) + "\\";
}

TMailFile Mail(int n) {
    const std::string s = std::to_string(n);
    TMailFile m;
    m.Subject = "Re: Quarterly figures for the northern region, part " + s;
    m.ToAddress = "someone@example.org";
    m.Date = 45000 + n / 1000.0;
    m.From = "\"Sender Name\" <sender" + s + "@example.com>";
    m.Account = "Work account";
    m.Folder = FolderOf(n);
    m.Id = "45000.5123456789-<" + s + ".1234567@mail.example.com>";
    m.ServerUid = "UID" + s;
    return m;
}

// The profile: folder settings, index and unread marks, under a key.
void MakeProfile() {
    bench::Profile("folders");
    LoginPassword = "bench password";
    FolderSettingsList.Clear();
    UnreadList.Clear();
    for (int f = 0; f < Folders; ++f)
        AddFolderSettings(FolderOf(f));
    LoadMailHeadList();
    for (int n = 0; n < Records; ++n) {
        TMailFile m = Mail(n);
        AddMailRecord(m, false);
        if (n % UnreadEvery == 0)
            for (const auto& line : {m.Subject, m.From, FormatDayCount(m.Date), m.Id})
                UnreadList.Add(line);
    }
    SafeSaveMailHead();
    SaveUnreadList();
}

void BM_RebuildFolderTree(benchmark::State& state) {
    MakeProfile();
    ChangeSettings([&](Settings& s) { s.ShowFolderCounts = state.range(0) != 0; });
    for (auto _ : state)
        RebuildFolderTree();
    state.SetItemsProcessed(state.iterations() * Records);
    state.SetLabel(std::to_string(Folders) + " folders, " + std::to_string(Records) + " records");
}
BENCHMARK(BM_RebuildFolderTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the counters cost as one walk per folder, each decoding every
// record's folder and deleted lines.
void BM_CountWithOneWalkPerFolder(benchmark::State& state) {
    MakeProfile();
    for (auto _ : state) {
        for (int f = 0; f < Folders; ++f) {
            const std::string folder = FolderOf(f);
            long total = 0;
            for (auto r = MailHeadList.FirstRecord(); r != MailIndexList::npos;
                 r = MailHeadList.NextRecord(r))
                if (DecodeStoreLine(MailHeadList[r + index_line::Deleted]) != "1" &&
                    DecodeStoreLine(MailHeadList[r + index_line::Folder]) == folder)
                    ++total;
            benchmark::DoNotOptimize(total);
        }
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_CountWithOneWalkPerFolder)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 selected mails moved to another folder: one walk, one save.
void BM_MoveSelected1000(benchmark::State& state) {
    MakeProfile();
    RebuildFolderTree();
    int round = 0;
    for (auto _ : state) {
        MailSelectionList selection;
        for (int i = 0; i < 1000; ++i) {
            const TMailFile m = Mail(i * 97);
            selection.push_back({m.From, m.Subject, FormatDayCount(m.Date), m.ToAddress,
                                 round % 2 ? "Moved\\" : m.Folder, m.Id, false});
        }
        MoveSelectedMails(selection, round % 2 ? "" : "Moved\\");
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MoveSelected1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A POP3 check that finds 1,000 messages on the server, all known.
void BM_CollectServerDeletions1000(benchmark::State& state) {
    MakeProfile();
    TMailAccount account;
    account.Name = "Work account";
    account.DeleteFromServer = true;
    for (auto _ : state) {
        StringList deletions;
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(
                CollectServerDeletions2("UID" + std::to_string(i * 97), account, i + 1, deletions, 30));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CollectServerDeletions1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zora
