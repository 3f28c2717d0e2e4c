#pragma once
// The store lies below the account list and cannot call it: this hands it
// the account list's folder look-ups and its folder rename. The start-up
// calls it once, on the main thread, before any worker runs.

namespace zora {

void HandAccountFoldersToStore();

} // namespace zora
