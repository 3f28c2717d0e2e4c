/*
 * Blocks the caller in a nested event loop that a timer ends.
 */
#include "core/ui/delay_with_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace zora {

void DelayWithMessages(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Measures again after each round, in case the timer fired early. Zero or less returns at
    // once, without handling events.
    for (qint64 remaining = milliseconds; remaining >= 1; remaining = milliseconds - clock.elapsed()) {
        if (QCoreApplication::closingDown()) return;
        QEventLoop loop;
        bool timedOut = false;
        // With `loop` as context, the timer's call cannot outlive the locals it refers to.
        QTimer::singleShot(std::chrono::milliseconds(remaining), Qt::PreciseTimer, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec();
        // Quitting the application ends every running event loop, this one too.
        if (!timedOut) return;
    }
}

} // namespace zora
