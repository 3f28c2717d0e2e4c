#include "compose/ui/open_windows.h"

#include "compose/ui/compose_window.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/temp_files.h"
#include "core/ui/screen_fit.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/ui/attachment_save_box.h"
#include "transfer/account_list.h"

#include <filesystem>

#include <QComboBox>

namespace zora {

int EditorWidth = 580;
int EditorHeight = 790;
std::vector<QPointer<TZEditor>> EditorWindows;
std::vector<QPointer<TZViewer>> ViewerWindows;

namespace {

template <typename W>
std::size_t FreeSlot(std::vector<QPointer<W>>& windows) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (windows[i].isNull() || !windows[i]->isVisible()) return i;
    windows.emplace_back();
    return windows.size() - 1;
}

template <typename W>
W* NewWindow(QWidget* owner, std::size_t slot) {
    auto* window = new W(owner);
    window->setWindowFlag(Qt::Window); // a window of its own, owned by the main window
    window->SlotIndex = static_cast<int>(slot);
    window->resize(EditorWidth, EditorHeight);
    KeepInsideScreen(*window);
    return window;
}

} // namespace

TZEditor* OpenAnswerEditor(const StoredMailKey& key, AnswerMode mode, QWidget* owner) {
    TMailFile mail;
    if (mode != AnswerMode::New) {
        try {
            if (!LookupMailRecord(key.Id, key.DateText, key.From, key.Subject, key.ToAddress, mail))
                return nullptr;
        } catch (const StoreError&) {
            return nullptr; // a row whose date does not read names no mail
        }
    }
    const std::size_t slot = FreeSlot(EditorWindows);
    delete EditorWindows[slot].data(); // a reused compose window starts afresh
    auto* editor = NewWindow<TZEditor>(owner, slot);
    EditorWindows[slot] = editor;
    if (mode == AnswerMode::SendAgain || mode == AnswerMode::Reply || mode == AnswerMode::ReplyAll)
        editor->AnsweredMail = mail;
    editor->SendAgain = mode == AnswerMode::SendAgain;
    if (mode == AnswerMode::Reply || mode == AnswerMode::ReplyAll) editor->ReplyToId = mail.Id;
    FillEditorAccountCombo(slot);
    editor->show();
    return editor;
}

void FillEditorAccountCombo(std::size_t editorIndex) {
    if (editorIndex >= EditorWindows.size() || EditorWindows[editorIndex].isNull()) return;
    StringList names;
    FillAccountNames(names);
    QComboBox& box = *EditorWindows[editorIndex]->ComboBox1;
    box.clear();
    for (const std::string& name : names)
        box.addItem(QString::fromStdString(name));
}

TZViewer* TakeViewerSlot(QWidget* owner) {
    const std::size_t slot = FreeSlot(ViewerWindows);
    if (ViewerWindows[slot].isNull()) ViewerWindows[slot] = NewWindow<TZViewer>(owner, slot);
    return ViewerWindows[slot];
}

TZViewer* OpenMailViewer(const std::string& emlPath, QWidget* owner) {
    if (!std::filesystem::is_regular_file(emlPath)) return nullptr;
    const std::string name = GetUniqueHtmlFileName("temp/Mail");
    TMailFile mail;
    AttachmentSaveBox box(owner);
    try {
        ShowEmlFile(mail, name, emlPath, box);
    } catch (const std::exception& e) {
        qWarning("Cannot show %s: %s", emlPath.c_str(), e.what());
        return nullptr;
    }
    TZViewer* viewer = TakeViewerSlot(owner);
    viewer->ViewedMail = std::move(mail);
    viewer->OutsideFileId = "ASDFASDF";
    viewer->ViewFile = UserFolder + name;
    InternalNavigation = true;
    viewer->setWindowTitle(QString::fromStdString(viewer->ViewedMail.Subject));
    viewer->show();
    viewer->raise();
    return viewer;
}

} // namespace zora
