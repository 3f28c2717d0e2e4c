#pragma once
// The session log: one line per event of the session, "time: text", shown by
// the log window. Any thread may add a line.

#include "core/string_list.h"

#include <functional>
#include <string>

namespace zora {

// The lines, UTF-8. Guarded by SessionLogLock.
extern StringList SessionLog;

// Where the latest log text is shown (the status bar); called on the thread
// that adds the line, so a window hands it on to its own thread. May be empty.
void SetLogTextSink(std::function<void(const std::string&)> sink);

// Appends the current time (long time format), ": " and the text to
// SessionLog and hands the text to the sink; a blank text adds nothing. Any
// thread.
void AddLogLine(const std::string& text);

} // namespace zora
