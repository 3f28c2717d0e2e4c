#pragma once
// Whether the machine has a network connection, from the system's network
// information (NetworkManager and the like, through Qt).

namespace zora {

// False only when the system says it is disconnected: without a source of
// network information the answer is true, so that nothing is held back on
// a guess. Main thread.
bool IsInternetConnected();

} // namespace zora
