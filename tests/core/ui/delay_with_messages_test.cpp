/*
 * Checks a delay that keeps the Qt event loop running. Zero-delay and short timers show whether
 * events are handled during the wait, and an elapsed timer bounds its length.
 */
#include "core/ui/delay_with_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DelayWithMessages, HandlesEventsWhileItWaits) {
    int handled = 0;
    QTimer::singleShot(0, [&] { ++handled; });
    QTimer::singleShot(20, [&] { ++handled; });
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(100);
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(handled, 2);
}

TEST(DelayWithMessages, NothingToWaitForReturnsAtOnce) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    DelayWithMessages(0);
    DelayWithMessages(-5);
    EXPECT_FALSE(handled);
    // Runs the pending timer while handled still exists, since its lambda holds a reference to
    // that local.
    QCoreApplication::processEvents();
}

TEST(DelayWithMessages, ReturnsEarlyWhenApplicationQuits) {
    // A wait started from the running application ends when it quits.
    bool returned = false;
    // Starts the wait from inside exec, so that quit has a running loop to end.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::quit(); });
        DelayWithMessages(60'000);
        returned = true;
    });
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_LT(clock.elapsed(), 30'000);
}

} // namespace
} // namespace zora
