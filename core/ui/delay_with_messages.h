#pragma once

namespace zora {

// Waits on the main thread while keeping the windows working: events are
// handled until the time has passed. Returns early when the application is
// quitting, so a caller must not count on the full wait.
void DelayWithMessages(int milliseconds);

} // namespace zora
