// The compose window's commands: formatting, the menus' switches, the
// signature, pictures, the document's background, saving as HTML, priority
// and the timers.

#include "addressbook/ui/mail_groups_window.h"
#include "compose/attachment_files.h"
#include "compose/editor_formats.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/document_properties.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_surface.h"
#include "core/colors.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "core/ui/input_box.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "transfer/account_list.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace zora {

namespace {

const QString kPictureFilter = QStringLiteral(
    "Pictures (*.jpg *.jpeg *.gif *.png *.bmp *.ico);;*.jpg (*.jpg);;*.jpeg (*.jpeg);;*.gif (*.gif);;"
    "*.png (*.png);;*.bmp (*.bmp);;*.ico (*.ico)");
constexpr std::string_view kHtmlMarker = "[%HTML%]";

QString FileUrlOf(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
}

// The setting is named by a member pointer, so one routine serves every switch that is a bool. It
// is changed in memory first and then saved, and a failed save is shown to the user.
void SaveEditorDefault(bool Settings::*field, bool value) {
    ChangeSettings([&](Settings& s) { s.*field = value; });
    SaveSettingsOrShowError();
}

// A picture chosen by the user, copied into the profile's temporary folder
// and noted among the window's inline files; empty when that failed.
std::string TakePicture(TZEditor& editor, const QString& chosen) {
    try {
        const std::string copy = CopyPictureIntoFolder(chosen.toStdString(), UserFolder + "temp");
        // The same copy is noted once, even when its picture is used several times. Sending takes
        // this list along with the mail, so a picture missing here would not go with the page that
        // shows it.
        if (editor.RelatedFiles.IndexOf(copy) < 0) editor.RelatedFiles.Add(copy);
        return copy;
    } catch (const std::exception& e) {
        Modal().Message(&editor, QString::fromStdString(InfoCaption), QString::fromLocal8Bit(e.what()),
                        MessageKind::Error);
        return {};
    }
}

} // namespace

// The formatting handlers end with this, so that after a click on the toolbar the keys go to the
// page again.
void TZEditor::SetWBFocus() {
    WebBrowser1->setFocus(Qt::OtherFocusReason);
}

void TZEditor::SpeedButton1Click() {
    TMailAccount account;
    GetAccountByName(ComboBox1->currentText().toStdString(), account);
    // Without a chosen account there is no signature, and without a loaded document there is no
    // place to insert it. Either way the click does nothing.
    if (account.Name == NoAccountName || GetEditorDocument(*this) == nullptr) return;
    std::string text;
    for (const std::string& line : account.Signature)
        text += line + "\r\n";
    // The marker is looked for before it is removed, because its presence decides whether the
    // signature is taken as HTML or as plain text, and it must not show up in the mail.
    const bool isHtml = text.find(kHtmlMarker) != std::string::npos;
    if (isHtml) text = ReplaceText(text, kHtmlMarker, "");
    InsertHtmlAtSelection(*this, QString::fromStdString(TextToHtmlFragment(text, isHtml)));
    SetWBFocus();
}

void TZEditor::PriorityItemClick(QAction* item) {
    // The check comes first because PriorityFromMenu reads the level from the checked item. The
    // pictures lie in order of level from index 17 on: level 1 takes 17, level 3 takes 17 + 3 - 1
    // = 19 and level 5 takes 21. Without a picture list just the text changes.
    item->setChecked(true);
    const int level = PriorityFromMenu();
    if (EditorPriorityImages != nullptr)
        TntToolButton1->setIcon(QIcon(EditorPriorityImages->value(17 + level - 1)));
    TntToolButton1->setText(item->text());
}

void TZEditor::CCBCC1Click() {
    LayoutHeader();
}

void TZEditor::Groups1Click() {
    if (const std::optional<MailGroup> group = PickMailGroup()) {
        // The group's three texts replace what the fields hold, they are not appended.
        ComboBox2->setCurrentText(QString::fromStdString(group->To));
        Edit2->setText(QString::fromStdString(group->Cc));
        Edit3->setText(QString::fromStdString(group->Bcc));
    }
    // This runs even when no group was picked. setChecked does not send the action's triggered
    // signal, so the handler that lays out the header has to be called by hand.
    CCBCC1->setChecked(true);
    CCBCC1Click();
}

// Unlike the Unicode and the styling switch, this one is not stored as a default and applies to
// this window alone.
void TZEditor::HTML1Click() {
    ApplyFormattingEnabled();
}

void TZEditor::Unicode1Click() {
    SaveEditorDefault(&Settings::EditorUnicodeDefault, Unicode1->isChecked());
}

void TZEditor::Morestylingoptionsentershiftenter1Click() {
    ApplyFormattingEnabled();
    SaveEditorDefault(&Settings::EditorMoreStylingDefault, Morestylingoptionsentershiftenter1->isChecked());
}

