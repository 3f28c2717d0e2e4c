#pragma once
// The send report: one box per running send job (account, recipient,
// subject, progress, cancel). Boxes of ended jobs are hidden and reused; the
// window closes 1.5 s after the last one ended. Main thread only: the
// workers' updates reach it through the main-thread queue (send_jobs.h).

#include "transfer/send_jobs.h"

#include <vector>

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace zora {

class TForm17 : public QDialog, public SendReportView {
public:
    explicit TForm17(QWidget* parent = nullptr);
    ~TForm17() override;

    int NewPanel(const std::string& account, const std::string& to, int windowIndex,
                 const std::string& subject) override;
    void SetJobTexts(int job, const std::string& account, const std::string& status,
                     const std::string& subject) override;
    void SetJobStatus(int job, const std::string& status) override;
    void SetJobProgress(int job, long long position, long long maximum) override;
    void EndJob(int job) override;

    // When no box is visible, the close timer starts.
    void ScheduleReportClose();
    bool AnyJobVisible() const;

    struct SendReportJob {
        QFrame* Box = nullptr;
        QLabel* AccountLabel = nullptr;
        QLabel* SubjectLabel = nullptr;
        QLabel* StatusLabel = nullptr;
        QProgressBar* Progress = nullptr;
        QToolButton* Cancel = nullptr;
        int WindowIndex = -1;
    };
    std::vector<SendReportJob> SendReportJobs;

    QScrollArea* ScrollBox1;
    QTimer* Timer1;

private:
    SendReportJob* Job(int job);
    void Timer1Timer();

    QVBoxLayout* boxes_;
};

extern TForm17* Form17;

} // namespace zora
