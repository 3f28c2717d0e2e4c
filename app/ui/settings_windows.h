/*
 * Joins the two interfaces that settings loading and the options dialog call in one class, so that
 * neither has to know the windows and subsystems behind an answer. Start-up passes the shared
 * object from ProgramSettings() to LoadSettings.
 */
#pragma once
// What loading the settings and the options dialog ask of the windows and
// of the other subsystems.

#include "core/setup_ini.h"
#include "core/ui/options_dialog.h"

namespace zora {

// Has no fields, so what it returns or changes is program-wide state. Calls such as
// RepaintMessageList and RefreshContactList need the main window to exist already.
class ProgramSettingsWindows : public SettingsWindows, public OptionsActions {
public:
    bool FontInstalled(const std::string& name) override;
    bool OpenSound(const std::string& path) override;
    std::optional<std::string> ChooseSettingFile(SettingFile file) override;
    void ShowTips() override;
    void ShowFirstStartOptions() override;
    void ShowAccountWizardIfNoAccounts() override;
    void ApplySettings(const Settings& settings) override;

    std::vector<std::string> AccountNames() override;
    std::vector<std::string> UserNames() override;
    void SaveMessageIndex() override;
    void ResetAddressList() override;
    std::vector<std::string> ContactAddresses() override;
    std::vector<std::string> SentFolderRecipients() override;
    void RebuildTemplateMenus() override;
    void RefreshContactList() override;
    void RebuildFolderTree() override;
    void RepaintMessageList() override;
    std::vector<std::string> ProxyValues() override;
    // Takes the values in the order ProxyValues returns them; a list of fewer than twelve changes
    // nothing.
    void SetProxyValues(const std::vector<std::string>& values) override;
    bool RunDesktopAction(DesktopAction action) override;
    bool AutostartEnabled() override;
    bool SetAutostart(bool on) override;
    void SetStorePassword(bool passwordChecked, const std::string& password) override;
    BackupSchedule LoadBackupSchedule() override;
    void SaveBackupSchedule(const BackupSchedule& schedule) override;
    void BackupNow(bool chooseFolder) override;
    void ScanStore() override;
    void OptimizeStore() override;
};

// The one the program runs with.
ProgramSettingsWindows& ProgramSettings();

} // namespace zora
