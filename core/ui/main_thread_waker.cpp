/*
 * Makes the calling thread the main one and installs a waker that queues RunMainThreadTasks on the
 * application's event loop, whichever thread wakes it; without an application object a wake does
 * nothing.
 */
#include "core/ui/main_thread_waker.h"

#include "core/main_thread_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zora {

void InstallMainThreadWaker() {
    SetMainThread();
    SetMainThreadWaker([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { RunMainThreadTasks(); }, Qt::QueuedConnection);
    });
}

} // namespace zora