void TZEditor::Saveashtml1Click() {
    const std::optional<QString> chosen =
        Modal().ChooseSaveFile(this, QStringLiteral("Save as html"), QStringLiteral("html (*.html)"));
    if (!chosen) return;
    try {
        // Both the reading of the page and the writing of the file report failure by an exception,
        // so one handler covers the two.
        WriteStringToFile(SaveDocumentToStream(*this), HtmlSaveName(chosen->toStdString()));
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TZEditor::Addimage1Click() {
    const std::optional<QString> chosen =
        Modal().ChooseOpenFile(this, QStringLiteral("Add image"), kPictureFilter);
    if (!chosen) return;
    const std::string copy = TakePicture(*this, *chosen);
    // An empty name means the copy failed and the user has been told already. The page is given
    // the address of the copy, so it does not depend on the chosen file staying where it is.
    if (copy.empty()) return;
    ExecEditorCommand(*this, QStringLiteral("insertImage"), FileUrlOf(copy));
    SetWBFocus();
}

void TZEditor::BlockFormatComboChange() {
    // A name without a known format yields null, and then the page stays as it is and just gets
    // the focus back. Command and value are passed with their lengths, so they need no terminating
    // zero.
    if (const BlockFormat* format = FindBlockFormat(BlockFormatCombo->currentText().toStdString()))
        ExecEditorCommand(*this, QString::fromUtf8(format->command.data(), std::ssize(format->command)),
                          QString::fromUtf8(format->value.data(), std::ssize(format->value)));
    SetWBFocus();
}

void TZEditor::FontNameChange() {
    // Index -1 means no font is selected, and the command then gets an empty value.
    ExecEditorCommand(*this, QStringLiteral("fontName"),
                      FontName->currentIndex() < 0 ? QString() : FontName->currentText());
    SetWBFocus();
}

void TZEditor::TextSizeComboChange() {
    ExecEditorCommand(*this, QStringLiteral("fontSize"), TextSizeCombo->currentText());
    SetWBFocus();
}

void TZEditor::ToolButton3Click() {
    const std::optional<QColor> color = Modal().ChooseColor(this, Qt::black);
    if (!color) return;
    // QRgb holds alpha in its top byte. The mask drops it, so opaque red 0xFFFF0000 becomes
    // 0xFF0000 and fits a signed 32-bit number.
    const std::string html = ColorToHtml(ColorFromRgb(static_cast<std::int32_t>(color->rgb() & 0xFFFFFF)));
    ExecEditorCommand(*this, QStringLiteral("foreColor"), QString::fromStdString(html));
    SetWBFocus();
}

void TZEditor::ToolButton7Click() {
    if (Form25 == nullptr) Form25 = new TForm25; // shared by every compose window, kept to the end
    if (Modal().Exec(*Form25) != QDialog::Accepted) return;
    // A picture wins over the colour: the chosen colour is used only when the picture field is
    // blank. When the picture cannot be copied the background stays as it was.
    const QString picture = Form25->BgImageEdit->text().trimmed();
    if (picture.isEmpty()) {
        SetBodyBackground(*this, {}, QString::fromStdString(ColorToHtml(Form25->ChosenColor())));
        return;
    }
    // Shown from the temporary folder like every picture of the page, and
    // sent from there.
    const std::string copy = TakePicture(*this, picture);
    if (!copy.empty()) SetBodyBackground(*this, FileUrlOf(copy), {});
}

void TZEditor::ToolButton8Click() {
    QString url = QStringLiteral("https://");
    if (!InputQueryBox(QStringLiteral("Link"), QStringLiteral("Address of the link:"), url, url)) return;
    url = url.trimmed();
    // The scheme offered as the default, left without anything after it, counts as no input, just
    // like a blank field.
    if (url.isEmpty() || url == QLatin1String("https://")) return;
    ExecEditorCommand(*this, QStringLiteral("createLink"), url);
    SetWBFocus();
}

// Ends the window after a mail was sent or filed. The confirmation is set before close(), since
// closeEvent would otherwise ask about a mail that is already taken care of.
void TZEditor::Timer1Timer() {
    CloseConfirmed = true;
    Timer4->stop();
    Timer1->stop();
    close();
}

// Gives the window back after a failed send: it undoes the disabling done by StartSend and brings
// the window to the front with its texts.
void TZEditor::Timer3Timer() {
    Timer3->stop();
    EnableEditing(true);
    SpeedButton5->setEnabled(true);
    show();
    raise();
    activateWindow();
}

// Started by each showing of the window, so the box is cleared before it is filled. The names are
// asked of the page itself. An empty answer is reported and leaves the box empty.
void TZEditor::Timer5Timer() {
    Timer5->stop();
    BlockFormatCombo->clear();
    const QStringList names = ExecOleCommand(*this, 2233).toStringList();
    if (names.isEmpty()) {
        Modal().Message(this, QString::fromStdString(InfoCaption),
                        QStringLiteral("Failure while loading format-strings"), MessageKind::Information);
    }
    BlockFormatCombo->addItems(names);
    BlockFormatCombo->setCurrentIndex(-1);
    if (!isVisible()) return; // closed within the second
    show();
    raise();
}

} // namespace zora
