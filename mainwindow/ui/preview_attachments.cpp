// The attachments of the mail in the preview: the button's menu, the box,
// and opening or saving one of them.

#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/file_names.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/attachment_question.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/main_window.h"
#include "platform/ui/file_type_icon.h"
#include "store/encoded_names.h"
#include "store/folder_settings.h"
#include "store/store_errors.h"
#include "store/stored_attachments.h"
#include "store/ui/attachment_save_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

namespace zora {

// Rebuilds the menu and the box from the mail's attachment names. Both are emptied first, so no
// entry of the mail shown before can be clicked.
void TForm1::ShowAttachmentsOf(const TMailFile& mail) {
    TntPopupMenu1->clear();
    ListView1->clear();
    if (mail.Attachments.empty()) {
        ToolButton7->hide();
        // Both buttons share the strip, so it stays while the other one is wanted. isHidden asks
        // for the button's own state; isVisible would also be false whenever the strip itself is
        // hidden.
        Panel8->setVisible(!TntToolButton3->isHidden());
        ListView1->hide();
        TntPanel1->hide();
        return;
    }
    TFolder folder;
    try {
        LoadFolderSettings(mail.Folder, folder);
    } catch (const StoreError&) {
        // the flags read so far
    }
    for (const std::string& name : mail.Attachments) {
        // The decoded name is also the key: a menu click passes this same text on to
        // OnAttachmentClick, which extracts by it.
        const std::string shown = DecodeEncodedFileName(name);
        const QString caption = QString::fromStdString(shown);
        const QIcon icon = FileTypeIcon(caption);
        QAction* item = TntPopupMenu1->addAction(icon, caption);
        connect(item, &QAction::triggered, this, [this, shown] { OnAttachmentClick(shown); });
        auto* row = new QListWidgetItem(icon, caption, ListView1);
        row->setData(Qt::UserRole, caption);
    }
    // A folder that forbids attachments only greys the button and the box; the names and the
    // count, such as "Attachments (3)", still show.
    ToolButton7->setEnabled(folder.AllowAttachments);
    ToolButton7->setText(QStringLiteral("Attachments (%1)").arg(mail.Attachments.size()));
    ToolButton7->show();
    Panel8->show();
    const bool box = CurrentSettings()->ShowAttachmentBox;
    ListView1->setEnabled(folder.AllowAttachments);
    ListView1->setVisible(box);
    TntPanel1->setVisible(box);
}

void TForm1::ToolButton7Click() {
    TntPopupMenu1->popup(ToolButton7->mapToGlobal(QPoint(0, ToolButton7->height() + 2)));
}

// Asks through Form13 what to do and then acts on AttachmentChoice: 1 extracts to the temp folder
// and opens, 0 extracts to a chosen folder.
void TForm1::OnAttachmentClick(const std::string& name) {
    if (Form13 == nullptr) return;
    const QString shown = QString::fromStdString(name);
    Form13->TntLabel3->setText(shown);
    Form13->TntLabel4->setText(QString::fromStdString(WarnExtensionOf(name)));
    // The window is used again for each attachment. Starting from -1, which neither branch takes,
    // keeps an earlier answer from being repeated when no choice is made.
    Form13->AttachmentChoice = -1;
    Modal().Exec(*Form13);
    AttachmentSaveBox box(this);
    // Errors of extracting and opening end here as a message, because exceptions must not pass
    // through Qt's event loop.
    try {
        if (Form13->AttachmentChoice == 1) {
            // Opening a type of the warn list runs it: ask first.
            if (WarnsBeforeOpening(name) && !Modal().Question(this, QString::fromStdString(QuestionCaption),
                                                              QString::fromStdString(MessageTexts[29])))
                return;
            const std::string path = ExtractStoredAttachment(CurrentMail, UserFolder + "temp/", name, box);
            // An empty path means there is no extracted file, so nothing is opened.
            if (!path.empty()) OpenAttachmentFile(path, this);
        } else if (Form13->AttachmentChoice == 0 && Form8 != nullptr) {
            Modal().Exec(*Form8);
            const QString folder = Form8->Path();
            if (FolderDialogCancelled || folder.isEmpty()) return;
            const std::string path =
                ExtractStoredAttachment(CurrentMail, WithTrailingSlash(folder.toStdString()), name, box);
            if (!path.empty()) SetStatusText(3, QStringLiteral("Saved ") + QString::fromStdString(path));
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zora
