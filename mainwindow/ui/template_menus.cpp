// The user templates' menus: the new-mail button's drop-down and the
// template menu of every open compose window, rebuilt from TemplateList.

#include "compose/ui/compose_templates.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/user_templates.h"
#include "core/core_globals.h"
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace zora {

void TForm1::RebuildTemplateMenus() {
    for (const QPointer<TZEditor>& editor : EditorWindows)
        if (!editor.isNull()) FillTemplateMenu(*editor);
    if (PopupMenu7 == nullptr) {
        PopupMenu7 = new QMenu(this);
        PopupMenu7->setObjectName(QStringLiteral("PopupMenu7"));
    }
    PopupMenu7->clear();
    for (const std::string& name : UserTemplateNames(TemplateList)) {
        QAction* item = PopupMenu7->addAction(
            QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, name] { NewMailFromTemplate(name); });
    }
    // A plain button without templates; with them the arrow beside it offers them.
    const bool offered = !PopupMenu7->isEmpty();
    ToolButton2->setMenu(offered ? PopupMenu7 : nullptr);
    ToolButton2->setPopupMode(offered ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

} // namespace zora
