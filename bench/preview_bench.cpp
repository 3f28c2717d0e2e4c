// The preview of 1,000 stored mails in a row, as a user walks the list: for
// each mail, from its selection to its page shown (the browser's page loaded,
// or the text view filled), and the share of that time spent outside the
// browser control (finding the record, writing the display files, filling
// the text view). The mails are the message corpus and a newsletter, filed
// into one folder; the newsletter's remote content is blocked, as for any
// sender not trusted.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/preview_bench [mails]

#include "bench/bench_profile.h"
#include "core/core_globals.h"
#include "core/locks.h"
#include "core/message_tables.h"
#include "core/settings_store.h"
#include "core/ui/main_thread_waker.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/mail_browser.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/store_globals.h"
#include "tests/mainwindow/filed_mail.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

using namespace zora;
using Clock = std::chrono::steady_clock;

// Files a set of mail texts into one folder of a fresh profile, then opens them row by row in the
// real main window and prints how long each took to show. MailTexts supplies the texts and main
// repeats them until the wanted number is filed. For each row three clock readings split the time
// into the preview call itself and the wait for the result, and Median condenses the collected
// times. The environment, application, profile and settings must be ready in that order before the
// window is built.
std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> MailTexts() {
    std::vector<std::string> texts;
    // The directory order is unspecified, so the mails may come in another order on another
    // machine. A missing folder throws.
    for (const char* folder : {"mime/mime4j", "mime/cpython"})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(ZORA_CORPORA_DIR) + "/" + folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".msg") || (name.starts_with("msg_") && name.ends_with(".txt")))
                texts.push_back(ReadFile(entry.path()));
        }
    std::string newsletter = ReadFile(std::string(ZORA_SOURCE_DIR) + "/tests/data/preview/newsletter.eml");
    // Every mark of 8 characters becomes an address on this machine, so the newsletter's links
    // name no outside host. The search resumes at the inserted text, which holds no mark, so the
    // loop ends.
    for (std::size_t at = 0; (at = newsletter.find("@SERVER@", at)) != std::string::npos;)
        newsletter.replace(at, 8, "http://127.0.0.1:9");
    // Added whatever the folders held, so the list is never empty and the modulo in main never
    // divides by zero.
    texts.push_back(newsletter);
    return texts;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 yields 3. Empty input yields 0, as when no mail was shown as a
// page.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium refuses to start as root with its sandbox on. The variable must be set before the
    // web engine starts; a value already set is kept.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InstallMainThreadWaker();
    // Text that is no number reads as 0 and is raised to 1; without an argument 1000 mails are
    // filed.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    bench::Profile("preview");
    std::filesystem::create_directories(UserFolder + "temp");
    ProgramFolder = std::string(ZORA_SOURCE_DIR) + "/resources/";
    BuildMessageTable();
    {
        // The inner scope releases the lock before the mails are filed.
        LockGuard lock(MailHeadLock);
        MailHeadList.Clear();
        MailHeadLoaded = true;
    }
    OpenMailFileStream();
    AddFolderSettings("Inbox\\");
    const std::vector<std::string> texts = MailTexts();
    for (int i = 0; i < count; ++i)
        test::FileMailText(texts[static_cast<std::size_t>(i) % texts.size()], "Inbox\\");
    ChangeSettings([](Settings& s) {
        s.CloseToTray = false;
        s.LoadFirstMessage = false;
        s.AutoView = false; // the delay of the automatic preview is no work of the pane
    });

    TForm1 form;
    form.resize(1000, 750);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    form.FillMessageList("Inbox\\", "", false);
    // The walk follows the rows actually listed, not the number asked for.
    const int rows = form.MessageList->rowCount();

    // The first two get one entry per row; the other three split the same figures by the view that
    // showed the mail.
    std::vector<double> total, outside, pageTotal, pageOutside, textTotal;
    int pages = 0;
    const auto started = Clock::now();
    for (int row = 0; row < rows; ++row) {
        // Created before the selection, so a page that finishes loading during the preview call is
        // still recorded. A new spy for each row starts without the signals of the row before.
        QSignalSpy loaded(form.EmbeddedWB1, &MailBrowser::DocumentLoaded);
        const auto t0 = Clock::now();
        form.ListView3->selectionModel()->setCurrentIndex(
            form.MessageList->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        form.ShowRowInPreview(row, false, -1);
        const auto t1 = Clock::now();
        // Which view is visible after the call tells how the mail was shown.
        if (form.EmbeddedWB1->isVisibleTo(&form)) {
            // Waits only if the signal has not come yet, since a second one might never follow.
            // After 20 seconds the walk goes on and the time waited counts for this mail.
            if (loaded.isEmpty()) loaded.wait(20000);
            ++pages;
        } else {
            QCoreApplication::processEvents(); // the text view paints
        }
        const auto t2 = Clock::now();
        total.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
        // Only the selection and the preview call; loading or painting after t1 counts in the
        // total alone.
        outside.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (form.EmbeddedWB1->isVisibleTo(&form)) {
            pageTotal.push_back(total.back());
            pageOutside.push_back(outside.back());
        } else {
            textTotal.push_back(total.back());
        }
    }
    // Includes the work between rows, such as creating the spies, so it exceeds the sum of the
    // single times.
    const double all = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    const double sumTotal = std::accumulate(total.begin(), total.end(), 0.0);
    const double sumOutside = std::accumulate(outside.begin(), outside.end(), 0.0);
    std::printf("mails previewed      %d (%d as pages in the browser, %d in the text view)\n", rows, pages,
                rows - pages);
    std::printf("whole walk           %.0f ms, %.2f ms a mail\n", all, all / std::max(1, rows));
    std::printf("selection to shown   median %.2f ms, mean %.2f ms\n", Median(total),
                sumTotal / std::max(1, rows));
    // The share is taken from the sums, not the medians: 250 ms outside of 1000 ms in all prints
    // 25.0 %. Without rows the guards print zeros.
    std::printf("outside the browser  median %.2f ms, mean %.2f ms, %.1f %% of the time\n", Median(outside),
                sumOutside / std::max(1, rows), sumTotal > 0 ? 100.0 * sumOutside / sumTotal : 0.0);
    std::printf("a page               median %.2f ms, of it outside the browser %.2f ms\n", Median(pageTotal),
                Median(pageOutside));
    std::printf("a text               median %.2f ms (all outside the browser)\n", Median(textTotal));
    // The stream stays open from before the filing until the last preview is done.
    MailFileStream.Close();
    return 0;
}
