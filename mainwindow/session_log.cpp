/*
 * Collects the log lines and passes each new text to one sink. SessionLogLock guards both the
 * lines and the sink, but the sink runs after the lock is released.
 */
#include "mainwindow/session_log.h"

#include "core/locks.h"

#include <ctime>

namespace zora {

StringList SessionLog;

namespace {
std::function<void(const std::string&)> logTextSink; // SessionLogLock

std::string LongTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, "%X", &local));
}
} // namespace

void SetLogTextSink(std::function<void(const std::string&)> sink) {
    LockGuard lock(SessionLogLock);
    logTextSink = std::move(sink);
}

void AddLogLine(const std::string& text) {
    // The check run's blank separators would stand as bare times in the log.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    std::string line = LongTime() + ": " + text;
    std::function<void(const std::string&)> sink;
    {
        LockGuard lock(SessionLogLock);
        SessionLog.Add(std::move(line));
        // A copy, so a slow sink holds up no other logging thread; a call past this point still
        // uses the old sink after SetLogTextSink replaces it.
        sink = logTextSink;
    }
    if (sink) sink(text);
}

} // namespace zora
