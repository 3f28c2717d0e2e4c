// The message list of a folder of 100,000 mails under a session key: the
// rows built from the index (every line decoded), sorted by date, and handed
// to the list's model; a new mail merged into the full list; and the list
// painted page by page, in columns and as cards, for 1,000 and 100,000 rows.

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/locks.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/ui/date_column_delegate.h"
#include "mainwindow/ui/message_card_delegate.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/message_index.h"
#include "store/store_globals.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace zora {
namespace {

// FillIndex builds one index in memory, once per process, and the list benchmarks draw their rows
// from it through BuildMessageRows. The rows then pass through SortMessageRows or straight into a
// MessageListModel, which is measured by itself or behind a QTreeView. Since the index is shared,
// a benchmark must leave it as it found it, or those after it would measure other data. Painting
// also needs EnsureApplication before the first pixmap or widget is made.
constexpr int FolderMails = 100000;

void FillIndex() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    bench::Profile("message-list");
    LoginPassword = "bench password";
    // Held until the function returns, with UnreadLock taken after it at the end; code that needs
    // both locks should keep this order.
    LockGuard lock(MailHeadLock);
    MailHeadList.Clear();
    MailHeadLoaded = true;
    // The loop makes 110,000 records. One in eleven goes to Sent, which leaves exactly FolderMails
    // in the Inbox and gives the folder filter 10,000 records to pass over.
    for (int i = 0; i < FolderMails + FolderMails / 10; ++i) {
        TMailFile m;
        // 7919 shares no factor with 100,000, so the subjects come in scattered order (0, 7919,
        // 15838, ...) and sorting by subject has real work to do. The product stays below 872
        // million and fits an int.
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
        // Building, sorting and handing over are all timed. The model outlives the rounds, so from
        // the second one on SetRows replaces a full list.
        std::vector<MessageRow> rows = BuildMessageRows("\\Inbox\\", "");
        SortMessageRows(rows, list_column::Date, true);
        model.SetRows(std::move(rows));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FillFolderList)->Unit(benchmark::kMillisecond);

// The word searched for occurs in no subject or address, only in the attachment name of every
// fifth record; 20,000 of the Inbox mails carry it.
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
        // The sort works in place, so each round needs a fresh unsorted copy, made while the clock
        // stands still.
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
    // Sorted by the same column and direction that Merge is given below, so the row meets a list
    // already in that order.
    SortMessageRows(rows, list_column::Subject, true);
    model.SetRows(std::move(rows));
    MessageRow row = model.Row(0);
    row.Texts.Set(RowTexts::Subject, "Subject of mail 5");
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Merge(row, list_column::Subject, true));
}
// A fixed count keeps the number of merges into the one model the same in every run, however fast
// a merge is.
BENCHMARK(BM_MergeIntoFullList)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Windows are painted offscreen; one application for every run, never
// destroyed (after main it would outlive what it needs).
void EnsureApplication() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both must
    // be static. The platform is chosen at construction, hence the variable is set before it; a
    // value already set stands.
    static int argc = 1;
    static char name[] = "zora_mainwindow_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// One page of the list painted after a scroll to it, the pages taken in turn
// through the whole folder. Arguments: cards (1) or columns (0), rows.
void BM_PaintListPage(benchmark::State& state) {
    FillIndex();
    EnsureApplication();
    const bool cards = state.range(0) == 1;
    std::vector<MessageRow> rows = BuildMessageRows("\\Inbox\\", "");
    // The min lets resize only cut the list, never pad it with empty rows.
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(state.range(1))));
    for (std::size_t i = 0; i < rows.size(); i += 7) // every category's rows among them
        rows[i].Image = static_cast<std::int8_t>(i % 2 == 0 ? UnreadImage : AnsweredImage);
    MessageListModel model;
    model.SetRows(std::move(rows));
    QList<QPixmap> images;
    // The hues run from 0 to 336, within the 0 to 359 that fromHsv accepts.
    for (int i = 0; i < 25; ++i) {
        QPixmap icon(16, 16);
        icon.fill(QColor::fromHsv(i * 14, 200, 200));
        images.push_back(icon);
    }
    model.SetImages(images);

    QTreeView view;
    view.setRootIsDecorated(false);
    // Lets the view take one row's height for all instead of measuring each of up to 100,000 rows.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(700, 600);
    // The view owns the delegate as its parent; setting a delegate does not pass ownership.
    auto* card = new MessageCardDelegate(&view);
    if (cards) {
        card->SetRowHeight(40);
        view.setItemDelegate(card);
        view.setHeaderHidden(true);
        view.header()->setMinimumSectionSize(0);
        // A stretched last column would take up free width and could not stay at zero beside the
        // single card column.
        view.header()->setStretchLastSection(false);
        view.setColumnWidth(0, view.viewport()->width() - 2);
        for (int c = 1; c < list_column::Count; ++c)
            view.setColumnWidth(c, 0);
    } else {
        view.setItemDelegateForColumn(list_column::Date, new DateColumnDelegate(&view));
        // Indexed by column number, so it needs at least list_column::Count entries.
        const int widths[] = {25, 25, 25, 200, 200, 120, 120, 50, 50, 50};
        for (int c = 0; c < list_column::Count; ++c)
            view.setColumnWidth(c, widths[c]);
    }
    view.show();
    QApplication::processEvents();
    // Created after the window is shown and its events are handled, when the viewport has its
    // final size and the scroll bar its range.
    QImage page(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = view.verticalScrollBar();
    const int step = std::max(1, bar->pageStep());
    int at = 0;
    for (auto _ : state) {
        // With a maximum of 100 and a step of 30 the positions are 30, 60, 90, 0, 30 and so on. A
        // list that fits one page stays at 0.
        at = at + step > bar->maximum() ? 0 : at + step;
        bar->setValue(at);
        // Painting straight into the image happens within the call; an ordinary repaint would wait
        // for the event loop and escape the clock.
        view.viewport()->render(&page);
    }
    state.counters["rows"] = model.rowCount();
    // Whole rows only: a height of 590 with rows of 40 gives 14. The max avoids a division by zero
    // when there is no row to measure.
    state.counters["rows_a_page"] =
        view.viewport()->height() / std::max(1, view.visualRect(model.index(0, 0)).height());
}
BENCHMARK(BM_PaintListPage)
    ->ArgNames({"cards", "rows"})
    ->Args({0, 1000})
    ->Args({0, 100000})
    ->Args({1, 1000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zora
