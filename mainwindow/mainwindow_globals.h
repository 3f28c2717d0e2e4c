#pragma once
// Process-wide state of the main window. Main thread only.

#include <string>

namespace zora {

// The message-list row that next/previous-mail navigation starts from; -1 for none.
extern int LastSelectedRow;
// The Id of the mail selected in the message list; empty for none.
extern std::string SelectedMailId;

} // namespace zora
