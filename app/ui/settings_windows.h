#pragma once
// What loading the settings asks of the windows.

#include "core/setup_ini.h"

namespace zora {

class ProgramSettingsWindows : public SettingsWindows {
public:
    bool FontInstalled(const std::string& name) override;
    bool OpenSound(const std::string& path) override;
    std::optional<std::string> ChooseSettingFile(SettingFile file) override;
    void ShowTips() override;
    void ShowFirstStartOptions() override;
    void ShowAccountWizardIfNoAccounts() override;
    void ApplySettings(const Settings& settings) override;
};

} // namespace zora
