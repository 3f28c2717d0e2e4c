#pragma once
// Saving the settings from a window's command.

namespace zora {

// Saves the settings into UserFolder; a failure is shown in an error box.
// Returns whether they were saved. Main thread.
bool SaveSettingsOrShowError();

} // namespace zora
