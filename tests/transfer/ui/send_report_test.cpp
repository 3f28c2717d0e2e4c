// The send report offscreen: one box per job with what the worker posts,
// a cancel that reaches only its own job and nothing once the job ended,
// boxes reused, and the window that closes 1.5 s after the last job ended
// unless a new job came meanwhile.

#include "core/main_thread_queue.h"
#include "transfer/send_jobs.h"
#include "transfer/ui/send_report.h"

#include <thread>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

class SendReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainThread();
        report_ = new TForm17;
    }
    void TearDown() override { delete report_; }

    // A job whose cancel counts into `count`.
    int Job(const std::string& account, int windowIndex, int& count) {
        const int job = NewSendJob(account, "to@zora.test", windowIndex, "Subject of " + account);
        SetJobCancel(job, [&count] { ++count; });
        return job;
    }
    TForm17::SendReportJob& Box(int job) { return report_->SendReportJobs.at(static_cast<std::size_t>(job)); }

    TForm17* report_ = nullptr;
};

TEST_F(SendReportTest, EachJobHasItsBoxItsUpdatesAndItsOwnCancel) {
    int cancelledA = 0, cancelledB = 0;
    const int a = Job("Work", 0, cancelledA);
    const int b = Job("Home", -1, cancelledB);
    ASSERT_NE(a, b);
    EXPECT_TRUE(report_->isVisible());
    EXPECT_EQ(Box(a).AccountLabel->text(), QStringLiteral("Work"));
    EXPECT_EQ(Box(b).SubjectLabel->text(), QStringLiteral("Subject of Home"));
    EXPECT_EQ(Box(b).WindowIndex, -1);

    // A worker's updates arrive through the main thread's queue.
    std::thread worker([&] {
        PostJobStatus(a, "second@zora.test");
        PostJobProgress(a, 4096, 8192);
    });
    worker.join();
    RunMainThreadTasks();
    EXPECT_EQ(Box(a).StatusLabel->text(), QStringLiteral("second@zora.test"));
    EXPECT_EQ(Box(a).Progress->value(), 4);
    EXPECT_EQ(Box(b).StatusLabel->text(), QStringLiteral("to@zora.test"));

    QTest::mouseClick(Box(a).Cancel, Qt::LeftButton);
    EXPECT_EQ(cancelledA, 1);
    EXPECT_EQ(cancelledB, 0);
    EndSendJob(a);
    EXPECT_TRUE(Box(a).Box->isHidden());
    CancelSendJob(a); // an ended job has nothing left to cancel
    EXPECT_EQ(cancelledA, 1);
    EXPECT_TRUE(report_->AnyJobVisible());
    EXPECT_FALSE(report_->Timer1->isActive());
}

TEST_F(SendReportTest, ANewJobWithinTheCloseDelayKeepsTheWindowAndReusesTheBox) {
    int cancelled = 0;
    const int first = Job("Work", 0, cancelled);
    EndSendJob(first);
    EXPECT_TRUE(report_->Timer1->isActive());
    QTest::qWait(700);
    const int second = Job("Work", 1, cancelled);
    EXPECT_EQ(second, first); // the hidden box is taken again
    EXPECT_FALSE(Box(second).Box->isHidden());
    QTest::qWait(1200); // past the delay of the first job's end
    EXPECT_TRUE(report_->isVisible());
    EndSendJob(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !report_->isVisible(); }, 4000));
    EXPECT_EQ(report_->SendReportJobs.size(), 1u);
}

} // namespace
} // namespace zora
