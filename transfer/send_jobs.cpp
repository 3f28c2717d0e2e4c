/*
 * Relays between the running sends and the handlers registered for the report, the log and filed
 * mail. What a worker posts becomes a closure in the main thread's queue; the report pointer, the
 * handlers and the cancel map belong to the main thread alone, which is why they have no lock. A
 * job begins with NewSendJob, may register a cancel, and gives up both box and cancel in
 * EndSendJob.
 */
#include "transfer/send_jobs.h"

#include "core/main_thread_queue.h"

#include <map>

namespace zora {

namespace {

SendReportView* report = nullptr;
std::map<int, std::function<void()>> cancels;    // main thread
std::function<void()> mailFiled;                 // main thread
std::function<void(const std::string&)> sendLog; // main thread

template <typename Update>
void OnMainThread(Update update) {
    PostToMainThread([update = std::move(update)] {
        // The view is looked up when the update runs, not when it is posted, so updates still
        // queued after SetSendReportView(nullptr) are dropped.
        if (report) update(*report);
    });
}

} // namespace

void SetSendReportView(SendReportView* view) {
    report = view;
}

int NewSendJob(const std::string& account, const std::string& to, int windowIndex,
               const std::string& subject) {
    return report ? report->NewPanel(account, to, windowIndex, subject) : -1;
}

void EndSendJob(int job) {
    cancels.erase(job);
    if (report && job >= 0) report->EndJob(job);
}

void PostJobTexts(int job, std::string account, std::string status, std::string subject) {
    if (job < 0) return;
    OnMainThread([=](SendReportView& view) { view.SetJobTexts(job, account, status, subject); });
}

void PostJobStatus(int job, std::string status) {
    if (job < 0) return;
    OnMainThread([=](SendReportView& view) { view.SetJobStatus(job, status); });
}

void PostJobProgress(int job, long long position, long long maximum) {
    if (job < 0) return;
    OnMainThread([=](SendReportView& view) { view.SetJobProgress(job, position, maximum); });
}

void SetMailFiledHandler(std::function<void()> handler) {
    mailFiled = std::move(handler);
}

void MailFiled() {
    if (mailFiled) mailFiled();
}

void SetSendLogHandler(std::function<void(const std::string&)> handler) {
    sendLog = std::move(handler);
}

void LogSendLine(std::string text) {
    PostToMainThread([text = std::move(text)] {
        if (sendLog) sendLog(text);
    });
}

void SetJobCancel(int job, std::function<void()> cancel) {
    if (cancel)
        cancels[job] = std::move(cancel);
    else
        cancels.erase(job);
}

void CancelSendJob(int job) {
    const auto it = cancels.find(job);
    // The function runs while it is still stored in the map, so it must not remove or replace its
    // own entry.
    if (it != cancels.end()) it->second();
}

} // namespace zora
