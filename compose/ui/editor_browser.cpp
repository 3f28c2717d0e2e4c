/*
 * Pops up the menu assigned to the control at the pointer and accepts the event, menu or not.
 */
#include "compose/ui/editor_browser.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace zora {

EditorBrowser::EditorBrowser(QWidget* parent) : MailBrowser(parent) {}

void EditorBrowser::contextMenuEvent(QContextMenuEvent* event) {
    if (ContextMenu != nullptr) ContextMenu->popup(event->globalPos());
    event->accept();
}

} // namespace zora
