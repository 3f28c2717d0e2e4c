// The user templates' menus: the new-mail button's drop-down and the
// template menu of every open compose window, rebuilt from TemplateList.

#include "compose/ui/compose_templates.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/user_templates.h"
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace zora {

void TForm1::RebuildTemplateMenus() {
    for (const QPointer<TZEditor>& editor : EditorWindows)
        if (!editor.isNull()) FillTemplateMenu(*editor);
    PopupMenu7->clear();
    PopupMenu8->clear();
    const std::vector<std::string> names = UserTemplateNames(TemplateList);
    for (const std::string& name : names) {
        // A caption shows "&" as a shortcut mark: the name is kept apart from it.
        const QString caption = QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
        connect(PopupMenu7->addAction(caption), &QAction::triggered, this,
                [this, name] { ToolButton2Click(name); });
        connect(PopupMenu8->addAction(caption), &QAction::triggered, this,
                [this, name] { ToolButton3Click(name); });
    }
    // Plain buttons without templates; with them the arrow beside each offers them.
    for (auto [button, menu] : {std::pair{ToolButton2, PopupMenu7}, std::pair{ToolButton3, PopupMenu8}}) {
        button->setMenu(names.empty() ? nullptr : menu);
        button->setPopupMode(names.empty() ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
    }
}

} // namespace zora
