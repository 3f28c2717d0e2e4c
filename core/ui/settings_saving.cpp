/*
 * Turns an exception from SaveSettings into an error box and a false result, so callers need only
 * test the return value.
 */
#include "core/ui/settings_saving.h"

#include "core/core_globals.h"
#include "core/setup_ini.h"
#include "core/ui/modal_windows.h"

#include <exception>

namespace zora {

bool SaveSettingsOrShowError() {
    try {
        SaveSettings(UserFolder);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace zora
