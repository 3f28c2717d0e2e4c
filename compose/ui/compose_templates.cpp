/*
 * Offers the user's templates in a compose window's menu and applies the chosen one to the mail
 * being written. A click looks the template up by name, expands it for the chosen account and the
 * answered mail, and then works in two steps: first the header fields, attachments and pictures,
 * then the text at the page's selection. The page is needed only for the second step.
 */
#include "compose/ui/compose_templates.h"

#include "compose/address_fields.h"
#include "compose/template_expander.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/editor_surface.h"
#include "core/core_globals.h"
#include "core/html_conversion.h"
#include "core/user_templates.h"
#include "transfer/account_list.h"

#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace zora {

namespace {

// Shown as written: a "&" in a name is no shortcut mark.
QString MenuText(const std::string& name) {
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void FillTemplateMenu(TZEditor& editor) {
    // The menu is rebuilt from nothing, so this may be called again whenever the templates change.
    editor.PopupMenu2->clear();
    for (const std::string& name : UserTemplateNames(TemplateList)) {
        QAction* item = editor.PopupMenu2->addAction(MenuText(name));
        // The plain name travels in the item's data, because the menu text has its "&" doubled and
        // would not find the template: "R&D" reads "R&&D" there.
        item->setData(QString::fromStdString(name));
        QObject::connect(item, &QAction::triggered, &editor,
                         [&editor, item] { editor.TemplateItemClick(item->data().toString()); });
    }
    editor.ToolButton4->setEnabled(!editor.PopupMenu2->isEmpty());
    editor.ToolButton4->setToolTip(editor.PopupMenu2->isEmpty()
                                       ? QStringLiteral("This profile has no user templates")
                                       : QStringLiteral("Insert a template"));
}

void ApplyTemplateFields(TZEditor& editor, const TTemplate& expanded) {
    const std::pair<const std::string*, QLineEdit*> fields[] = {{&expanded.CC, editor.Edit2},
                                                                {&expanded.BCC, editor.Edit3}};
    for (const auto& [addresses, field] : fields) {
        // An empty list leaves its field alone and does not switch the CC/BCC panel on. The panel
        // itself appears with the LayoutHeader call at the end.
        if (addresses->empty()) continue;
        editor.CCBCC1->setChecked(true);
        field->setText(QString::fromStdString(AppendAddresses(field->text().toStdString(), *addresses)));
    }
    if (!expanded.NewSubject.empty()) editor.Edit4->setText(QString::fromStdString(expanded.NewSubject));
    QStringList attachments;
    for (const std::string& path : expanded.Attachments)
        attachments << QString::fromStdString(path);
    if (!attachments.isEmpty()) editor.AddAttachments(attachments);
    if (!expanded.MailAccount.empty()) {
        const int account = editor.ComboBox1->findText(QString::fromStdString(expanded.MailAccount));
        // An account name the box does not know leaves the choice as it was.
        if (account >= 0) editor.ComboBox1->setCurrentIndex(account);
    }
    for (const std::string& picture : expanded.RelatedFiles)
        if (editor.RelatedFiles.IndexOf(picture) < 0) editor.RelatedFiles.Add(picture);
    editor.LayoutHeader();
}

// Each folder is listed once, in the order of first use, and a bare file name adds none:
// "/t/a.png", "/t/b.png" and "c.png" give just "/t".
QStringList PictureFolders(const TTemplate& expanded) {
    QStringList folders;
    for (const std::string& picture : expanded.RelatedFiles) {
        const QString folder = QString::fromStdString(std::filesystem::path(picture).parent_path().string());
        if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
    }
    return folders;
}

void TZEditor::TemplateItemClick(const QString& name) {
    const std::string text = FindUserTemplate(name.toStdString());
    if (text.empty()) return;
    TMailAccount account;
    GetAccountByName(ComboBox1->currentText().toStdString(), account);
    TTemplate expanded;
    // The account is the one chosen before the template is applied. If the template switches
    // accounts, its macros have already been filled from the earlier one.
    ExpandTemplate(text, account, AnsweredMail, expanded);
    ApplyTemplateFields(*this, expanded);
    // With no document loaded the header fields are still set, but the text is not inserted.
    if (GetEditorDocument(*this) == nullptr) return;
    InsertHtmlAtSelection(*this, QString::fromStdString(TextToHtmlFragment(expanded.Text, expanded.IsHtml)));
    SetWBFocus();
}

} // namespace zora
