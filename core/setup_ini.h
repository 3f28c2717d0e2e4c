#pragma once
// "Setup.ini" of a profile: 162 lines, numbered 0 to 161, whose meaning is
// fixed by their position. Flags are "True"/"False" (only the exact text
// "True" is true), the list style toggles "T"/"F", numbers decimal text, texts
// in the ANSI code page; lines 18 and 138 carry UTF-8. Line 138 is scrambled
// under the installation's options-password key (core/scrambler_keys.h).

#include "core/settings_store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

constexpr int kSetupLineCount = 162;

enum class SettingFile { BackgroundImage, VCard };

// What loading settings needs from the windows. The window side implements
// it; its modal windows go through the program's modal-window seam.
class SettingsWindows {
public:
    virtual ~SettingsWindows() = default;

    // True when the screen's font list holds the face name.
    virtual bool FontInstalled(const std::string& name) = 0;
    // Opens the notification sound in the main window's player; false when it
    // cannot be opened.
    virtual bool OpenSound(const std::string& path) = 0;
    // A picture or vCard setting was turned on: asks for the file, copies it
    // into the profile folder and rewrites the default templates. Returns the
    // file name, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseSettingFile(SettingFile file) = 0;
    virtual void ShowTips() = 0;
    // First start: the options dialog, modal, on its Language page with the
    // page tree hidden.
    virtual void ShowFirstStartOptions() = 0;
    // First start: the account wizard, when no mail account exists.
    virtual void ShowAccountWizardIfNoAccounts() = 0;
    // Puts the settings into effect in the windows: fonts and their sizes,
    // ticker look and size, timers, panels, sort direction, browser options.
    // Runs once after the loaded values are stored.
    virtual void ApplySettings(const Settings& settings) = 0;
};

struct SettingsLoad {
    bool firstStart = false;
    // The line at which the loading stopped; this and later lines kept their
    // first-start values. -1 when every line was loaded.
    int stoppedAtLine = -1;
};

// Replaces the store with the profile's settings: first every setting is set
// to its first-start value, so nothing of a previous profile survives, then
// the file's lines are stored. A bad file is no error: the first line that is
// missing or not a number stops the loading. Without a "Setup.ini" runs the
// first start, which ends by saving; only that save can throw (FileError).
SettingsLoad LoadSettings(const std::string& userFolder, const std::string& programFolder,
                          SettingsWindows& windows);

// Writes the store to the profile's "Setup.ini" by a safe save: the old file
// stays whole until the new one replaces it. Throws FileError. Main thread.
void SaveSettings(const std::string& userFolder);

// The 162 lines of "Setup.ini" for these settings.
std::vector<std::string> EncodeSetupLines(const Settings& settings);

// Every setting at its first-start value ("Tahoma" as the font when installed).
Settings FirstStartSettings(SettingsWindows& windows);

} // namespace zora
