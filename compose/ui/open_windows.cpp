/*
 * Opens compose and viewer windows and keeps them in two arrays of slots. An answer or a new mail
 * first becomes an AnswerForm; OpenFormWindow then takes a slot, replaces the window left there,
 * resets the new one with InitEditorWindow and lays the form's values over the defaults. The order
 * matters, because the reset clears fields the form fills. Viewers take slots the same way, but a
 * hidden viewer is used again. A QPointer becomes null when its window is destroyed, so a slot is
 * tested before use.
 */
#include "compose/ui/open_windows.h"

#include "compose/answer_form.h"
#include "compose/ui/compose_templates.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/viewer_window.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/file_names.h"
#include "core/html_conversion.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/temp_files.h"
#include "core/ui/language_apply.h"
#include "core/ui/modal_windows.h"
#include "core/ui/screen_fit.h"
#include "core/user_templates.h"
#include "platform/ui/outside_open.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/ui/attachment_save_box.h"
#include "transfer/account_list.h"

#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

namespace zora {

int EditorWidth = 580;
int EditorHeight = 790;
std::vector<QPointer<TZEditor>> EditorWindows;
std::vector<QPointer<TZViewer>> ViewerWindows;

namespace {

// The slots in use are all but the last entry, which is always spare: the
// array grows to two entries past those in use when none of them is free.
template <typename W>
std::size_t FreeSlot(std::vector<QPointer<W>>& windows) {
    // From an empty array the first call resizes to 2 and returns slot 0. The next call looks at
    // slot 0 only: if its window is gone or hidden, 0 is returned again, otherwise the array grows
    // to 3 and slot 1 is returned. Growing may move the entries, so references into the array do
    // not survive a call.
    const std::size_t used = windows.empty() ? 0 : windows.size() - 1;
    for (std::size_t i = 0; i < used; ++i)
        if (windows[i].isNull() || !windows[i]->isVisible()) return i;
    windows.resize(used + 2);
    return used;
}

template <typename W>
W* NewWindow(QWidget* owner, std::size_t slot) {
    auto* window = new W(owner);
    window->setWindowFlag(Qt::Window); // a window of its own, owned by the main window
    window->SlotIndex = static_cast<int>(slot);
    window->resize(EditorWidth, EditorHeight);
    // Comes after the resize, so that the fit is made for the final size.
    KeepInsideScreen(*window);
    return window;
}

void FillRecipientList(TZEditor& editor) {
    if (!CurrentSettings()->AutofillAddresses) return;
    QStringList addresses;
    {
        // The lock covers only the copying of the shared list; the combo box is filled after it is
        // released.
        LockGuard lock(UnreadLock);
        for (const std::string& address : AddressList)
            addresses << QString::fromStdString(address);
    }
    editor.ComboBox2->addItems(addresses);
    // Filling an empty combo box selects its first entry, which would put a stranger's address in
    // the recipient field.
    editor.ComboBox2->setCurrentIndex(-1);
}

void SelectDefaultAccount(TZEditor& editor) {
    QComboBox& box = *editor.ComboBox1;
    if (box.count() == 0) return;
    // The first account is the fallback for a default name that is empty or no longer in the list.
    box.setCurrentIndex(0);
    const int preferred = box.findText(QString::fromStdString(CurrentSettings()->DefaultAccountName));
    if (preferred >= 0) box.setCurrentIndex(preferred);
}

// A new compose window in a free slot, filled with the form.
TZEditor* OpenFormWindow(AnswerForm form, AnswerMode mode, QWidget* owner) {
    std::error_code ec;
    // A failure is put into ec and not acted on here.
    std::filesystem::create_directories(UserFolder + "temp", ec); // the editor's page goes there
    const std::size_t slot = FreeSlot(EditorWindows);
    // Deleting a null pointer does nothing, so an empty slot needs no test. A hidden window goes
    // together with its page and its field contents.
    delete EditorWindows[slot].data(); // a reused compose window starts afresh
    auto* editor = NewWindow<TZEditor>(owner, slot);
    EditorWindows[slot] = editor;
    // Finds the window through its slot, so it has to follow the assignment above.
    FillEditorAccountCombo(slot);
    // Clears the answered mail, ReplyToId, the attachments and the header fields, so it must run
    // before the form's values are set.
    InitEditorWindow(*editor, static_cast<int>(slot));
    editor->AnsweredMail = std::move(form.AnsweredMail);
    editor->SendAgain = mode == AnswerMode::SendAgain;
    editor->ReplyToId = form.ReplyToId;
    FillTemplateMenu(*editor);
    // Only starts the load; the header below is filled while the page is still on its way.
    AttachEditorEvents(*editor, form.Page);
    FillRecipientList(*editor);
    QStringList attachments;
    for (const std::string& file : form.Attachments)
        attachments << QString::fromStdString(file);
    editor->AddAttachments(attachments);
    for (const std::string& file : form.RelatedFiles)
        editor->RelatedFiles.Add(file);
    // The check mark is set first because the handler called next brings the window in line with
    // it; CCBCC1 below is handled the same way.
    editor->HTML1->setChecked(form.Html);
    editor->HTML1Click();
    SelectDefaultAccount(*editor);
    // The form's account overrides the default one, but only if the box lists it; otherwise the
    // selection just made stays.
    if (const int chosen = editor->ComboBox1->findText(QString::fromStdString(form.Account)); chosen >= 0)
        editor->ComboBox1->setCurrentIndex(chosen);
    editor->ComboBox2->setEditText(QString::fromStdString(form.Addresses.To));
    editor->CCBCC1->setChecked(form.Addresses.ShowCcBcc);
    editor->Edit2->setText(QString::fromStdString(form.Addresses.Cc));
    editor->Edit3->setText(QString::fromStdString(form.Addresses.Bcc));
    editor->CCBCC1Click();
    editor->Edit4->setText(QString::fromStdString(form.Subject));
    editor->show();
    editor->ComboBox2->setFocus();
    return editor;
}

} // namespace

// Puts the window into the state of an empty mail, taking the check marks, font and text size from
// the settings. OpenFormWindow relies on this and then overwrites part of it, such as SendAgain
// and CCBCC1.
void InitEditorWindow(TZEditor& editor, int slot) {
    const auto s = CurrentSettings();
    editor.SendAgain = false;
    editor.Zipattachments1->setChecked(s->AutoZipAttachments);
    editor.AnsweredMail = TMailFile{};
    editor.Readingconfirmation1->setChecked(s->AlwaysAskReceipt);
    editor.Panel1->setEnabled(true);
    editor.File1->setEnabled(true);
    editor.Options1->setEnabled(true);
    editor.ReplyToId.clear();
    editor.Edit2->clear();
    editor.Edit3->clear();
    editor.Edit4->clear();
    editor.TntListView1->clear();
    editor.Unicode1->setChecked(s->EditorUnicodeDefault);
    editor.Morestylingoptionsentershiftenter1->setChecked(s->EditorMoreStylingDefault);
    editor.ComboBox1->setCurrentIndex(-1);
    editor.ComboBox2->clear();
    editor.ComboBox2->clearEditText();
    editor.SlotIndex = slot;
    editor.RelatedFiles.Clear();
    editor.CCBCC1->setChecked(s->CcBccAlwaysVisible);
    editor.HTML1Click(); // the block-format box follows "More styling options"
    // Without running a formatting command: nothing is selected yet.
    const QSignalBlocker fontBlocker(editor.FontName);
    const QSignalBlocker sizeBlocker(editor.TextSizeCombo);
    if (const int font = editor.FontName->findText(QString::fromStdString(s->EditorDefaultFontName));
        font >= 0)
        editor.FontName->setCurrentIndex(font);
    if (const int size = editor.TextSizeCombo->findText(QString::fromStdString(s->ComposeTextSize));
        size >= 0)
        editor.TextSizeCombo->setCurrentIndex(size);
    editor.LayoutHeader();
    editor.ShowCaption();
    editor.CloseConfirmed = false;
}

TZEditor* OpenAnswerEditor(const StoredMailKey& key, AnswerMode mode, QWidget* owner,
                           const std::string& templateName) {
    TMailFile mail;
    // A new mail answers nothing, so the key is ignored and mail stays empty.
    if (mode != AnswerMode::New) {
        bool found = false;
        try {
            found = LookupMailRecord(key.Id, key.DateText, key.From, key.Subject, key.ToAddress, mail);
        } catch (const StoreError&) {
            // a row whose date does not read names no mail
        }
        if (!found) {
            ShowErrorMessage(QObject::tr("The mail is no longer in the store."));
            return nullptr;
        }
    }
    const auto settings = CurrentSettings();
    // No template name and a template without text have the same result: BuildAnswerForm gets a
    // null pointer.
    const std::string templateText = templateName.empty() ? std::string() : FindUserTemplate(templateName);
    TMailAccount account;
    // An answer uses the account stored with the mail, a new mail the default one.
    GetAccountByName(mode == AnswerMode::New ? settings->DefaultAccountName : mail.Account, account);
    AnswerForm form;
    // The whole form is built before a window is opened, so a failure shows its message and leaves
    // the slots as they were.
    try {
        std::filesystem::create_directories(UserFolder + "temp"); // the view goes there
        AttachmentSaveBox box(owner);
        form = BuildAnswerForm(mode, mail, account, templateText.empty() ? nullptr : &templateText, *settings,
                               GetUniqueHtmlFileName("temp/ZEditor"), box);
    } catch (const std::exception& e) {
        ShowErrorMessage(QObject::tr("The mail cannot be opened: %1").arg(QString::fromLocal8Bit(e.what())));
        return nullptr;
    }

    return OpenFormWindow(std::move(form), mode, owner);
}

TZEditor* OpenNewMailEditor(const std::string& accountName, const std::string& to, const std::string& subject,
                            const std::string& body, const std::string& attachmentFiles, QWidget* owner) {
    const auto settings = CurrentSettings();
    TMailAccount account;
    GetAccountByName(accountName.empty() ? settings->DefaultAccountName : accountName, account);
    // If the lookup leaves the account without a name, the requested one is kept, so the form
    // still carries it.
    if (account.Name.empty()) account.Name = accountName;
    return OpenFormWindow(BuildNewMailForm(account, to, subject, body, attachmentFiles, *settings),
                          AnswerMode::New, owner);
}

void FillEditorAccountCombo(std::size_t editorIndex) {
    // An index past the end or a slot without a window is ignored.
    if (editorIndex >= EditorWindows.size() || EditorWindows[editorIndex].isNull()) return;
    StringList names;
    FillAccountNames(names);
    QComboBox& box = *EditorWindows[editorIndex]->ComboBox1;
    // Clearing also drops the selection, so a caller has to choose an account again afterwards.
    box.clear();
    for (const std::string& name : names)
        box.addItem(QString::fromStdString(name));
}

TZViewer* TakeViewerSlot(QWidget* owner) {
    const std::size_t slot = FreeSlot(ViewerWindows);
    // Unlike a compose window, a hidden viewer is returned as it was last used, still hidden; the
    // caller sets its contents and shows it.
    if (ViewerWindows[slot].isNull()) ViewerWindows[slot] = NewWindow<TZViewer>(owner, slot);
    return ViewerWindows[slot];
}

TZViewer* OpenMailViewer(const std::string& emlPath, QWidget* owner) {
    // Shows the reason and returns null, so each failing path can report and leave in one
    // statement. Without a reason the message ends in a full stop.
    const auto cannotOpen = [&](const QString& why) {
        ShowErrorMessage(
            QObject::tr("The mail file %1 cannot be opened%2")
                .arg(QString::fromStdString(emlPath), why.isEmpty() ? QStringLiteral(".") : ": " + why));
        return nullptr;
    };
    if (!std::filesystem::is_regular_file(emlPath)) return cannotOpen({});
    const std::string name = GetUniqueHtmlFileName("temp/Mail");
    TMailFile mail;
    AttachmentSaveBox box(owner);
    bool isHtml = false;
    try {
        isHtml = ShowEmlFile(mail, name, emlPath, box);
        // Converts the plain-text view in place, so the same file name serves both cases;
        // ShowViewedMail below is then told that it is HTML.
        if (!isHtml && CurrentSettings()->ShowAllAsHtml) TextFileToHtmlFile(UserFolder + name);
    } catch (const std::exception& e) {
        return cannotOpen(QString::fromLocal8Bit(e.what()));
    }
    // Taken only once the view has been written, so a mail that cannot be read does not disturb a
    // viewer.
    TZViewer* viewer = TakeViewerSlot(owner);
    viewer->ViewedMail = std::move(mail);
    viewer->OutsideFileId = "ASDFASDF";
    viewer->ViewFile = UserFolder + name;
    InternalNavigation = true;
    // A mail file comes from outside the store: nothing remote, whoever sent it.
    viewer->ShowViewedMail(isHtml || CurrentSettings()->ShowAllAsHtml, false);
    viewer->show();
    viewer->raise();
    ApplyLanguageToViewers();
    return viewer;
}

// Sends mail files to the program's own viewer and all others to the desktop.
void OpenAttachmentFile(const std::string& path, QWidget* owner) {
    std::error_code ec;
    // Removes just the three execute bits and keeps the rest: mode 0755 becomes 0644. An error
    // goes into ec and does not stop the opening.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::remove, ec);
    // Compared in lower case, so ".EML" counts as a mail file too.
    if (AsciiLowerCase(FileExtension(path)) == ".eml") {
        OpenMailViewer(path, owner);
    } else if (!OpenFileOutside(QString::fromStdString(path))) {
        Modal().Message(owner, QString::fromStdString(InfoCaption),
                        QStringLiteral("No program opens ") +
                            QFileInfo(QString::fromStdString(path)).fileName(),
                        MessageKind::Information);
    }
}

} // namespace zora
