/*
 * Shows one box per send job and closes its window shortly after the last box is gone. The
 * constructor registers the object as the send report view; NewPanel then hands out a job number,
 * an index into SendReportJobs, by which the other calls find the box again. A job ends by hiding
 * its box, and a hidden box marks its entry as free for reuse. Timer1 is started once no box is
 * left and stopped by the next new job.
 */
#include "transfer/ui/send_report.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

TForm17* Form17 = nullptr;

namespace {
constexpr int kBoxHeight = 80;
constexpr int kCloseDelayMs = 1500;
} // namespace

TForm17::TForm17(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Send-report"));
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    auto* inner = new QWidget(ScrollBox1);
    boxes_ = new QVBoxLayout(inner);
    boxes_->setContentsMargins(0, 0, 0, 0);
    boxes_->addStretch();
    ScrollBox1->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
    resize(360, kBoxHeight + 10);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kCloseDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TForm17::Timer1Timer);
    SetSendReportView(this);
}

TForm17::~TForm17() {
    SetSendReportView(nullptr);
}

// Null for a number outside the list, which the callers treat as nothing to update. The pointer is
// good only until NewPanel grows the vector.
TForm17::SendReportJob* TForm17::Job(int job) {
    if (job < 0 || static_cast<std::size_t>(job) >= SendReportJobs.size()) return nullptr;
    return &SendReportJobs[static_cast<std::size_t>(job)];
}

int TForm17::NewPanel(const std::string& account, const std::string& to, int windowIndex,
                      const std::string& subject) {
    if (!isVisible()) move(0, 0);
    auto free = std::find_if(SendReportJobs.begin(), SendReportJobs.end(),
                             [](const SendReportJob& j) { return j.Box->isHidden(); });
    // Taken before emplace_back, which may move the vector and invalidate the iterator. With boxes
    // 0 and 2 shown and 1 hidden the index is 1; with all three shown it is 3 and a new entry is
    // added.
    const int index = static_cast<int>(free - SendReportJobs.begin());
    if (free == SendReportJobs.end()) SendReportJobs.emplace_back();
    SendReportJob& job = SendReportJobs[static_cast<std::size_t>(index)];
    if (job.Box) job.Box->deleteLater(); // a reused entry gets new controls

    job.Box = new QFrame(ScrollBox1->widget());
    job.Box->setObjectName(QStringLiteral("SendJob%1").arg(index));
    job.Box->setFrameShape(QFrame::StyledPanel);
    job.Box->setFixedHeight(kBoxHeight);
    job.AccountLabel = new QLabel(QString::fromStdString(account), job.Box);
    job.StatusLabel = new QLabel(QString::fromStdString(to), job.Box);
    job.StatusLabel->setWordWrap(true);
    job.SubjectLabel = new QLabel(QString::fromStdString(subject), job.Box);
    job.SubjectLabel->setWordWrap(true);
    job.Progress = new QProgressBar(job.Box);
    // An empty range makes the bar a busy indicator until the first SetJobProgress.
    job.Progress->setRange(0, 0);
    job.Progress->setTextVisible(false);
    job.Cancel = new QToolButton(job.Box);
    job.Cancel->setObjectName(QStringLiteral("SpeedButton1"));
    job.Cancel->setText(QStringLiteral("Cancel"));
    job.Cancel->setAutoRaise(true);
    job.WindowIndex = windowIndex;
    // Captures the index, not the entry, because a later emplace_back may move the entries.
    connect(job.Cancel, &QToolButton::clicked, this, [index] { CancelSendJob(index); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(4, 4, 4, 4);
    texts->setSpacing(1);
    texts->addWidget(job.AccountLabel);
    texts->addWidget(job.StatusLabel);
    texts->addWidget(job.SubjectLabel);
    texts->addWidget(job.Progress);
    auto* row = new QHBoxLayout(job.Box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts, 1);
    row->addWidget(job.Cancel, 0, Qt::AlignTop);
    // The last layout item is the stretch from the constructor, so the box goes just above it.
    boxes_->insertWidget(boxes_->count() - 1, job.Box);
    // Shown at once: a box added to a visible window would only show after the
    // next events, and until then its slot would count as free.
    job.Box->show();

    Timer1->stop();
    // isHidden tells whether the box itself was hidden, whatever the state of the window, so the
    // count is right even before show(). Two boxes give a height of 80 * 2 + 10 = 170.
    const auto visible = std::count_if(SendReportJobs.begin(), SendReportJobs.end(),
                                       [](const SendReportJob& j) { return !j.Box->isHidden(); });
    resize(width(), kBoxHeight * static_cast<int>(visible) + 10);
    show();
    return index;
}

void TForm17::SetJobTexts(int job, const std::string& account, const std::string& status,
                          const std::string& subject) {
    if (SendReportJob* j = Job(job)) {
        j->AccountLabel->setText(QString::fromStdString(account));
        j->StatusLabel->setText(QString::fromStdString(status));
        j->SubjectLabel->setText(QString::fromStdString(subject));
    }
}

void TForm17::SetJobStatus(int job, const std::string& status) {
    if (SendReportJob* j = Job(job)) j->StatusLabel->setText(QString::fromStdString(status));
}

void TForm17::SetJobProgress(int job, long long position, long long maximum) {
    SendReportJob* j = Job(job);
    if (!j) return;
    // The bar counts in kilobytes: a large attachment overflows its int.
    const int max = static_cast<int>(std::max<long long>(maximum, position) / 1024 + 1);
    // For 10240 of 20480 bytes the range is 0 to 21 and the value 10. The added 1 keeps sizes
    // under a kilobyte from giving the range 0 to 0, which is the busy indicator.
    j->Progress->setRange(0, max);
    j->Progress->setValue(static_cast<int>(position / 1024));
}

void TForm17::EndJob(int job) {
    // Hiding releases the entry for a later NewPanel; the controls stay until that call replaces
    // them.
    if (SendReportJob* j = Job(job)) j->Box->hide();
    ScheduleReportClose();
}

bool TForm17::AnyJobVisible() const {
    return std::any_of(SendReportJobs.begin(), SendReportJobs.end(),
                       [](const SendReportJob& j) { return !j.Box->isHidden(); });
}

void TForm17::ScheduleReportClose() {
    if (!AnyJobVisible()) Timer1->start();
}

void TForm17::Timer1Timer() {
    if (!AnyJobVisible()) {
        // Timer1 repeats, so without this it would fire again after the window has closed.
        Timer1->stop();
        close();
    }
}

} // namespace zora
