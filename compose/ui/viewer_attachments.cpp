// The viewer's attachment list: Save into a chosen folder and Execute.

#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/file_names.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/ui/modal_windows.h"
#include "store/stored_attachments.h"
#include "store/ui/attachment_save_box.h"

#include <filesystem>

#include <QListWidget>

namespace zora {

namespace {

namespace fs = std::filesystem;

// Both paths are resolved first, then compared by whole components: with the folder /u/temp,
// /u/temp/a.txt is inside, while /u/temp2/a.txt mismatches before the folder's components run out.
// The folder itself counts as inside.
bool InsideFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end();
}

} // namespace

// For a stored mail the attachment is extracted into the temp folder on each call. For a mail file
// the entry is already a path, used as it is when it lies in the temp folder and copied there
// otherwise.
std::string TZViewer::AttachmentInTemp(const QListWidgetItem& item) {
    const std::string temp = UserFolder + "temp/";
    const std::string entry = item.data(Qt::UserRole).toString().toStdString();
    AttachmentSaveBox box(this);
    if (OutsideFileId.empty()) return ExtractStoredAttachment(ViewedMail, temp, entry, box);
    if (InsideFolder(entry, temp)) return entry;
    StringList copy({entry});
    CopyFilesToFolder(copy, temp, box);
    // An entry left unchanged in the list is taken to mean that no copy was made; the empty result
    // tells Execute1Click to skip it.
    return copy[0] == entry ? std::string() : copy[0];
}

void TZViewer::Execute1Click() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    for (const QListWidgetItem* item : selected) {
        if (WarnsBeforeOpening(item->text().toStdString()) &&
            !Modal().Question(this, QString::fromStdString(QuestionCaption),
                              QString::fromStdString(MessageTexts[29])))
            return; // No stops the whole command
        std::string path;
        try {
            path = AttachmentInTemp(*item);
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
            return;
        }
        // An empty path skips just this attachment, while an exception above ends the command for
        // the rest of the selection.
        if (!path.empty()) OpenAttachmentFile(path, parentWidget());
    }
}

void TZViewer::Save1Click() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty() || !ViewerMainWindowHooks.ChooseFolder) return;
    const std::string chosen = ViewerMainWindowHooks.ChooseFolder(this);
    if (chosen.empty()) return;
    const std::string folder = WithTrailingSlash(chosen);
    AttachmentSaveBox box(this);
    try {
        for (const QListWidgetItem* item : selected) {
            const std::string entry = item->data(Qt::UserRole).toString().toStdString();
            if (OutsideFileId.empty()) {
                ExtractStoredAttachment(ViewedMail, folder, entry, box);
            } else {
                StringList copy({entry}); // under a free name: nothing is overwritten
                CopyFilesToFolder(copy, folder, box);
            }
        }
    } catch (const std::exception& e) {
        // The loop ends at the first failure: if the second of three attachments throws, the first
        // stays in the folder and the third is not tried.
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zora
