#pragma once
// The profile files read whole at this login. When a start-up stage fails,
// the files of its later steps were never read, and what memory holds for
// them is defaults: such a file is not written back at logout or at the end
// of the process, so a failed start never replaces good data. Changed on the
// main thread while no worker runs (at login); read on any thread.

#include <string_view>

namespace zora {

// A new login: no file is loaded yet.
void ForgetLoadedFiles();
void MarkFileLoaded(std::string_view name);
bool FileLoaded(std::string_view name);

} // namespace zora
