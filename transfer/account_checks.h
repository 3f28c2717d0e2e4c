#pragma once
// The protocol checks a mail check run hands its accounts to. The start-up
// registers them once, on the main thread, before any run.

namespace zora {

void RegisterAccountChecks();

} // namespace zora
