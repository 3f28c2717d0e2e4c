#pragma once
// The browser control of the compose window: the program's browser control
// (no page scripts, nothing remote, no navigation) with the compose window's
// own context menu in place of the reading one.

#include "platform/ui/mail_browser.h"

class QMenu;

namespace zora {

class EditorBrowser : public MailBrowser {
    Q_OBJECT
public:
    explicit EditorBrowser(QWidget* parent = nullptr);

    // Shown by a right click in the page or the menu key.
    QMenu* ContextMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace zora
