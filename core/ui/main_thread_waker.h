#pragma once

namespace zora {

// Main thread, once the application object exists: the calling thread becomes
// the main thread and tasks posted to it run from its event loop.
void InstallMainThreadWaker();

} // namespace zora
