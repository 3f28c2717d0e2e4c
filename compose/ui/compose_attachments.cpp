// The compose window's attachment list: adding files (chosen, dropped, of
// templates and forwarded mail), opening and removing them, the check
// before sending.

#include "compose/attachment_files.h"
#include "compose/ui/compose_window.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/ui/modal_windows.h"
#include "platform/ui/file_type_icon.h"
#include "platform/ui/outside_open.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>

namespace zora {

namespace {

constexpr std::size_t kAttachmentInUseEntry = 805;
constexpr std::size_t kVirusWarningMessage = 29;

} // namespace

// The full path lives in each item's user data, while the item's text is just the file name.
// Sending, the size text and the access check all take their paths from here, so an item added
// without that data would yield an empty path.
std::vector<std::string> TZEditor::AttachmentPaths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < TntListView1->count(); ++i)
        paths.push_back(TntListView1->item(i)->data(Qt::UserRole).toString().toStdString());
    return paths;
}

std::string TZEditor::AttachmentSizeText() const {
    return zora::AttachmentSizeText(AttachmentPaths());
}

// Sending and storing call this before anything else, so a false return stops both. The message
// names the first blocked file only.
bool TZEditor::CheckAttachmentsAccessible() {
    const std::optional<std::string> blocked = FirstInaccessibleFile(AttachmentPaths());
    if (!blocked) return true;
    Modal().Message(this, QApplication::applicationName(),
                    QString::fromStdString(LanguageTexts[kAttachmentInUseEntry]) + QStringLiteral("\n\n") +
                        QString::fromStdString(*blocked),
                    MessageKind::Information);
    return false;
}

// A path given twice makes two items. The header is laid out again because the list's height
// depends on the item count, and the caption because it ends in the size text.
void TZEditor::AddAttachments(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(FileTypeIcon(name), name, TntListView1);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    LayoutHeader();
    ShowCaption();
}

void TZEditor::Button4Click() {
    AddAttachments(Modal().ChooseOpenFiles(this, QStringLiteral("Attach"), QStringLiteral("All files (*)")));
}

void TZEditor::Open1Click() {
    for (int i = 0; i < TntListView1->count(); ++i) {
        const QListWidgetItem* item = TntListView1->item(i);
        if (!item->isSelected()) continue;
        const QString path = item->data(Qt::UserRole).toString();
        // A file that is gone by now is passed over without a message, and the loop goes on to the
        // next selected one.
        if (!QFileInfo(path).isFile()) continue;
        // The desktop's program for the type opens it, after a question for
        // a type that could run something; No stops the whole command.
        if (WarnsBeforeOpening(path.toStdString()) &&
            !Modal().Question(this, QApplication::applicationName(),
                              QString::fromStdString(MessageTexts[kVirusWarningMessage])))
            return;
        if (!OpenFileOutside(path))
            Modal().Message(this, QString::fromStdString(InfoCaption),
                            QStringLiteral("No program opens ") + item->text(), MessageKind::Information);
    }
}

void TZEditor::Delete1Click() {
    // Deleting a QListWidgetItem also takes it out of its list. The selection is a separate list
    // of pointers, so it stays usable during the deletes. The files on disk are untouched.
    qDeleteAll(TntListView1->selectedItems());
    LayoutHeader();
    ShowCaption();
}

} // namespace zora
