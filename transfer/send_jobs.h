#pragma once
// The send jobs as the send report shows them: one box per running send,
// with labels, a progress bar and a cancel button. The workers never touch
// a widget: they post their updates, which run on the main thread. A job's
// cancel cuts its connection by shutdown; the worker itself closes it.

#include <functional>
#include <string>

namespace zora {

// What the report window does for the jobs. Main thread only.
class SendReportView {
public:
    virtual ~SendReportView() = default;
    // A new box; windowIndex is the compose window's index, -1 for the
    // outbox run. Returns the job index.
    virtual int NewPanel(const std::string& account, const std::string& to, int windowIndex,
                         const std::string& subject) = 0;
    virtual void SetJobTexts(int job, const std::string& account, const std::string& status,
                             const std::string& subject) = 0;
    virtual void SetJobStatus(int job, const std::string& status) = 0;
    virtual void SetJobProgress(int job, long long position, long long maximum) = 0;
    // Hides the job's box; the window closes a while after the last one.
    virtual void EndJob(int job) = 0;
};

// Main thread: the report the jobs use (not owned); none: jobs run unseen.
void SetSendReportView(SendReportView* view);

// Main thread. -1 without a report.
int NewSendJob(const std::string& account, const std::string& to, int windowIndex,
               const std::string& subject);
void EndSendJob(int job);

// Any thread: the update runs on the main thread.
void PostJobTexts(int job, std::string account, std::string status, std::string subject);
void PostJobStatus(int job, std::string status);
void PostJobProgress(int job, long long position, long long maximum);

// Main thread: what runs after a send or a store button filed mail (the main
// window refills its list); empty for nothing.
void SetMailFiledHandler(std::function<void()> handler);
void MailFiled();

// Main thread: where the sends' log lines go (the main window's log window);
// empty for nowhere.
void SetSendLogHandler(std::function<void(const std::string&)> handler);
// Any thread: the line reaches the handler on the main thread.
void LogSendLine(std::string text);

// Main thread: what the job's cancel button does; removed with an empty
// function when the job ends.
void SetJobCancel(int job, std::function<void()> cancel);
// Main thread: the cancel button of the job was pressed.
void CancelSendJob(int job);

} // namespace zora
