/*
 * Connects the viewer windows to the main window by filling a shared set of hooks, and empties it
 * again when that window stops serving. The hooks hold a reference to the form, so
 * StopServingViewers must run before the form is destroyed.
 */
#include "mainwindow/ui/viewer_services.h"

#include "compose/ui/viewer_window.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/main_window.h"

namespace zora {

namespace {
const TForm1* served = nullptr;
} // namespace

void ServeViewers(TForm1& form) {
    served = &form;
    ViewerMainWindowHooks.ChooseFolder = [](QWidget*) -> std::string {
        if (Form8 == nullptr) return {};
        Modal().Exec(*Form8);
        const QString folder = Form8->Path();
        if (FolderDialogCancelled || folder.isEmpty()) return {};
        return folder.toStdString();
    };
    ViewerMainWindowHooks.MailLeftFolder = [&form](const std::string& folder) {
        const std::string shown = CurrentSettings()->CurrentFolder;
        // A mail that left a folder not on display needs no refill.
        if (folder == shown) form.FillMessageList(shown, "", false);
    };
    ViewerMainWindowHooks.Print = [&form] { form.Print1Click(); };
}

void StopServingViewers(const TForm1& form) {
    // A form that is no longer the one served must not remove the hooks of its successor.
    if (served != &form) return;
    served = nullptr;
    ViewerMainWindowHooks = {};
}

} // namespace zora
