#include "app/ui/settings_windows.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/tips_window.h"
#include "transfer/ui/account_wizard.h"

#include <filesystem>

#include <QFontDatabase>

namespace zora {

bool ProgramSettingsWindows::FontInstalled(const std::string& name) {
    return QFontDatabase::families().contains(QString::fromStdString(name));
}

bool ProgramSettingsWindows::OpenSound(const std::string& path) {
    Form1->MediaPlayer1.FileName = QString::fromStdString(path);
    return Form1->MediaPlayer1.Open();
}

std::optional<std::string> ProgramSettingsWindows::ChooseSettingFile(SettingFile file) {
    const bool picture = file == SettingFile::BackgroundImage;
    const auto chosen = Modal().ChooseOpenFile(
        Form2, picture ? QStringLiteral("Background picture") : QStringLiteral("vCard"),
        picture ? QStringLiteral("Pictures (*.jpg *.jpeg *.gif *.bmp *.png)")
                : QStringLiteral("vCard (*.vcf)"));
    if (!chosen) return std::nullopt;
    const std::filesystem::path source(chosen->toStdString());
    const std::string name = source.filename().string();
    if (!CopyFileBlockwise(source.string(), UserFolder + name)) return std::nullopt;
    return name;
}

void ProgramSettingsWindows::ShowTips() {
    Modal().Exec(*Form21);
}

void ProgramSettingsWindows::ShowFirstStartOptions() {
    Form2->ShowFirstStart();
}

void ProgramSettingsWindows::ShowAccountWizardIfNoAccounts() {
    bool none;
    {
        LockGuard guard(AccountListLock);
        none = AccountList.Empty();
    }
    if (none) Form29->show();
}

// The other windows that take the settings (fonts, ticker, panels, browser
// options) come with their own parts; the settings are read live meanwhile.
void ProgramSettingsWindows::ApplySettings(const Settings& settings) {
    if (Form1 != nullptr) Form1->NewMailsOnTopChanged(settings.NewMailsOnTop);
}

} // namespace zora
