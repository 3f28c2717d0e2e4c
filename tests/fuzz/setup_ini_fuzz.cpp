// libFuzzer target for "Setup.ini": any file loads (as far as its lines read),
// and the settings it gave are saved as lines that load back to the same
// settings.
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class NoWindows : public zora::SettingsWindows {
public:
    bool FontInstalled(const std::string& name) override { return name == "Tahoma"; }
    bool OpenSound(const std::string&) override { return true; }
    std::optional<std::string> ChooseSettingFile(zora::SettingFile) override { return std::nullopt; }
    void ShowTips() override {}
    void ShowFirstStartOptions() override {}
    void ShowAccountWizardIfNoAccounts() override {}
    void ApplySettings(const zora::Settings&) override {}
};

std::vector<std::string> LoadedLines(NoWindows& windows) {
    zora::LoadSettings(zora::fuzz::FuzzFolder(), zora::fuzz::FuzzFolder(), windows);
    return zora::EncodeSetupLines(*zora::CurrentSettings());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoWindows windows;
    zora::fuzz::WriteFuzzFile("Setup.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> saved = LoadedLines(windows);
    std::string file;
    for (const std::string& line : saved)
        file += line + "\r\n";
    zora::fuzz::WriteFuzzFile("Setup.ini", file);
    if (LoadedLines(windows) != saved) std::abort(); // a saved setting must load back as it was
    return 0;
}
